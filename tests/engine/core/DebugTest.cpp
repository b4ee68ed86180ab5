/*
 * Exercises the static Debug logger through its three outlets: the in-memory trace that TakeLines
 * hands over and empties, the echo to stderr, and an optional log file. The logger is shared by
 * the whole process, so the fixture brings it to a known state before each test (echo off, no
 * file, empty trace) and detaches the file again before deleting the test's folder. A test logs a
 * few lines, then compares the trace with what ReadLines finds on disk.
 */
#include "engine/core/Debug.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/DataFolder.h"

using engine::DataFolder;
using engine::Debug;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A trailing newline adds no empty entry, because getline fails once nothing is left: "a\nb\n"
// gives two lines. The size can therefore be compared directly with the number of logged lines.
std::vector<std::string> ReadLines(const fs::path& p) {
    std::istringstream in(ReadAll(p));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus a random number keeps test processes running side by side out of each
        // other's folder.
        _dir = fs::temp_directory_path() / ("finbite-debug-test-" + std::to_string(getpid()) + "-" +
                                            std::to_string(std::random_device{}()));
        fs::create_directories(_dir);
        Debug::SetEcho(false);
        Debug::SetLogFile("");
        // Called only to throw away lines left by earlier work, which would upset the exact counts
        // below.
        Debug::TakeLines();
    }
    void TearDown() override {
        Debug::SetLogFile("");  // let go of the file before its folder goes
        Debug::SetEcho(true);
        // A test may have pointed the data folder into _dir, which is about to vanish.
        DataFolder::Reset();
        // With an error_code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    fs::path _dir;
};

TEST_F(DebugTest, TraceKeepsLevelsAndTextAndTakeEmptiesIt) {
    Debug::Log("plain");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, Debug::Level::Info);
    EXPECT_EQ(lines[0].text, "plain");
    EXPECT_EQ(lines[1].level, Debug::Level::Warning);
    EXPECT_EQ(lines[1].text, "careful");
    EXPECT_EQ(lines[2].level, Debug::Level::Error);
    EXPECT_EQ(lines[2].text, "broken");
    EXPECT_TRUE(Debug::TakeLines().empty());
}

TEST_F(DebugTest, EchoesToStderrWithLevelPrefixesUnlessTurnedOff) {
    Debug::SetEcho(true);
    testing::internal::CaptureStderr();
    Debug::Log("a");
    Debug::LogWarning("b");
    Debug::LogError("c");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\n[warning] b\n[error] c\n");

    Debug::SetEcho(false);
    testing::internal::CaptureStderr();
    Debug::LogError("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Three lines from the echoing part plus "quiet".
    EXPECT_EQ(Debug::TakeLines().size(), 4u);  // the trace has them all regardless
}

TEST_F(DebugTest, TraceKeepsOnlyTheMostRecentLines) {
    const std::size_t total = Debug::kTraceCapacity + 25;
    for (std::size_t i = 0; i < total; ++i) Debug::Log("line " + std::to_string(i));
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), Debug::kTraceCapacity);
    EXPECT_EQ(lines.front().text, "line 25");
    EXPECT_EQ(lines.back().text, "line " + std::to_string(total - 1));
}

TEST_F(DebugTest, WritesTheChosenFileAndStopsWhenDisabled) {
    // Only _dir exists so far; the "logs" folder has to be created on the way to opening the file.
    const fs::path file = _dir / "logs" / "game.log";
    Debug::SetLogFile(file);
    Debug::Log("first");
    Debug::LogWarning("second");
    Debug::LogError("third");
    Debug::SetLogFile("");
    Debug::Log("not in the file");

    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    // Compared by ending because the file puts something in front of each message, while the trace
    // holds the bare text.
    EXPECT_TRUE(lines[0].ends_with(" first")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" [warning] second")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(" [error] third")) << lines[2];
    EXPECT_EQ(Debug::TakeLines().size(), 4u);
}

TEST_F(DebugTest, DefaultFileIsInTheDataFolderAndFollowsIt) {
    DataFolder::Set(_dir / "one");
    Debug::UseDefaultLogFile();
    Debug::Log("to one");
    // No second UseDefaultLogFile call follows, so the default path has to be worked out again
    // when the folder changes.
    DataFolder::Set(_dir / "two");
    Debug::Log("to two");
    EXPECT_EQ(ReadLines(_dir / "one" / "finbite.log").size(), 1u);
    const auto two = ReadLines(_dir / "two" / "finbite.log");
    ASSERT_EQ(two.size(), 1u);
    EXPECT_TRUE(two[0].ends_with("to two"));
}

TEST_F(DebugTest, AFileThatCannotBeOpenedIsSkipped) {
    // The temporary stream closes at the end of the statement, leaving a regular file. A path that
    // runs through it as if it were a folder can't be opened.
    std::ofstream(_dir / "blocker") << "a file where a folder should be";
    Debug::SetLogFile(_dir / "blocker" / "game.log");
    Debug::LogError("still logged");
    Debug::Log("and again");
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "still logged");
}

TEST_F(DebugTest, ABigOldLogIsSetAsideBeforeAppending) {
    const fs::path file = _dir / "finbite.log";
    // 1,048,576 + 100 bytes. A file this large must be moved whole to finbite.log.old, leaving the
    // new log with only the new line.
    const std::string old((1u << 20) + 100, 'o');
    std::ofstream(file, std::ios::binary) << old;
    Debug::SetLogFile(file);
    Debug::Log("new session");
    EXPECT_EQ(ReadAll(_dir / "finbite.log.old"), old);
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("new session"));
}

// Eight threads log 500 lines each, 4000 in all, so the trace capacity must be at least that.
// Threads may interleave freely, but each one's numbers must rise by one: "3:0", "5:0", "3:1"
// passes, "3:1" before "3:0" does not.
TEST_F(DebugTest, LinesFromManyThreadsArriveWholeAndInOrderPerThread) {
    const fs::path file = _dir / "threads.log";
    Debug::SetLogFile(file);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                Debug::LogWarning(std::to_string(t) + ":" + std::to_string(i));
        });
    for (auto& th : threads) th.join();

    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), std::size_t{kThreads * kPerThread});
    // The number expected next from each thread.
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        const auto colon = line.text.find(':');
        ASSERT_NE(colon, std::string::npos) << line.text;
        const int t = std::stoi(line.text.substr(0, colon));
        EXPECT_EQ(std::stoi(line.text.substr(colon + 1)), next[t]++);
    }
    // The file is still attached here, so its lines must have reached the disk without being
    // closed first.
    const auto fileLines = ReadLines(file);
    EXPECT_EQ(fileLines.size(), std::size_t{kThreads * kPerThread});
    for (const auto& l : fileLines) EXPECT_NE(l.find("[warning] "), std::string::npos) << l;
}

}  // namespace

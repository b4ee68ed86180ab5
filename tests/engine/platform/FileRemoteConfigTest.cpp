// The remote configuration file: a damaged file fails the fetch and keeps the values in use; whole
// numbers that do not fit a 64-bit integer are skipped rather than wrapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/Debug.h"
#include "engine/platform/FileRemoteConfig.h"

using namespace engine;

namespace {

// Checks how a remote configuration file is read: each test writes text to a file in a folder of
// its own, fetches and activates it, then looks at the values and the log. One configuration
// object lives through a whole test, so values from an earlier good fetch are there to be kept or
// lost by a later one.
class FileRemoteConfigTest : public ::testing::Test {
protected:
    FileRemoteConfigTest() {
        Debug::SetEcho(false);
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("finbite-remote-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    ~FileRemoteConfigTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The temporary stream closes at the end of its statement, so the whole text is on disk before
    // the fetch. The callback must run before this returns; otherwise the result stays Pending and
    // matches no expectation. Activation follows a failed fetch too.
    FetchStatus Fetch(FileRemoteConfig& config, const std::string& text) {
        std::ofstream(dir / "remote_config.json", std::ios::trunc) << text;
        FetchStatus got = FetchStatus::Pending;
        config.FetchAsync(0, [&](FetchStatus s) { got = s; });
        config.ActivateAsync();
        return got;
    }
    FileRemoteConfig Make() {
        FileRemoteConfig::Options o;
        o.file = dir / "remote_config.json";
        o.maxFetchesPerHour = 1000;
        return FileRemoteConfig(o);
    }
    std::filesystem::path dir;
};

TEST_F(FileRemoteConfigTest, ADamagedFileFailsTheFetchAndKeepsTheValuesInUse) {
    FileRemoteConfig config = Make();
    ASSERT_EQ(Fetch(config, R"({"values": {"time_appear_title": 30}})"), FetchStatus::Success);
    const std::string damaged[] = {
        R"({"values": {"time_appear_title": 1e400}})",                      // beyond a double
        R"({"values": {"time_appear_title": )" + std::string(5000, '[') + std::string(5000, ']') + "}}",
        R"([1, 2])",
        R"({"values": )",
    };
    for (const std::string& text : damaged) {
        Debug::TakeLines();
        EXPECT_EQ(Fetch(config, text), FetchStatus::Failure) << text.substr(0, 60);
        EXPECT_EQ(config.GetInt("time_appear_title"), 30) << text.substr(0, 60);
        const auto lines = Debug::TakeLines();
        ASSERT_EQ(lines.size(), 1u) << text.substr(0, 60);
        EXPECT_NE(lines[0].text.find("is damaged"), std::string::npos) << lines[0].text;
        // The nested sample is over 10,000 characters long, so this bound shows that the message
        // does not quote the file whole.
        EXPECT_LT(lines[0].text.size(), 1000u);
    }
}

TEST_F(FileRemoteConfigTest, WholeNumbersBeyondA64BitIntegerAreSkipped) {
    FileRemoteConfig config = Make();
    Debug::TakeLines();
    // 18446744073709551615 is 2^64 - 1, which a wrapping conversion would turn into -1. The fetch
    // still succeeds, and only that value is dropped.
    ASSERT_EQ(Fetch(config, R"({"values": {"big": 18446744073709551615, "most": 9223372036854775807, "low": -5}})"),
              FetchStatus::Success);
    EXPECT_EQ(config.GetInt("big"), std::nullopt);
    EXPECT_EQ(config.GetInt("most"), INT64_MAX);
    EXPECT_EQ(config.GetInt("low"), -5);
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("\"big\" is not a whole number"), std::string::npos) << lines[0].text;
}

}  // namespace

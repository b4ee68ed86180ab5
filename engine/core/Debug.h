#pragma once
// Debug: the engine's log.
//
// Every line goes three ways: to stderr (unless echo is off), to finbite.log in the data folder, and
// into an in-memory trace that tests and the game driver read back with TakeLines(). The log file is
// opened on the first line; if it cannot be opened the file is skipped and logging carries on.
// Safe to call from any thread, and at any point of shutdown (its state is never destroyed).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Debug {
public:
    enum class Level { Info, Warning, Error };
    struct Line {
        Level level = Level::Info;
        std::string text;
    };

    // The trace keeps only the most recent lines, so a game that never reads it does not grow forever.
    static constexpr std::size_t kTraceCapacity = 10000;

    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);  // stderr prefix "[warning] "
    static void LogError(std::string_view text);    // stderr prefix "[error] "

    // Returns the trace, oldest first, and empties it.
    static std::vector<Line> TakeLines();

    // Turns the stderr copy on or off (tests keep their output quiet).
    static void SetEcho(bool echo);

    // Writes the log to this file instead of the data folder's finbite.log; an empty path writes no file.
    static void SetLogFile(const std::filesystem::path& path);
    // Back to the data folder's finbite.log (follows DataFolder if it changes).
    static void UseDefaultLogFile();
};

}  // namespace engine

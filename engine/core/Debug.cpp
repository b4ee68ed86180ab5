#include "engine/core/Debug.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>

#include "engine/store/DataFolder.h"

namespace engine {

namespace {

// A log file this big is moved to finbite.log.old when the game next opens it, so the log keeps the
// previous sessions without growing without bound.
constexpr std::uintmax_t kRotateBytes = 1u << 20;

enum class FileMode { Default, Custom, Off };

struct State {
    std::mutex mutex;
    std::deque<Debug::Line> trace;
    bool echo = true;
    FileMode mode = FileMode::Default;
    std::filesystem::path customPath;
    std::FILE* file = nullptr;
    std::filesystem::path filePath;  // what `file` is open on, or the path that failed to open
    bool fileTried = false;
};

// Never destroyed: objects torn down at exit (the prefs store, say) may still log.
State& S() {
    static State* s = new State;
    return *s;
}

std::string_view Prefix(Debug::Level level) {
    switch (level) {
        case Debug::Level::Warning:
            return "[warning] ";
        case Debug::Level::Error:
            return "[error] ";
        case Debug::Level::Info:
            break;
    }
    return {};
}

std::filesystem::path WantedFile(const State& s) {
    switch (s.mode) {
        case FileMode::Off:
            return {};
        case FileMode::Custom:
            return s.customPath;
        case FileMode::Default:
            break;
    }
    return DataFolder::Path() / "finbite.log";
}

void CloseFile(State& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

std::FILE* OpenLogFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kRotateBytes) {
        std::filesystem::path old = path;
        old += ".old";
        std::filesystem::rename(path, old, ec);  // if this fails we simply keep appending
    }
    return std::fopen(path.c_str(), "a");
}

// Keeps `file` open on the file currently wanted; tries each new path once, not on every line.
void SyncFile(State& s) {
    std::filesystem::path wanted = WantedFile(s);
    if (s.fileTried && wanted == s.filePath) return;
    CloseFile(s);
    s.filePath = wanted;
    s.fileTried = true;
    if (!wanted.empty()) s.file = OpenLogFile(wanted);
}

void WriteTimestamp(std::FILE* f) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "";
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    std::fputs(stamp, f);
}

void Write(Debug::Level level, std::string_view text) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.trace.size() >= Debug::kTraceCapacity) s.trace.pop_front();
    s.trace.push_back({level, std::string(text)});

    const std::string_view prefix = Prefix(level);
    if (s.echo) {
        std::fwrite(prefix.data(), 1, prefix.size(), stderr);
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    SyncFile(s);
    if (s.file) {
        WriteTimestamp(s.file);
        std::fwrite(prefix.data(), 1, prefix.size(), s.file);
        std::fwrite(text.data(), 1, text.size(), s.file);
        std::fputc('\n', s.file);
        // Flushed per line: the lines before a crash are the ones that matter.
        std::fflush(s.file);
    }
}

}  // namespace

void Debug::Log(std::string_view text) {
    Write(Level::Info, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(Level::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(Level::Error, text);
}

std::vector<Debug::Line> Debug::TakeLines() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<Line> out(std::make_move_iterator(s.trace.begin()), std::make_move_iterator(s.trace.end()));
    s.trace.clear();
    return out;
}

void Debug::SetEcho(bool echo) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Debug::SetLogFile(const std::filesystem::path& path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.mode = path.empty() ? FileMode::Off : FileMode::Custom;
    s.customPath = path;
    CloseFile(s);
    s.fileTried = false;
}

void Debug::UseDefaultLogFile() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.mode = FileMode::Default;
    s.customPath.clear();
    CloseFile(s);
    s.fileTried = false;
}

}  // namespace engine

/*
 * Appends events to a file for the current UTC day, one JSON object per line. Write takes the time
 * once and passes it to OpenFor, which on a new day switches files and deletes expired ones; Write
 * then checks the size bound, appends and flushes. _size tracks the open file's length, so the
 * bound is tested without asking the file system for each event.
 */
#include "engine/platform/JsonLinesAnalytics.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/store/DataFolder.h"

namespace engine {

namespace {

std::tm UtcDay(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::string Format(std::int64_t seconds, const char* format) {
    const std::tm tm = UtcDay(seconds);
    char buffer[32];
    // strftime returns 0 when the text does not fit, which gives an empty string. The longest
    // format used here yields 20 characters, as in 2026-12-25T18:40:02Z.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

constexpr std::string_view kPrefix = "events-";
constexpr std::string_view kSuffix = ".jsonl";

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics() : JsonLinesAnalytics(Options{}) {}

JsonLinesAnalytics::JsonLinesAnalytics(Options options) : _options(std::move(options)) {
    SetCurrent(this);
}

JsonLinesAnalytics::~JsonLinesAnalytics() = default;

std::int64_t JsonLinesAnalytics::Now() const {
    if (_options.clock) return _options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::filesystem::path JsonLinesAnalytics::Folder() const {
    return _options.folder.empty() ? DataFolder::Path() / "analytics" : _options.folder;
}

std::string JsonLinesAnalytics::FileNameFor(std::int64_t secondsSinceEpoch) {
    return std::string(kPrefix) + Format(secondsSinceEpoch, "%Y-%m-%d") + std::string(kSuffix);
}

std::filesystem::path JsonLinesAnalytics::CurrentFile() const {
    return Folder() / FileNameFor(Now());
}

void JsonLinesAnalytics::CheckAndFixDependencies(CheckCallback onDone) {
    std::error_code ec;
    const std::filesystem::path folder = Folder();
    std::filesystem::create_directories(folder, ec);
    AnalyticsDependency status = AnalyticsDependency::Available;
    if (!std::filesystem::is_directory(folder, ec)) {
        status = AnalyticsDependency::UnavailablePermission;
    } else {
        // Writable is what matters: open the day's file for appending without writing anything.
        std::ofstream probe(CurrentFile(), std::ios::app | std::ios::binary);
        // Append mode creates a missing file, so a passing probe can leave an empty one for today;
        // OpenFor then finds size 0 and adds no newline.
        if (!probe) status = AnalyticsDependency::UnavailablePermission;
    }
    if (status != AnalyticsDependency::Available)
        Debug::LogWarning("Analytics: cannot write to " + folder.string());
    if (onDone) onDone(status);
}

bool JsonLinesAnalytics::OpenFor(std::int64_t now) {
    const std::string day = Format(now, "%Y-%m-%d");
    if (_out.is_open() && day == _openDay) return true;
    _out.close();
    _openDay = day;
    _droppedToday = 0;
    _warnedFull = false;
    DeleteOldFiles(now);
    std::error_code ec;
    const std::filesystem::path folder = Folder();
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / FileNameFor(now);
    // Counting starts from what is already on disk, so a restart on the same day continues towards
    // the same bound.
    _size = std::filesystem::is_regular_file(file, ec) ? static_cast<std::size_t>(std::filesystem::file_size(file, ec)) : 0;
    // A last line cut short (a crash mid-write) must not swallow the next event.
    bool needsNewline = false;
    if (_size > 0) {
        // Reads just the final byte. The size test comes first because an empty file has no byte
        // to seek back to.
        std::ifstream in(file, std::ios::binary);
        in.seekg(-1, std::ios::end);
        char last = '\n';
        if (in.get(last)) needsNewline = last != '\n';
    }
    _out.open(file, std::ios::app | std::ios::binary);
    if (!_out) return false;
    if (needsNewline) {
        _out << '\n';
        ++_size;
    }
    return true;
}

void JsonLinesAnalytics::DeleteOldFiles(std::int64_t now) {
    if (_options.keepDays <= 0) return;
    // File names sort by date: keep those from the last keepDays days, today included.
    const std::string oldestKept = FileNameFor(now - static_cast<std::int64_t>(_options.keepDays - 1) * 86400);
    std::error_code ec;
    // The folder may not exist yet, as OpenFor creates it after this call; the error code then
    // ends the loop without an exception.
    for (auto it = std::filesystem::directory_iterator(Folder(), ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Equal length, prefix and suffix leave the date to decide the comparison below, and names
        // such as notes.txt are left alone.
        if (name.size() != oldestKept.size() || name.rfind(kPrefix, 0) != 0 || !name.ends_with(kSuffix)) continue;
        if (name < oldestKept) {
            std::error_code rm;
            std::filesystem::remove(it->path(), rm);
        }
    }
}

void JsonLinesAnalytics::Write(const std::string& name, const std::string& parameter, int value) {
    const std::int64_t now = Now();
    if (!OpenFor(now)) {
        if (!_warnedWrite) Debug::LogWarning("Analytics: cannot open " + CurrentFile().string() + "; events are dropped");
        _warnedWrite = true;
        return;
    }
    nlohmann::json record{{"time", Format(now, "%Y-%m-%dT%H:%M:%SZ")}, {"name", name}};
    if (!parameter.empty()) {
        record["param"] = parameter;
        record["value"] = value;
    }
    // dump without an indent escapes line breaks inside strings, so a record stays on one line.
    const std::string line = record.dump() + "\n";
    // At a bound of 1048576 with _size 1048500, a 76-byte line still fits and a 77-byte one is
    // dropped.
    if (_size + line.size() > _options.maxFileBytes) {
        ++_droppedToday;
        if (!_warnedFull)
            Debug::LogWarning("Analytics: today's file is full (" + std::to_string(_options.maxFileBytes) +
                              " bytes); events are dropped until tomorrow");
        _warnedFull = true;
        return;
    }
    _out << line;
    // Without the flush the text could sit in the stream's buffer, and a full disk would go
    // unnoticed by the check below.
    _out.flush();
    if (!_out) {
        if (!_warnedWrite) Debug::LogWarning("Analytics: writing " + CurrentFile().string() + " failed; events are dropped");
        _warnedWrite = true;
        // Closing and clearing the day sends the next Write through the whole of OpenFor, which
        // tries again, measures the file afresh and looks for a line cut short by this failure.
        _out.close();
        _openDay.clear();
        return;
    }
    _size += line.size();
}

std::vector<nlohmann::json> JsonLinesAnalytics::ReadFile(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a malformed line comes back as a discarded value, so reading goes
        // on with the next line. A file that cannot be opened gives an empty vector.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("name") && j["name"].is_string()) out.push_back(j);
    }
    return out;
}

}  // namespace engine

#pragma once
// JsonLinesAnalytics: play events kept on the player's own machine, as JSON lines in the data folder:
//
//   analytics/events-2026-12-25.jsonl
//   {"time":"2026-12-25T18:40:02Z","name":"InGame","param":"EnterLevel","value":1}
//   {"time":"2026-12-25T18:40:09Z","name":"Options_Touched"}
//
// One file per day (UTC); files older than the last `keepDays` days are deleted when a day begins. A
// day's file stops growing at `maxFileBytes`: later events of that day are counted and dropped, with one
// warning. A file left damaged by a crash (a last line cut short) is not repaired: the next event starts
// on a line of its own, so every complete line stays readable; ReadFile skips lines that are not events.
//
// The dependency check asks whether the folder can be written; when it cannot, the service answers
// UnavailablePermission and the game sends nothing. A write that fails later (the disk filled up) is
// logged once and the event dropped. Main thread only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Analytics.h"

namespace engine {

class JsonLinesAnalytics final : public Analytics {
public:
    static constexpr std::size_t kDefaultMaxFileBytes = 1024 * 1024;
    static constexpr int kDefaultKeepDays = 7;

    struct Options {
        std::filesystem::path folder;  // empty: DataFolder::Path()/analytics
        std::size_t maxFileBytes = kDefaultMaxFileBytes;
        int keepDays = kDefaultKeepDays;
        // Seconds since the epoch, UTC (tests set the day).
        std::function<std::int64_t()> clock;
    };

    JsonLinesAnalytics();
    explicit JsonLinesAnalytics(Options options);
    ~JsonLinesAnalytics() override;

    void CheckAndFixDependencies(CheckCallback onDone) override;

    std::filesystem::path Folder() const;
    // The file today's events go to.
    std::filesystem::path CurrentFile() const;
    // Events of this day dropped at the size bound.
    std::size_t droppedToday() const { return _droppedToday; }

    // The events of a file, in order; lines that are not complete JSON objects are skipped.
    static std::vector<nlohmann::json> ReadFile(const std::filesystem::path& file);
    // "events-YYYY-MM-DD.jsonl" for that UTC day.
    static std::string FileNameFor(std::int64_t secondsSinceEpoch);

protected:
    void Write(const std::string& name, const std::string& parameter, int value) override;

private:
    bool OpenFor(std::int64_t now);
    void DeleteOldFiles(std::int64_t now);
    std::int64_t Now() const;

    Options _options;
    std::ofstream _out;
    std::string _openDay;
    std::size_t _size = 0;
    std::size_t _droppedToday = 0;
    bool _warnedFull = false;
    bool _warnedWrite = false;
};

}  // namespace engine

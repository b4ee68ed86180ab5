#pragma once
// FileRemoteConfig: remote configuration read from the JSON file "remote_config.json" in the data folder,
// so a tester (or a launcher that downloads it) can change the values without a new build:
//
//   { "values": { "time_appear_title": 30, "reward_ads_type": 2 }, "outcome": "success" }
//
// A fetch reads the file: its "values" (whole numbers; other values are skipped with a warning) become
// the fetched values, which ActivateAsync makes readable. "outcome" may say "failure" or "throttled" to
// play those answers. A missing file, or one that is not a JSON object with an object of values, makes
// the fetch fail and leaves the active values as they were, so the game keeps its defaults. More than
// `maxFetchesPerHour` fetches within an hour are throttled, as a real service's quota would. The answer
// comes at once, on the calling thread.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/platform/RemoteConfig.h"

namespace engine {

class FileRemoteConfig final : public RemoteConfig {
public:
    static constexpr const char* kFileName = "remote_config.json";

    struct Options {
        std::filesystem::path file;  // empty: DataFolder::Path()/remote_config.json
        int maxFetchesPerHour = 20;
        // Seconds, any origin (tests).
        std::function<double()> clock;
    };

    FileRemoteConfig();
    explicit FileRemoteConfig(Options options);

    std::filesystem::path File() const;

    void FetchAsync(double cacheAgeSeconds, FetchCallback onDone) override;
    FetchStatus LastFetchStatus() const override { return _last; }
    void ActivateAsync() override;
    std::optional<std::int64_t> GetInt(std::string_view key) const override;

private:
    FetchStatus Fetch();
    double Now() const;

    Options _options;
    FetchStatus _last = FetchStatus::Pending;
    std::map<std::string, std::int64_t, std::less<>> _fetched;
    std::map<std::string, std::int64_t, std::less<>> _active;
    std::deque<double> _fetchTimes;
};

}  // namespace engine

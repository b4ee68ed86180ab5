#pragma once
// RemoteConfig: values the game's makers can change without a new build (advertising timings), fetched
// from a configuration service. A fetch completes with one of the outcomes below; only after a
// successful fetch are the fetched values worth activating and reading. Values never fetched read as
// absent, and the game keeps its own defaults for them.
//
// Current() is never null. The headless default has no service: every fetch fails. The desktop installs
// a FileRemoteConfig; tests a RecordingRemoteConfig. An implementation destroyed while current hands
// back to the headless one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class FetchStatus { Success, Failure, Pending, Throttled };

std::string_view NameOf(FetchStatus status);

class RemoteConfig {
public:
    // The completion may come on any thread, before or after the call returns.
    using FetchCallback = std::function<void(FetchStatus)>;

    RemoteConfig() = default;
    virtual ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    static RemoteConfig& Current();
    // Null puts the headless default back.
    static void SetCurrent(RemoteConfig* config);

    // `cacheAgeSeconds` 0 asks for fresh values.
    virtual void FetchAsync(double cacheAgeSeconds, FetchCallback onDone) = 0;
    // How the last fetch went (Pending before the first has completed).
    virtual FetchStatus LastFetchStatus() const = 0;
    // Makes the last fetched values the ones GetInt reads.
    virtual void ActivateAsync() = 0;
    // An activated value, or nothing when the key is absent or not a whole number.
    virtual std::optional<std::int64_t> GetInt(std::string_view key) const = 0;

private:
    static inline std::atomic<RemoteConfig*> s_current = nullptr;
};

}  // namespace engine

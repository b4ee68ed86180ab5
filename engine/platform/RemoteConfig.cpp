/*
 * Holds the process-wide pointer to the config in use, and the fallback that answers when none is
 * installed. The fallback reports Failure synchronously, before FetchAsync returns, and reads
 * every key as absent, so callers fall through to their own defaults.
 */
#include "engine/platform/RemoteConfig.h"

namespace engine {

namespace {

class NoRemoteConfig final : public RemoteConfig {
public:
    void FetchAsync(double, FetchCallback onDone) override {
        // Set before the callback runs, so a callback that asks LastFetchStatus already sees
        // Failure.
        _last = FetchStatus::Failure;
        if (onDone) onDone(FetchStatus::Failure);
    }
    FetchStatus LastFetchStatus() const override { return _last; }
    void ActivateAsync() override {}
    std::optional<std::int64_t> GetInt(std::string_view) const override { return std::nullopt; }

private:
    FetchStatus _last = FetchStatus::Pending;
};

RemoteConfig& Headless() {
    static NoRemoteConfig* config = new NoRemoteConfig;  // never destroyed
    return *config;
}

}  // namespace

std::string_view NameOf(FetchStatus status) {
    switch (status) {
        case FetchStatus::Success: return "Success";
        case FetchStatus::Failure: return "Failure";
        case FetchStatus::Pending: return "Pending";
        case FetchStatus::Throttled: return "Throttled";
    }
    return "Failure";
}

RemoteConfig::~RemoteConfig() {
    RemoteConfig* self = this;
    // Clears the pointer only if it still names this object; a config installed later stays
    // current.
    s_current.compare_exchange_strong(self, nullptr);
}

RemoteConfig& RemoteConfig::Current() {
    RemoteConfig* current = s_current.load();
    return current ? *current : Headless();
}

void RemoteConfig::SetCurrent(RemoteConfig* config) {
    s_current.store(config);
}

}  // namespace engine

#pragma once
// Recording stand-ins for the analytics, remote configuration and consent services, for tests. Each
// makes itself current for its lifetime; when it goes the headless default is current again. Each
// answers at once, on the calling thread, unless told to hold its answer (then the test releases it).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "engine/platform/Consent.h"
#include "engine/platform/RemoteConfig.h"

namespace engine {

class RecordingAnalytics final : public Analytics {
public:
    struct Written {
        std::string name;
        std::string parameter;  // empty for an event without one
        int value = 0;
        friend bool operator==(const Written&, const Written&) = default;
    };

    RecordingAnalytics();

    AnalyticsDependency status = AnalyticsDependency::Available;
    // True: CheckAndFixDependencies keeps its callback until ReleaseCheck.
    bool holdCheck = false;
    void ReleaseCheck();

    const std::vector<Written>& written() const { return _written; }
    int checks() const { return _checks; }

    void CheckAndFixDependencies(CheckCallback onDone) override;

protected:
    void Write(const std::string& name, const std::string& parameter, int value) override;

private:
    std::vector<Written> _written;
    CheckCallback _held;
    int _checks = 0;
};

class RecordingRemoteConfig final : public RemoteConfig {
public:
    RecordingRemoteConfig();

    // What the next fetch reports, and the values it brings (made readable by ActivateAsync).
    FetchStatus outcome = FetchStatus::Success;
    std::map<std::string, std::int64_t, std::less<>> fetched;

    int fetches() const { return _fetches; }
    int activations() const { return _activations; }
    double lastCacheAge() const { return _lastCacheAge; }

    void FetchAsync(double cacheAgeSeconds, FetchCallback onDone) override;
    FetchStatus LastFetchStatus() const override { return _last; }
    void ActivateAsync() override;
    std::optional<std::int64_t> GetInt(std::string_view key) const override;

private:
    std::map<std::string, std::int64_t, std::less<>> _active;
    std::map<std::string, std::int64_t, std::less<>> _pendingValues;
    FetchStatus _last = FetchStatus::Pending;
    int _fetches = 0;
    int _activations = 0;
    double _lastCacheAge = -1.0;
};

class RecordingConsent final : public Consent {
public:
    RecordingConsent();

    std::optional<ConsentError> updateError;
    std::optional<ConsentError> formError;
    bool canRequestAds = true;
    bool analyticsAllowed = true;
    // True: the form's answer waits for ReleaseForm.
    bool holdForm = false;
    void ReleaseForm();

    int updates() const { return _updates; }
    int forms() const { return _forms; }
    bool lastUnderAge() const { return _lastUnderAge; }

    void RequestConsentInfoUpdate(const ConsentRequest& request, Callback onDone) override;
    void LoadAndShowConsentFormIfRequired(Callback onDone) override;
    bool CanRequestAds() const override { return canRequestAds; }
    bool AnalyticsAllowed() const override { return analyticsAllowed; }

private:
    Callback _held;
    int _updates = 0;
    int _forms = 0;
    bool _lastUnderAge = true;
};

}  // namespace engine

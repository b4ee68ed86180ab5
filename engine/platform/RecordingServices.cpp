/*
 * Stands in for three services by counting calls, keeping their arguments and answering from
 * public fields the test sets beforehand. Held answers read those fields at release, so a test may
 * change the result while the callback waits.
 */
#include "engine/platform/RecordingServices.h"

#include <utility>

namespace engine {

// ---- analytics ----

RecordingAnalytics::RecordingAnalytics() {
    SetCurrent(this);
}

void RecordingAnalytics::CheckAndFixDependencies(CheckCallback onDone) {
    ++_checks;
    if (holdCheck) {
        _held = std::move(onDone);
        return;
    }
    if (onDone) onDone(status);
}

void RecordingAnalytics::ReleaseCheck() {
    CheckCallback held = std::move(_held);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; a second
    // release then calls nothing. Doing so before the call lets the callback start another held
    // check.
    _held = {};
    if (held) held(status);
}

void RecordingAnalytics::Write(const std::string& name, const std::string& parameter, int value) {
    _written.push_back({name, parameter, value});
}

// ---- remote configuration ----

RecordingRemoteConfig::RecordingRemoteConfig() {
    SetCurrent(this);
}

void RecordingRemoteConfig::FetchAsync(double cacheAgeSeconds, FetchCallback onDone) {
    ++_fetches;
    _lastCacheAge = cacheAgeSeconds;
    _last = outcome;
    // A fetch with another outcome leaves the values of the last successful one pending.
    if (outcome == FetchStatus::Success) _pendingValues = fetched;
    if (onDone) onDone(outcome);
}

void RecordingRemoteConfig::ActivateAsync() {
    ++_activations;
    // Replaces the whole active set, so a key absent from the pending values stops being readable.
    _active = _pendingValues;
}

std::optional<std::int64_t> RecordingRemoteConfig::GetInt(std::string_view key) const {
    const auto it = _active.find(key);
    if (it == _active.end()) return std::nullopt;
    return it->second;
}

// ---- consent ----

RecordingConsent::RecordingConsent() {
    SetCurrent(this);
}

void RecordingConsent::RequestConsentInfoUpdate(const ConsentRequest& request, Callback onDone) {
    ++_updates;
    _lastUnderAge = request.tagForUnderAgeOfConsent;
    if (onDone) onDone(updateError);
}

void RecordingConsent::LoadAndShowConsentFormIfRequired(Callback onDone) {
    ++_forms;
    if (holdForm) {
        _held = std::move(onDone);
        return;
    }
    if (onDone) onDone(formError);
}

void RecordingConsent::ReleaseForm() {
    Callback held = std::move(_held);
    // Cleared before the callback runs, so a form held from inside it is not wiped out.
    _held = {};
    if (held) held(formError);
}

}  // namespace engine

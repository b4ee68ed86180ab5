/*
 * Reads integer settings from a JSON file in two stages: a fetch fills _fetched, and activation
 * copies that map to _active, the only one GetInt reads. Fetches pass a sliding one-hour limit
 * before the file is touched. The latest status is kept in _last and decides whether activation
 * does anything, so callers fetch, then activate, then read. No locking guards this state.
 */
#include "engine/platform/FileRemoteConfig.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/store/DataFolder.h"

namespace engine {

FileRemoteConfig::FileRemoteConfig() : FileRemoteConfig(Options{}) {}

FileRemoteConfig::FileRemoteConfig(Options options) : _options(std::move(options)) {
    SetCurrent(this);
}

std::filesystem::path FileRemoteConfig::File() const {
    return _options.file.empty() ? DataFolder::Path() / kFileName : _options.file;
}

double FileRemoteConfig::Now() const {
    if (_options.clock) return _options.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FileRemoteConfig::FetchAsync(double, FetchCallback onDone) {
    // Stored before the callback runs, so the callback can already query LastFetchStatus or call
    // ActivateAsync.
    _last = Fetch();
    if (onDone) onDone(_last);
}

FetchStatus FileRemoteConfig::Fetch() {
    // Times leave the window once they are 3600 seconds old: a fetch at 100 stops counting at
    // 3700. With the default limit of 20, a 21st fetch inside the window is throttled.
    const double now = Now();
    while (!_fetchTimes.empty() && now - _fetchTimes.front() >= 3600.0) _fetchTimes.pop_front();
    if (static_cast<int>(_fetchTimes.size()) >= _options.maxFetchesPerHour) {
        Debug::Log("RemoteConfig: fetched too often; throttled");
        return FetchStatus::Throttled;
    }
    // Recorded before the file is read, so failed reads use up the quota too. Throttled calls
    // return earlier and do not prolong the wait.
    _fetchTimes.push_back(now);

    const std::filesystem::path file = File();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Debug::Log("RemoteConfig: no " + file.string() + "; the fetch failed");
        return FetchStatus::Failure;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto parsed = ParseJsonText(text.str());
    if (!parsed) {
        Debug::LogWarning("RemoteConfig: " + file.string() + " is damaged (" + parsed.message() + "); the fetch failed");
        return FetchStatus::Failure;
    }
    const nlohmann::json& j = *parsed;
    // A missing "values" is accepted and yields an empty set; only one of the wrong type fails the
    // fetch.
    if (!j.is_object() || (j.contains("values") && !j["values"].is_object())) {
        Debug::LogWarning("RemoteConfig: " + file.string() + " is damaged; the fetch failed");
        return FetchStatus::Failure;
    }
    // A forced failure or throttle returns before _fetched is cleared. An unknown or non-string
    // outcome only warns, and the fetch goes on as a success.
    if (const auto o = j.find("outcome"); o != j.end()) {
        const std::string outcome = o->is_string() ? o->get<std::string>() : std::string();
        if (outcome == "failure") return FetchStatus::Failure;
        if (outcome == "throttled") return FetchStatus::Throttled;
        if (outcome != "success")
            Debug::LogWarning("RemoteConfig: " + file.string() + " \"outcome\" must be success, failure or throttled");
    }
    _fetched.clear();
    if (const auto v = j.find("values"); v != j.end()) {
        for (const auto& [key, value] : v->items()) {
            // A whole number a 64-bit integer holds: a larger one would wrap to a negative value.
            const bool whole = (value.is_number_integer() &&
                                (!value.is_number_unsigned() ||
                                 value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))) ||
                               (value.is_number_float() && std::isfinite(value.get<double>()) &&
                                std::trunc(value.get<double>()) == value.get<double>() &&
                                std::abs(value.get<double>()) < 9.0e15);
            if (!whole) {
                Debug::LogWarning("RemoteConfig: \"" + Clip(key) + "\" is not a whole number; skipped");
                continue;
            }
            // Floats that hold whole numbers are accepted, so 30.0 becomes 30 while 2.5 was
            // skipped above. The 9.0e15 bound stays below 2^53, where a double still represents
            // each integer exactly.
            _fetched[key] = value.is_number_integer() ? value.get<std::int64_t>()
                                                      : static_cast<std::int64_t>(value.get<double>());
        }
    }
    return FetchStatus::Success;
}

void FileRemoteConfig::ActivateAsync() {
    // Replaces the whole map, so keys gone from the file become unset. A failed fetch after a good
    // one blocks activation until another succeeds.
    if (_last == FetchStatus::Success) _active = _fetched;
}

std::optional<std::int64_t> FileRemoteConfig::GetInt(std::string_view key) const {
    const auto it = _active.find(key);
    if (it == _active.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine

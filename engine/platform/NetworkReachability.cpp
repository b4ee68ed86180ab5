/*
 * Answers whether the network can be reached by asking three sources in turn: the override, the
 * environment variable, then the current implementation's Probe. The override and the last
 * rejected value live in one mutex-guarded Settings object shared by all implementations.
 */
#include "engine/platform/NetworkReachability.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/core/Debug.h"
#include "engine/platform/SafeText.h"

namespace engine {

namespace {

class HeadlessNetworkReachability final : public NetworkReachability {
protected:
    bool Probe() override { return true; }
};

NetworkReachability& Headless() {
    static HeadlessNetworkReachability* reachability = new HeadlessNetworkReachability;  // never destroyed
    return *reachability;
}

struct Settings {
    std::mutex mutex;
    std::optional<bool> forced;
    std::string lastBadValue;  // so a wrong value is reported once, not on every question
};

Settings& S() {
    static Settings* s = new Settings;
    return *s;
}

}  // namespace

NetworkReachability::~NetworkReachability() {
    NetworkReachability* self = this;
    // Resets the pointer only if this object is still current; a later replacement is left in
    // place.
    s_current.compare_exchange_strong(self, nullptr);
}

NetworkReachability& NetworkReachability::Current() {
    NetworkReachability* current = s_current.load();
    return current ? *current : Headless();
}

void NetworkReachability::SetCurrent(NetworkReachability* reachability) {
    s_current.store(reachability);
}

void NetworkReachability::SetOverride(std::optional<bool> reachable) {
    std::lock_guard lock(S().mutex);
    S().forced = reachable;
}

std::optional<bool> NetworkReachability::GetOverride() {
    std::lock_guard lock(S().mutex);
    return S().forced;
}

std::optional<bool> NetworkReachability::ParseSetting(std::string_view text) {
    std::string lower;
    // Lowers ASCII letters by hand, so the result does not depend on the process's locale.
    for (char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "on") return true;
    if (lower == "off") return false;
    return std::nullopt;
}

bool NetworkReachability::IsReachable() {
    // Tests whether an override exists, not its value: a forced false enters the branch and
    // returns false.
    if (std::optional<bool> forced = GetOverride()) return *forced;
    if (const char* env = std::getenv(kEnvironmentVariable); env && *env) {
        if (std::optional<bool> setting = ParseSetting(env)) return *setting;
        Settings& s = S();
        // GetOverride has released this mutex by now; locking it again while held would not be
        // allowed. The lock covers both the comparison and the update, so two threads with the
        // same bad value log it once. A different bad value is logged again.
        std::lock_guard lock(s.mutex);
        if (s.lastBadValue != env) {
            s.lastBadValue = env;
            Debug::Log(std::string("NetworkReachability: ignoring ") + kEnvironmentVariable + "='" +
                       PrintableText(env) + "' (expected on or off)");
        }
    }
    return Probe();
}

}  // namespace engine

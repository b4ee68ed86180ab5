#pragma once
// NetworkReachability: whether the device could reach the network at all (the game hides online
// features when it cannot). It does not promise that any server answers.
//
// The answer can be forced, in this order: SetOverride (the game's --network option), then the
// FINBITE_NETWORK environment variable ("on" or "off", any case; anything else is ignored with one
// log line), then the implementation's own probe. The headless default's probe says reachable, so a
// headless run does not depend on the machine it runs on; the desktop installs an
// InterfaceNetworkReachability. Current() is never null; an implementation destroyed while current
// hands back to the headless one.

#include <atomic>
#include <optional>
#include <string_view>

namespace engine {

class NetworkReachability {
public:
    static constexpr const char* kEnvironmentVariable = "FINBITE_NETWORK";

    NetworkReachability() = default;
    virtual ~NetworkReachability();
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    static NetworkReachability& Current();
    // Null puts the headless default back.
    static void SetCurrent(NetworkReachability* reachability);

    // Forces every implementation's answer; nothing lifts the override.
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> GetOverride();
    // "on" or "off", ignoring case; nothing for anything else.
    static std::optional<bool> ParseSetting(std::string_view text);

    bool IsReachable();

protected:
    virtual bool Probe() = 0;

private:
    static inline std::atomic<NetworkReachability*> s_current = nullptr;
};

}  // namespace engine

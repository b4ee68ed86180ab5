#pragma once
// InterfaceNetworkReachability: reachable while some network interface other than loopback is up and
// running with an address that can leave the machine (IPv4 or IPv6, link-local ones excluded). This is
// what the system knows without sending anything; a captive portal or a dead router still reads as
// reachable. The interface list is read at most once a second, so asking every frame costs nothing.

#include <chrono>
#include <mutex>

#include "engine/platform/NetworkReachability.h"

struct ifaddrs;

namespace engine {

class InterfaceNetworkReachability final : public NetworkReachability {
public:
    static constexpr std::chrono::milliseconds kRefresh{1000};

    // Whether this interface list (as getifaddrs gives it) has a usable interface.
    static bool AnyUsable(const ifaddrs* interfaces);

protected:
    bool Probe() override;

private:
    std::mutex _mutex;
    bool _known = false;
    bool _reachable = false;
    bool _listFailed = false;  // logged once until a read works again
    std::chrono::steady_clock::time_point _readAt;
};

}  // namespace engine

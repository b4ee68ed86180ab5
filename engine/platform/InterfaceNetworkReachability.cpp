/*
 * Decides reachability from the system's interface list. Probe serves a cached answer under a
 * mutex and, once that is older than kRefresh, reads the list again and passes it to AnyUsable.
 * That looks for an active non-loopback interface whose address UsableAddress accepts.
 */
#include "engine/platform/InterfaceNetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/Debug.h"

namespace engine {

namespace {

bool UsableAddress(const sockaddr* address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        sockaddr_in v4;
        // Copied out rather than cast, which avoids relying on the alignment and type of the
        // generic sockaddr.
        std::memcpy(&v4, address, sizeof v4);
        const std::uint32_t ip = ntohl(v4.sin_addr.s_addr);
        const bool linkLocal = (ip >> 16) == 0xA9FE;  // 169.254/16: no DHCP answer came
        const bool loopback = (ip >> 24) == 127;
        return ip != 0 && !linkLocal && !loopback;
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, address, sizeof v6);
        const unsigned char* b = v6.sin6_addr.s6_addr;
        // The mask keeps the two top bits of the second byte, so fe80 to febf match and fec0 does
        // not.
        const bool linkLocal = b[0] == 0xFE && (b[1] & 0xC0) == 0x80;  // fe80::/10
        return !linkLocal && !IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr) && !IN6_IS_ADDR_UNSPECIFIED(&v6.sin6_addr);
    }
    return false;
}

}  // namespace

bool InterfaceNetworkReachability::AnyUsable(const ifaddrs* interfaces) {
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (UsableAddress(i->ifa_addr)) return true;
    }
    return false;
}

bool InterfaceNetworkReachability::Probe() {
    std::lock_guard lock(_mutex);
    const auto now = std::chrono::steady_clock::now();
    // _known forces the first read, as _readAt holds no real time until then. Failures are cached
    // for the same period.
    if (_known && now - _readAt < kRefresh) return _reachable;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Saved at once, since later calls may overwrite errno before the message is built.
        const int error = errno;
        // Without the list nothing is known; say unreachable rather than promise a network.
        if (!_listFailed)
            Debug::Log(std::string("NetworkReachability: cannot list interfaces: ") + std::strerror(error));
        _listFailed = true;
        _reachable = false;
    } else {
        _listFailed = false;
        _reachable = AnyUsable(list);
        freeifaddrs(list);
    }
    _known = true;
    _readAt = now;
    return _reachable;
}

}  // namespace engine

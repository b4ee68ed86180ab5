#include "engine/platform/NetworkReachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/platform/InterfaceNetworkReachability.h"

using namespace engine;

namespace {

// An implementation whose own probe answers what the test says.
class ProbeSays final : public NetworkReachability {
public:
    explicit ProbeSays(bool reachable) : reachable(reachable) {}
    bool reachable;
    int probes = 0;

protected:
    bool Probe() override {
        ++probes;
        return reachable;
    }
};

class NetworkReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* value = std::getenv(NetworkReachability::kEnvironmentVariable);
        if (value) _saved = value;
        unsetenv(NetworkReachability::kEnvironmentVariable);
        NetworkReachability::SetOverride(std::nullopt);
        Debug::SetEcho(false);
        Debug::TakeLines();
    }
    void TearDown() override {
        if (_saved)
            setenv(NetworkReachability::kEnvironmentVariable, _saved->c_str(), 1);
        else
            unsetenv(NetworkReachability::kEnvironmentVariable);
        NetworkReachability::SetOverride(std::nullopt);
        Debug::SetEcho(true);
    }
    static void Env(const char* value) { setenv(NetworkReachability::kEnvironmentVariable, value, 1); }

private:
    std::optional<std::string> _saved;
};

TEST_F(NetworkReachabilityTest, OptionBeatsEnvironmentBeatsProbe) {
    ProbeSays probe(true);
    EXPECT_TRUE(probe.IsReachable());
    probe.reachable = false;
    EXPECT_FALSE(probe.IsReachable());

    Env("on");
    EXPECT_TRUE(probe.IsReachable());
    Env("OFF");
    probe.reachable = true;
    EXPECT_FALSE(probe.IsReachable());

    NetworkReachability::SetOverride(true);
    EXPECT_TRUE(probe.IsReachable());
    Env("on");
    NetworkReachability::SetOverride(false);
    EXPECT_FALSE(probe.IsReachable());

    NetworkReachability::SetOverride(std::nullopt);
    unsetenv(NetworkReachability::kEnvironmentVariable);
    const int before = probe.probes;
    EXPECT_TRUE(probe.IsReachable());
    EXPECT_EQ(probe.probes, before + 1);
}

TEST_F(NetworkReachabilityTest, AnUnreadableSettingIsIgnoredAndLoggedOnce) {
    ProbeSays probe(false);
    Env("yes");
    EXPECT_FALSE(probe.IsReachable());
    EXPECT_FALSE(probe.IsReachable());
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("yes"), std::string::npos);

    EXPECT_EQ(NetworkReachability::ParseSetting("On"), true);
    EXPECT_EQ(NetworkReachability::ParseSetting("off"), false);
    EXPECT_EQ(NetworkReachability::ParseSetting(""), std::nullopt);
    EXPECT_EQ(NetworkReachability::ParseSetting("1"), std::nullopt);
    EXPECT_EQ(NetworkReachability::ParseSetting(" on"), std::nullopt);
}

TEST_F(NetworkReachabilityTest, TheHeadlessDefaultIsReachableUnlessForcedOff) {
    EXPECT_TRUE(NetworkReachability::Current().IsReachable());
    Env("off");
    EXPECT_FALSE(NetworkReachability::Current().IsReachable());
}

// A hand-built interface list, as getifaddrs would return it.
class Interfaces {
public:
    Interfaces() = default;
    Interfaces(const Interfaces&) = delete;  // the entries point into each other
    Interfaces& operator=(const Interfaces&) = delete;

    Interfaces& V4(const char* name, unsigned flags, const char* address) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address, &a.sin_addr);
        std::memcpy(&Store(), &a, sizeof a);
        return Add(name, flags);
    }
    Interfaces& V6(const char* name, unsigned flags, const char* address) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        inet_pton(AF_INET6, address, &a.sin6_addr);
        std::memcpy(&Store(), &a, sizeof a);
        return Add(name, flags);
    }
    Interfaces& NoAddress(const char* name, unsigned flags) {
        _entries.push_back({});
        _entries.back().ifa_name = const_cast<char*>(name);
        _entries.back().ifa_flags = flags;
        return Link();
    }
    const ifaddrs* list() const { return _entries.empty() ? nullptr : &_entries.front(); }

private:
    sockaddr_storage& Store() { return _addresses.emplace_back(); }
    Interfaces& Add(const char* name, unsigned flags) {
        _entries.push_back({});
        _entries.back().ifa_name = const_cast<char*>(name);
        _entries.back().ifa_flags = flags;
        _entries.back().ifa_addr = reinterpret_cast<sockaddr*>(&_addresses.back());
        return Link();
    }
    Interfaces& Link() {
        if (_entries.size() > 1) _entries[_entries.size() - 2].ifa_next = &_entries.back();
        return *this;
    }
    std::deque<ifaddrs> _entries;  // a deque keeps the links valid as it grows
    std::deque<sockaddr_storage> _addresses;
};

TEST(InterfaceNetworkReachabilityTest, NeedsARunningNonLoopbackInterfaceWithARoutableAddress) {
    constexpr unsigned kLive = IFF_UP | IFF_RUNNING;
    using Build = std::function<void(Interfaces&)>;
    struct Case {
        const char* name;
        Build build;
        bool reachable;
    };
    const Case cases[] = {
        {"nothing", [](Interfaces&) {}, false},
        {"loopback only",
         [](Interfaces& i) {
             i.V4("lo", kLive | IFF_LOOPBACK, "127.0.0.1").V6("lo", kLive | IFF_LOOPBACK, "::1");
         },
         false},
        {"wifi up",
         [](Interfaces& i) {
             i.V4("lo", kLive | IFF_LOOPBACK, "127.0.0.1").V4("wlan0", kLive, "192.168.1.20");
         },
         true},
        {"cable unplugged", [](Interfaces& i) { i.V4("eth0", IFF_UP, "10.0.0.5"); }, false},
        {"interface down", [](Interfaces& i) { i.V4("eth0", IFF_RUNNING, "10.0.0.5"); }, false},
        {"no DHCP answer", [](Interfaces& i) { i.V4("eth0", kLive, "169.254.3.4"); }, false},
        {"IPv6 link-local only", [](Interfaces& i) { i.V6("eth0", kLive, "fe80::1"); }, false},
        {"IPv6 global",
         [](Interfaces& i) { i.V6("eth0", kLive, "fe80::1").V6("eth0", kLive, "2001:db8::5"); }, true},
        {"link layer entry only", [](Interfaces& i) { i.NoAddress("eth0", kLive); }, false},
        {"loopback flag wins over the address",
         [](Interfaces& i) { i.V4("lo1", kLive | IFF_LOOPBACK, "10.1.1.1"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Interfaces interfaces;
        c.build(interfaces);
        EXPECT_EQ(InterfaceNetworkReachability::AnyUsable(interfaces.list()), c.reachable);
    }
}

}  // namespace

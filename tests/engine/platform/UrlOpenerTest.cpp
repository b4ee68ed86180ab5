#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Trace.h"
#include "engine/platform/RecordingUrlOpener.h"

using namespace engine;

namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::TakeLines();
        Trace::Clear();
    }
    void TearDown() override {
        Trace::Clear();
        Debug::SetEcho(true);
    }
};

struct UrlCase {
    std::string url;
    std::optional<std::string> opensAs;  // nothing: refused
};

TEST_F(UrlOpenerTest, OnlyWellFormedHttpAndHttpsPass) {
    const std::vector<UrlCase> cases = {
        {"https://example.com", "https://example.com"},
        {"http://example.com/", "http://example.com/"},
        {"HTTPS://x", "https://x"},
        {"HtTp://Example.COM/Path?Q=1", "http://Example.COM/Path?Q=1"},
        {"https://example.com:8080/a/b?c=d&e=f#top", "https://example.com:8080/a/b?c=d&e=f#top"},
        {"https://x/%20y", "https://x/%20y"},
        {"http://[2001:db8::1]:80/", "http://[2001:db8::1]:80/"},
        {"https://store.example?id=com.fish", "https://store.example?id=com.fish"},
        {" http://x", std::nullopt},
        {"http://x ", std::nullopt},
        {"http://exa mple.com", std::nullopt},
        {"http://x/\n", std::nullopt},
        {"http://x/\t", std::nullopt},
        {"http:/x", std::nullopt},
        {"http:x", std::nullopt},
        {"http:", std::nullopt},
        {"http://", std::nullopt},
        {"https://", std::nullopt},
        {"https:///path", std::nullopt},
        {"https://?q", std::nullopt},
        {"httpx://", std::nullopt},
        {"httpx://example.com", std::nullopt},
        {"xhttp://example.com", std::nullopt},
        {"ftp://example.com", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"JavaScript://example.com/%0Aalert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"data:text/html,<b>x</b>", std::nullopt},
        {"intent://scan/#Intent;scheme=zxing;package=x;end", std::nullopt},
        {"market://details?id=x", std::nullopt},
        {"finbite://reward", std::nullopt},
        {"//example.com", std::nullopt},
        {"example.com", std::nullopt},
        {":", std::nullopt},
        {"", std::nullopt},
        {"https:\\\\evil.example", std::nullopt},
        {"https://good.example\\@evil.example", std::nullopt},
        {"https://good.example@evil.example", std::nullopt},
        {"https://user:pass@example.com/", std::nullopt},
        {"http://example.com:99999/", std::nullopt},
        {"http://example.com:8a/", std::nullopt},
        {"http://..../", std::nullopt},
        {"http://[::1/", std::nullopt},
        {"http://exa%6Dple.com", std::nullopt},
        {"https://\xE4\xBE\x8B\xE3\x81\x88.jp", std::nullopt},
        {std::string("https://x\0y", 11), std::nullopt},
        {"https://x/" + std::string(UrlOpener::kMaxLength, 'a'), std::nullopt},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        Result<std::string> checked = UrlOpener::Check(c.url);
        if (c.opensAs) {
            ASSERT_TRUE(checked.ok()) << checked.message();
            EXPECT_EQ(*checked, *c.opensAs);
        } else {
            EXPECT_FALSE(checked.ok());
        }
    }
}

TEST_F(UrlOpenerTest, RefusedUrlsNeverReachTheSystemAndAreTracedAsNotOpened) {
    RecordingUrlOpener system;
    EXPECT_TRUE(UrlOpener::Current().Open("HTTPS://example.com/page"));
    EXPECT_FALSE(UrlOpener::Current().Open("javascript:alert(1)"));
    EXPECT_FALSE(UrlOpener::Current().Open("file:///etc/passwd"));

    EXPECT_EQ(system.launched(), std::vector<std::string>{"https://example.com/page"});
    const auto urls = Trace::Take(Trace::kUrls);
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0]["url"], "https://example.com/page");
    EXPECT_EQ(urls[0]["opened"], true);
    EXPECT_FALSE(urls[0].contains("reason"));
    EXPECT_EQ(urls[1]["url"], "javascript:alert(1)");
    EXPECT_EQ(urls[1]["opened"], false);
    EXPECT_NE(urls[1]["reason"].get<std::string>().find("javascript"), std::string::npos);
    EXPECT_EQ(urls[2]["opened"], false);

    // One log line per refusal, naming the URL.
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("javascript:alert(1)"), std::string::npos);
    EXPECT_NE(lines[1].text.find("file:///etc/passwd"), std::string::npos);
}

TEST_F(UrlOpenerTest, ASystemThatCannotOpenIsReportedAsNotOpened) {
    RecordingUrlOpener system;
    system.SetSucceeds(false);
    EXPECT_FALSE(UrlOpener::Current().Open("https://example.com"));
    EXPECT_EQ(system.launched().size(), 1u);
    const auto urls = Trace::Take(Trace::kUrls);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["opened"], false);
    EXPECT_TRUE(urls[0].contains("reason"));
}

TEST_F(UrlOpenerTest, TheHeadlessDefaultFiltersTooAndCountsAllowedUrlsAsOpened) {
    EXPECT_TRUE(UrlOpener::Current().Open("http://example.com"));
    EXPECT_FALSE(UrlOpener::Current().Open("intent://x"));
    const auto urls = Trace::Take(Trace::kUrls);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["opened"], true);
    EXPECT_EQ(urls[1]["opened"], false);
}

TEST_F(UrlOpenerTest, HostileBytesInARefusedUrlKeepTheTraceAndLogReadable) {
    EXPECT_FALSE(UrlOpener::Current().Open("https://x/\xFF\xFE\n\x1B[2J"));
    const auto urls = Trace::Take(Trace::kUrls);
    ASSERT_EQ(urls.size(), 1u);
    // Dumping strictly throws on invalid UTF-8; the recorded URL must not.
    const std::string dumped = urls[0].dump();
    EXPECT_EQ(dumped.find('\x1B'), std::string::npos);
    EXPECT_NE(urls[0]["url"].get<std::string>().find("\\x0A"), std::string::npos);
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);
    EXPECT_EQ(lines[0].text.find('\x1B'), std::string::npos);
}

TEST_F(UrlOpenerTest, AnOpenerDestroyedWhileCurrentHandsBackToTheHeadlessDefault) {
    {
        RecordingUrlOpener system;
        EXPECT_EQ(&UrlOpener::Current(), &system);
    }
    // Would touch freed memory if Current() still named the recording opener.
    EXPECT_TRUE(UrlOpener::Current().Open("https://example.com"));
    EXPECT_EQ(Trace::Take(Trace::kUrls).size(), 1u);
}

}  // namespace

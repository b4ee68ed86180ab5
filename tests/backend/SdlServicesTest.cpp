#include "engine/backend/sdl/SdlServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Trace.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/Vibration.h"

using namespace engine;

namespace {

class SdlServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* lang = std::getenv("LC_ALL")) _savedLcAll = lang;
        setenv("LC_ALL", "th_TH.UTF-8", 1);
        Debug::SetEcho(false);
        Trace::Clear();
    }
    void TearDown() override {
        if (_savedLcAll)
            setenv("LC_ALL", _savedLcAll->c_str(), 1);
        else
            unsetenv("LC_ALL");
        Trace::Clear();
        Debug::SetEcho(true);
    }

private:
    std::optional<std::string> _savedLcAll;
};

TEST_F(SdlServicesTest, InstallsTheDesktopServicesForItsLifetimeOnly) {
    const NetworkReachability* headlessNetwork = &NetworkReachability::Current();
    {
        SdlServices services(nullptr);
        EXPECT_EQ(SystemLanguage::Current().Name(), "Thai");  // the locale, not the headless English
        EXPECT_NE(&NetworkReachability::Current(), headlessNetwork);

        // The scheme check stands in front of the system's opener too.
        EXPECT_FALSE(UrlOpener::Current().Open("file:///etc/passwd"));
        // Without a window or a controller there is nothing to minimise or rumble; both are recorded.
        AppLifecycle::Current().MoveToBackground();
        Vibration::Current().Play({{30, 1.f}, {30, 0.f}});
        services.Update();
    }
    // Gone: every service is the headless one again, not a pointer into the freed services.
    EXPECT_EQ(SystemLanguage::Current().Name(), "English");
    EXPECT_EQ(&NetworkReachability::Current(), headlessNetwork);
    EXPECT_TRUE(UrlOpener::Current().Open("https://example.com"));
    Vibration::Current().Play(10);

    const auto urls = Trace::Take(Trace::kUrls);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["opened"], false);
    EXPECT_EQ(Trace::Take(AppLifecycle::kTraceChannel).size(), 1u);
    EXPECT_EQ(Trace::Take(Trace::kVibrations).size(), 2u);
}

}  // namespace

// The desktop's own platform services: house videos, analytics files, the remote configuration file and
// the stored consent.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/World.h"
#include "engine/platform/FileRemoteConfig.h"
#include "engine/platform/HouseAdService.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/StoredConsent.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "tests/engine/store/TempFolder.h"

using namespace engine;
using finbite_test::TempFolder;

namespace {

class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Time::Reset();
        MainThreadDispatcher::Clear();
        Debug::TakeLines();
    }
    void TearDown() override {
        MainThreadDispatcher::Clear();
        Time::Reset();
    }
    // Takes the collected lines out of the log, so a second call does not see what the first one
    // took. Ask for one text per action.
    bool Warned(const std::string& text) {
        for (const auto& l : Debug::TakeLines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    TempFolder folder;
};

// ---- house videos ----

// Shows nothing; the test closes the "video" when it likes.
class TestPresenter final : public AdPresenter {
public:
    // Registers itself on construction, so a test must create it before it shows an ad.
    TestPresenter() { SetCurrent(this); }
    bool accept = true;
    std::vector<HouseVideo> shown;
    std::function<void(bool)> close;
    // A refusal returns false and drops the callback. An accepted video is recorded, and its
    // callback waits in close until the test calls it.
    bool Present(const HouseVideo& video, std::function<void(bool)> onClosed) override {
        if (!accept) return false;
        shown.push_back(video);
        close = std::move(onClosed);
        return true;
    }
};

// What a load callback received and on which thread. The answered flag tells "not yet called"
// apart from an answer.
struct Loaded {
    std::shared_ptr<RewardedAd> ad;
    std::optional<AdError> error;
    std::thread::id thread;
    bool answered = false;
};

TEST_F(LocalServicesTest, HouseVideosLoadAfterTheDelayFromTheWorkerThread) {
    World world;
    HouseAdSettings settings;
    settings.loadDelaySeconds = 0.5;
    // Declared after the world it is given, so it is destroyed first, while that world still
    // exists.
    HouseAdService house(world, settings);
    Loaded loaded;
    house.LoadRewardedAd("unit", [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
        loaded = {std::move(ad), std::move(error), std::this_thread::get_id(), true};
    });
    // 29 steps of 1/60 s make about 0.483 s, just short of the 0.5 s delay.
    for (int i = 0; i < 29; ++i) world.Step(1.f / 60);
    EXPECT_FALSE(loaded.answered);
    // The 30th step lands on 0.5 s, where rounding of the summed steps could fall either way, so a
    // 31st makes sure the delay has passed.
    world.Step(1.f / 60);
    world.Step(1.f / 60);
    ASSERT_TRUE(loaded.answered);
    // By default the answer comes on the service's worker thread. The test reads it right after
    // Step without waiting, so the callback must have finished by the time Step returns.
    EXPECT_NE(loaded.thread, std::this_thread::get_id());
    EXPECT_EQ(loaded.thread, house.workerThread());
    ASSERT_NE(loaded.ad, nullptr);
    EXPECT_TRUE(loaded.ad->CanShowAd());
    EXPECT_NE(loaded.ad->ResponseInfo().find("unit"), std::string::npos);
}

TEST_F(LocalServicesTest, HouseVideosFailAtTheSettingsRate) {
    struct Case {
        double failRate;
        int wantFailures;
    };
    for (const Case c : {Case{0.0, 0}, Case{1.0, 20}}) {
        // A new world and service for each rate. The callbacks write to this round's failures by
        // reference, so all of them must have run before the round ends.
        World world;
        HouseAdSettings settings;
        settings.loadDelaySeconds = 0.0;
        settings.failRate = c.failRate;
        HouseAdService house(world, settings);
        int failures = 0;
        for (int i = 0; i < 20; ++i)
            house.LoadRewardedAd("unit", [&](std::shared_ptr<RewardedAd>, std::optional<AdError> e) { failures += e ? 1 : 0; });
        world.Step(1.f / 60);
        EXPECT_EQ(failures, c.wantFailures) << c.failRate;
    }
    // Half the time, roughly, with the default seed: neither all nor none of a hundred.
    World world;
    HouseAdSettings settings;
    settings.loadDelaySeconds = 0.0;
    settings.failRate = 0.5;
    HouseAdService house(world, settings);
    int failures = 0;
    for (int i = 0; i < 100; ++i)
        house.LoadRewardedAd("unit", [&](std::shared_ptr<RewardedAd>, std::optional<AdError> e) { failures += e ? 1 : 0; });
    world.Step(1.f / 60);
    // For 100 independent tries at one half, 50 failures are expected with a standard deviation of
    // 5, so these bounds lie five deviations out on either side.
    EXPECT_GT(failures, 25);
    EXPECT_LT(failures, 75);
}

TEST_F(LocalServicesTest, AShownHouseVideoReportsItsCloseOnTheMainThreadWhenAskedTo) {
    Runtime runtime;  // its frame runs the main-thread dispatcher
    World& world = runtime.world;
    HouseAdSettings settings;
    settings.loadDelaySeconds = 0.0;
    settings.videoSeconds = 7.0;
    HouseAdService house(world, settings);
    // With this set, even the load's answer is posted to the main thread, so it takes two steps
    // below, where a zero delay otherwise needs one.
    house.SetRaiseAdEventsOnMainThread(true);
    TestPresenter presenter;
    std::shared_ptr<RewardedAd> ad;
    house.LoadRewardedAd("unit", [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = std::move(a); });
    world.Step(1.f / 60);  // due: posted to the main thread
    world.Step(1.f / 60);  // delivered
    ASSERT_NE(ad, nullptr);

    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    // Notes the thread next to the event, so both the order and the place of delivery can be
    // checked at the end.
    const auto note = [&](const char* what) {
        heard.emplace_back(what);
        threads.push_back(std::this_thread::get_id());
    };
    ad->OnAdFullScreenContentOpened = [&] { note("opened"); };
    ad->OnAdFullScreenContentClosed = [&] { note("closed"); };
    ad->Show([&](const AdReward&) { note("earned"); });
    // Showing uses the ad up at once, before the video has closed.
    EXPECT_FALSE(ad->CanShowAd());
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].seconds, 7.0);
    world.Step(1.f / 60);
    presenter.close(true);
    // Closing only posts its events: until the next step the list still holds nothing but
    // "opened". That step then delivers the reward before the close.
    EXPECT_EQ(heard, std::vector<std::string>{"opened"});
    world.Step(1.f / 60);
    EXPECT_EQ(heard, (std::vector<std::string>{"opened", "earned", "closed"}));
    for (const auto& t : threads) EXPECT_EQ(t, std::this_thread::get_id());
}

TEST_F(LocalServicesTest, AHouseVideoWithNothingToShowItFailsToOpenAndADestroyedOneStaysQuiet) {
    World world;
    HouseAdSettings settings;
    settings.loadDelaySeconds = 0.0;
    HouseAdService house(world, settings);
    TestPresenter presenter;
    presenter.accept = false;
    std::vector<std::shared_ptr<RewardedAd>> ads;
    for (int i = 0; i < 2; ++i)
        house.LoadRewardedAd("unit", [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ads.push_back(a); });
    world.Step(1.f / 60);
    ASSERT_EQ(ads.size(), 2u);
    int failed = 0;
    ads[0]->OnAdFullScreenContentFailed = [&](const AdError&) { ++failed; };
    ads[0]->Show({});
    // No step is needed here: without main-thread delivery the failure is reported inside Show
    // itself.
    EXPECT_EQ(failed, 1);

    presenter.accept = true;
    int closed = 0;
    ads[1]->OnAdFullScreenContentClosed = [&] { ++closed; };
    ads[1]->Show({});
    // The presenter still holds the callback of the destroyed ad, so the close that follows does
    // reach it and must not be passed on to the handler.
    ads[1]->Destroy();
    presenter.close(true);
    EXPECT_EQ(closed, 0);
}

TEST_F(LocalServicesTest, HouseSettingsComeFromTheFileAndBadValuesKeepTheirDefaults) {
    // One good value, one number out of range, one text where a number belongs, then a good value
    // again: each key is judged on its own, so the seed after the bad ones is still read.
    const auto file = folder.Write("house_ads.json", R"({"loadDelaySeconds": 2.5, "failRate": 7, "videoSeconds": "long", "seed": 9})");
    const HouseAdSettings s = HouseAdSettings::Load(file);
    EXPECT_EQ(s.loadDelaySeconds, 2.5);
    EXPECT_EQ(s.failRate, 0.0);
    EXPECT_EQ(s.videoSeconds, 15.0);
    EXPECT_EQ(s.seed, 9u);
    EXPECT_TRUE(Warned("failRate"));

    // The failRate of 0.5 stands before the point where the text breaks off, yet it is not used: a
    // file that does not parse gives only defaults.
    const HouseAdSettings damaged = HouseAdSettings::Load(folder.Write("bad.json", "{ \"failRate\": 0.5,"));
    EXPECT_EQ(damaged.failRate, 0.0);
    EXPECT_TRUE(Warned("not a JSON object"));
    EXPECT_EQ(HouseAdSettings::Load(folder / "missing.json").loadDelaySeconds, 1.0);
}

// ---- analytics files ----

JsonLinesAnalytics::Options Day(const TempFolder& f, std::int64_t& now, std::size_t maxBytes = 4096) {
    JsonLinesAnalytics::Options o;
    o.folder = f.Path() / "analytics";
    o.maxFileBytes = maxBytes;
    o.keepDays = 3;
    // Reads the caller's variable by reference, so a test moves time by changing it. That variable
    // must outlive the analytics object.
    o.clock = [&now] { return now; };
    return o;
}

// 43200 seconds past midnight, so exactly noon: adding 86400 lands on noon of the next day, far
// from either date boundary.
constexpr std::int64_t kChristmas = 1798200000;  // 2026-12-25 in UTC

TEST_F(LocalServicesTest, EventsAreWrittenAsOneJsonLinePerEventInTheDaysFile) {
    std::int64_t now = kChristmas;
    JsonLinesAnalytics analytics(Day(folder, now));
    // Starts at a value other than the expected one, so Available can only have come from the
    // callback, which must run before the call returns.
    AnalyticsDependency status = AnalyticsDependency::UnavailableOther;
    analytics.CheckAndFixDependencies([&](AnalyticsDependency s) { status = s; });
    EXPECT_EQ(status, AnalyticsDependency::Available);
    analytics.LogEvent("InGame", "EnterLevel", 1);
    // The quotes and the newline in the name must be escaped in the file. A raw newline would
    // split this event over two lines, and it would not read back as one.
    analytics.LogEvent("Cross_Clicked_\"3\"\n");
    const auto file = folder.Path() / "analytics" / "events-2026-12-25.jsonl";
    EXPECT_EQ(analytics.CurrentFile(), file);
    const auto events = JsonLinesAnalytics::ReadFile(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "InGame");
    EXPECT_EQ(events[0]["param"], "EnterLevel");
    EXPECT_EQ(events[0]["value"], 1);
    EXPECT_EQ(events[1]["name"], "Cross_Clicked_\"3\"\n");
    EXPECT_FALSE(events[1].contains("param"));
    EXPECT_EQ(events[0]["time"].get<std::string>().substr(0, 10), "2026-12-25");
}

TEST_F(LocalServicesTest, ANewDayStartsANewFileAndOldDaysAreDeleted) {
    std::int64_t now = kChristmas;
    const auto dir = folder.Path() / "analytics";
    folder.Write("analytics/events-2026-12-01.jsonl", "{\"name\":\"old\"}\n");
    // Does not have the name of a day's file, so the clean-up must leave it alone.
    folder.Write("analytics/notes.txt", "kept");
    JsonLinesAnalytics analytics(Day(folder, now));
    analytics.LogEvent("a");
    EXPECT_FALSE(std::filesystem::exists(dir / "events-2026-12-01.jsonl"));
    now += 86400;
    analytics.LogEvent("b");
    // On the 27th the three kept days are the 25th to the 27th, so the first file is on the edge
    // and still there.
    now += 86400;
    analytics.LogEvent("c");
    EXPECT_TRUE(std::filesystem::exists(dir / "events-2026-12-25.jsonl"));
    // Jumps to the 29th with no event on the 28th. Days are counted by date and not by files:
    // keeping the newest three files would have spared the 26th.
    now += 86400 * 2;
    analytics.LogEvent("d");
    // Three days are kept: the 27th to the 29th.
    EXPECT_FALSE(std::filesystem::exists(dir / "events-2026-12-25.jsonl"));
    EXPECT_FALSE(std::filesystem::exists(dir / "events-2026-12-26.jsonl"));
    EXPECT_TRUE(std::filesystem::exists(dir / "events-2026-12-27.jsonl"));
    EXPECT_EQ(JsonLinesAnalytics::ReadFile(dir / "events-2026-12-29.jsonl").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
}

TEST_F(LocalServicesTest, ADaysFileStopsAtItsBoundAndTheRestOfTheDayIsDropped) {
    std::int64_t now = kChristmas;
    JsonLinesAnalytics analytics(Day(folder, now, 300));
    // One such event takes at least 50 characters before its time is added, so twenty come to over
    // 1000 bytes against a bound of 300.
    for (int i = 0; i < 20; ++i) analytics.LogEvent("Title", "Music_Touched", 1);
    const auto file = analytics.CurrentFile();
    EXPECT_LE(std::filesystem::file_size(file), 300u);
    EXPECT_GT(analytics.droppedToday(), 0u);
    EXPECT_TRUE(Warned("full"));
    now += 86400;
    analytics.LogEvent("next day");
    EXPECT_EQ(analytics.droppedToday(), 0u);
    EXPECT_EQ(JsonLinesAnalytics::ReadFile(analytics.CurrentFile()).size(), 1u);
}

TEST_F(LocalServicesTest, ADamagedAnalyticsFileKeepsItsGoodLinesAndTheNextEventOnALineOfItsOwn) {
    std::int64_t now = kChristmas;
    // The last line is cut off and has no newline. Appending straight after it would join the new
    // event to the broken text and lose both, so the writer must start a new line first.
    const auto file = folder.Write("analytics/events-2026-12-25.jsonl",
                                   "{\"name\":\"kept\"}\nnot json at all\n{\"name\":\"cut sho");
    JsonLinesAnalytics analytics(Day(folder, now));
    analytics.LogEvent("after");
    const auto events = JsonLinesAnalytics::ReadFile(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "kept");
    EXPECT_EQ(events[1]["name"], "after");
}

TEST_F(LocalServicesTest, AnalyticsThatCannotWriteItsFolderSaysSo) {
    std::int64_t now = kChristmas;
    // A plain file with the folder's name makes it impossible to create the folder.
    folder.Write("analytics", "a file where the folder should be");
    JsonLinesAnalytics analytics(Day(folder, now));
    AnalyticsDependency status = AnalyticsDependency::Available;
    analytics.CheckAndFixDependencies([&](AnalyticsDependency s) { status = s; });
    EXPECT_EQ(status, AnalyticsDependency::UnavailablePermission);
}

// ---- remote configuration file ----

TEST_F(LocalServicesTest, RemoteConfigurationFileOutcomes) {
    // The title is what activation should make readable, and it is empty where the fetch brings
    // nothing.
    struct Case {
        const char* name;
        const char* text;  // null: no file
        FetchStatus status;
        std::optional<std::int64_t> title;
    };
    // Unusable entries beside a good one do not fail the fetch, while a stated outcome wins over
    // values that would read well.
    const Case cases[] = {
        {"values", R"({"values": {"time_appear_title": 30, "reward_ads_type": 2.0, "bad": "x"}})", FetchStatus::Success, 30},
        {"no file", nullptr, FetchStatus::Failure, std::nullopt},
        {"damaged", R"({"values": {"time_appear_title": 30)", FetchStatus::Failure, std::nullopt},
        {"values not an object", R"({"values": [1, 2]})", FetchStatus::Failure, std::nullopt},
        {"says failure", R"({"outcome": "failure", "values": {"time_appear_title": 30}})", FetchStatus::Failure, std::nullopt},
        {"says throttled", R"({"outcome": "throttled", "values": {"time_appear_title": 30}})", FetchStatus::Throttled, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so the "no file" case cannot find the file of the case before
        // it.
        TempFolder f;
        if (c.text) f.Write("remote_config.json", c.text);
        FileRemoteConfig::Options o;
        o.file = f.Path() / "remote_config.json";
        FileRemoteConfig config(o);
        std::optional<FetchStatus> heard;
        config.FetchAsync(0.0, [&](FetchStatus s) { heard = s; });
        EXPECT_EQ(heard, c.status);
        EXPECT_EQ(config.LastFetchStatus(), c.status);
        // Nothing is readable before activation, and activation after a failed fetch brings nothing.
        EXPECT_EQ(config.GetInt("time_appear_title"), std::nullopt);
        config.ActivateAsync();
        EXPECT_EQ(config.GetInt("time_appear_title"), c.title);
    }
}

TEST_F(LocalServicesTest, RemoteConfigurationFetchedTooOftenIsThrottledForAnHour) {
    double now = 0.0;
    folder.Write("remote_config.json", R"({"values": {"x": 1}})");
    FileRemoteConfig::Options o;
    o.file = folder / "remote_config.json";
    // Two fetches at time 0 use up the limit and the third is throttled. At 3601 s the first two
    // are more than 3600 s old, so a fetch goes through again.
    o.maxFetchesPerHour = 2;
    o.clock = [&now] { return now; };
    FileRemoteConfig config(o);
    std::vector<FetchStatus> heard;
    for (int i = 0; i < 3; ++i) config.FetchAsync(0.0, [&](FetchStatus s) { heard.push_back(s); });
    now = 3601.0;
    config.FetchAsync(0.0, [&](FetchStatus s) { heard.push_back(s); });
    EXPECT_EQ(heard, (std::vector<FetchStatus>{FetchStatus::Success, FetchStatus::Success, FetchStatus::Throttled,
                                               FetchStatus::Success}));
}

// ---- stored consent ----

class TestPrompt final : public ConsentPrompt {
public:
    TestPrompt() { SetCurrent(this); }
    int asked = 0;
    std::function<void(bool)> answer;
    // Keeps the callback and returns true to say that the form is up; the consent step stays open
    // until the test answers.
    bool Ask(std::function<void(bool)> a) override {
        ++asked;
        answer = std::move(a);
        return true;
    }
};

TEST_F(LocalServicesTest, ConsentIsAskedOnceAndTheAnswerIsKept) {
    ASSERT_TRUE(Prefs::Open(folder / "prefs.db"));
    struct Case {
        bool allow;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        // The first round's answer is in the preferences, and without this the second round would
        // find it and ask nothing.
        StoredConsent::Forget();
        StoredConsent consent;
        TestPrompt prompt;
        std::vector<bool> done;
        const auto step = [&] {
            consent.LoadAndShowConsentFormIfRequired([&](std::optional<ConsentError> e) { done.push_back(!e); });
        };
        EXPECT_FALSE(consent.CanRequestAds());
        step();
        EXPECT_EQ(prompt.asked, 1);
        EXPECT_TRUE(done.empty());
        prompt.answer(c.allow);
        // An entry of true means the step ended without an error. Refusing is a valid answer too:
        // ads may still be requested, and only the analytics permission follows the choice.
        EXPECT_EQ(done, std::vector<bool>{true});
        EXPECT_TRUE(consent.CanRequestAds());
        EXPECT_EQ(consent.AnalyticsAllowed(), c.allow);
        // The next launch asks nothing.
        StoredConsent again;
        again.LoadAndShowConsentFormIfRequired([&](std::optional<ConsentError> e) { done.push_back(!e); });
        EXPECT_EQ(prompt.asked, 1);
        EXPECT_EQ(again.AnalyticsAllowed(), c.allow);
    }
    // With nothing to show the form, the step fails and nothing is kept.
    StoredConsent::Forget();
    StoredConsent consent;
    std::optional<ConsentError> error;
    consent.LoadAndShowConsentFormIfRequired([&](std::optional<ConsentError> e) { error = e; });
    EXPECT_TRUE(error.has_value());
    EXPECT_FALSE(consent.AnalyticsAllowed());
    // The store was opened through a static call on a file in this test's folder, so it is closed
    // before the fixture goes.
    Prefs::Close();
}

}  // namespace

/*
 * Checks the app-wide facade that joins consent, analytics, remote settings, reward videos, the
 * back-button queue and the interface language, with scripted services in place of the real ones.
 * Start-up runs as a chain: the consent step comes first and can stop everything after it, then
 * analytics is checked and, if available, the remote settings are fetched; the ad adapter needs
 * consent but not analytics. Service answers are taken in the next frame, so tests step one before
 * checking. A reward result goes to the latest request's callback, then to the static event, then
 * to a listener in the scene.
 */
#include "game/services/AdsvertMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/platform/Attribution.h"
#include "engine/platform/FixedSystemLanguage.h"
#include "engine/time/Application.h"
#include "game/services/ConsentManager.h"
#include "game/services/RewardVideoListener.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using engine::FetchStatus;
using engine::GameObject;
using game::AdsType;
using game::AdsvertMachine;

class AdsvertMachineTest : public finbite_test::ServicesFixture {};

TEST_F(AdsvertMachineTest, StartUpRunsTheWholeChainOnceWithTheSettingsIdentifiers) {
    // Start-up adds one to the stored count, so 4 here must read as 5 below.
    engine::Prefs::SetInt("Key_Open_Game_Count", 4);
    // Set away from 60 so that the check below proves start-up changes it.
    engine::Application::SetTargetFrameRate(30);
    AdsvertMachine& facade = StartFacade();

    EXPECT_EQ(facade.gameObject().name, "AdsvertMachine");
    // Being in the kept scene is what lets the facade, and UIGlobal below, outlive a scene change.
    EXPECT_EQ(facade.gameObject().scene(), &_rt->world.keptScene());
    EXPECT_EQ(game::CommonDefine::PlayCount(), 5);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    GameObject* global = GameObject::Find("UIGlobal");
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(global->activeSelf());
    EXPECT_EQ(global->scene(), &_rt->world.keptScene());
    EXPECT_NE(GameObject::Find("UIGlobal/Shop"), nullptr);

    EXPECT_EQ(consent.updates(), 1);
    EXPECT_FALSE(consent.lastUnderAge());
    const auto attribution = engine::Trace::Peek(engine::Attribution::kTraceChannel);
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["appToken"], "token-7");
    EXPECT_EQ(attribution[0]["environment"], "sandbox");
    EXPECT_EQ(analytics.checks(), 1);
    EXPECT_TRUE(facade.isAnalyticsInitialized);
    EXPECT_EQ(config.fetches(), 1);
    EXPECT_EQ(config.lastCacheAge(), 0.0);
    ASSERT_NE(Adapter(), nullptr);
    EXPECT_EQ(ads.initializations(), 1);
    EXPECT_TRUE(ads.raiseOnMainThread());
    // No video is loaded in advance.
    EXPECT_TRUE(ads.loads().empty());

    // The chain runs once per launch.
    facade.PowerOn();
    // A second chain would show within these frames as another consent update or a second adapter.
    _rt->StepFrames(3);
    EXPECT_EQ(consent.updates(), 1);
    EXPECT_EQ(_rt->world.FindObjectsOfType<game::AdNetworkAdapter>().size(), 1u);
}

TEST_F(AdsvertMachineTest, EventsLoggedBeforeAnalyticsIsReadyAreDroppedSilently) {
    // Leaves the dependency check unanswered, so the facade stays in the state before analytics is
    // ready.
    analytics.holdCheck = true;
    AdsvertMachine& facade = StartFacade();
    // Throws away the start-up log, so the empty log below speaks for the two LogEvent calls
    // alone.
    engine::Debug::TakeLines();
    facade.LogEvent("Title", "Normal_Touched", 1);
    facade.LogEvent("Shop_Show");
    EXPECT_FALSE(facade.isAnalyticsInitialized);
    EXPECT_TRUE(engine::Debug::TakeLines().empty());

    analytics.ReleaseCheck();
    // The answer is taken on the main thread, in the next frame.
    EXPECT_FALSE(facade.isAnalyticsInitialized);
    _rt->StepFrames(1);
    ASSERT_TRUE(facade.isAnalyticsInitialized);
    // Three shapes of event: with a parameter it is written as name/parameter=value, without one
    // as the bare name, and an empty parameter name counts as none, so its value 1 is not written
    // either. The list holds nothing from before the check, so early events are dropped and not
    // queued.
    facade.LogEvent("Options", "Resume", 1);
    facade.LogEvent("Quit_Touched");
    facade.LogEvent("GameClear_NextStage", "", 1);
    EXPECT_EQ(Written(), (std::vector<std::string>{"Options/Resume=1", "Quit_Touched", "GameClear_NextStage"}));
}

TEST_F(AdsvertMachineTest, AnalyticsThatIsUnavailableLogsAnErrorAndNoEventForTheRun) {
    analytics.status = engine::AnalyticsDependency::UnavailableInvalid;
    AdsvertMachine& facade = StartFacade();
    EXPECT_TRUE(Logged("UnavailableInvalid"));
    facade.LogEvent("Shop_Show");
    EXPECT_TRUE(Written().empty());
    // The fetch comes after analytics in the chain, so a failed check means it is not even
    // started.
    EXPECT_EQ(config.fetches(), 0);
    // The ad adapter does not depend on analytics.
    EXPECT_NE(Adapter(), nullptr);
}

TEST_F(AdsvertMachineTest, RemoteValuesAreReadOnlyAfterASuccessfulFetchAndShortIntervalsBecomeSixty) {
    // One fetch: its outcome, the three remote values that vary, and what the facade must hold
    // afterwards.
    struct Case {
        FetchStatus outcome;
        std::int64_t titleInterval, endingInterval, rewardType;
        int wantTitle, wantEnding;
        AdsType wantReward;
    };
    // An interval under 10 becomes 60, while 10 itself is kept: 5, 9, 0 and -4 all give 60. After
    // any outcome but Success the intervals must be 45, which is neither the fetched 100 nor the
    // 777 planted below. A reward type of 9 matches no network, so House remains.
    const Case cases[] = {
        {FetchStatus::Success, 5, 9, 3, 60, 60, AdsType::Mediation},
        {FetchStatus::Success, 10, 120, 2, 10, 120, AdsType::House},
        {FetchStatus::Success, -4, 0, 9, 60, 60, AdsType::House},  // no such network: the default stays
        {FetchStatus::Failure, 100, 100, 1, 45, 45, AdsType::House},
        {FetchStatus::Throttled, 100, 100, 1, 45, 45, AdsType::House},
        {FetchStatus::Pending, 100, 100, 1, 45, 45, AdsType::House},
    };
    // The same facade serves all cases, so each starts with what the last one left. That is how
    // the first failure proves that values set by a success are put back to their defaults.
    AdsvertMachine& facade = StartFacade();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.outcome)) + " " + std::to_string(c.titleInterval));
        // Values left from an earlier fetch must not survive one that failed.
        facade.TimeCallAdsTitle = 777;
        // Must be 0 afterwards whatever the outcome, so it starts at something else.
        facade.TimeEnterTitle = 3;
        config.outcome = c.outcome;
        // The fixed types are numbers that differ from the House default once read: 1 is Exchange,
        // 3 is Mediation and 4 is CrossPromo.
        config.fetched = {{"title_ads_type", 1},      {"time_appear_title", c.titleInterval},
                          {"ending_ads_type", 4},     {"time_appear_ending", c.endingInterval},
                          {"reward_ads_type", c.rewardType}, {"banner_ads_type", 3}};
        facade.FetchRemoteConfig();
        _rt->StepFrames(1);
        EXPECT_EQ(facade.TimeCallAdsTitle, c.wantTitle);
        EXPECT_EQ(facade.TimeCallAdsEnding, c.wantEnding);
        EXPECT_EQ(facade.RewardAdsType, c.wantReward);
        EXPECT_EQ(facade.TimeEnterTitle, 0);
        // Only a successful fetch may change the network types; otherwise all of them must be back
        // at House.
        const bool success = c.outcome == FetchStatus::Success;
        EXPECT_EQ(facade.TitleAdsType, success ? AdsType::Exchange : AdsType::House);
        EXPECT_EQ(facade.EndingAdsType, success ? AdsType::CrossPromo : AdsType::House);
        EXPECT_EQ(facade.BannerAdsType, success ? AdsType::Mediation : AdsType::House);
    }
}

TEST_F(AdsvertMachineTest, TheConsentStepGoesOnWhateverItsOutcomeUnlessAdsMayNotBeRequested) {
    // How the consent service behaves, whether the chain is expected to go on, and the log text to
    // look for, or null when none is checked.
    struct Case {
        const char* name;
        bool updateFails, formFails, canRequestAds;
        bool chainGoesOn;
        const char* logged;
    };
    // Only a refusal without an error stops the chain. In "form failed" ads may not be requested
    // either, yet the chain goes on because the step ended in an error.
    const Case cases[] = {
        {"gathered", false, false, true, true, "Consent: Gathered"},
        {"update failed", true, false, true, true, "Consent: UpdateFailed"},
        {"form failed", false, true, false, true, "Consent: GatheringFailed"},
        {"ads refused", false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the fixture by hand, so each case gets a fresh launch. The calls stay paired
        // with the framework's own SetUp before the body and TearDown after it.
        TearDown();
        SetUp();
        // Stands in for the fixture's consent service during this case. It has to be filled in
        // before StartFacade, which runs the consent step.
        engine::RecordingConsent asked;
        if (c.updateFails) asked.updateError = engine::ConsentError{2, "offline"};
        if (c.formFails) asked.formError = engine::ConsentError{5, "no form"};
        asked.canRequestAds = c.canRequestAds;
        AdsvertMachine& facade = StartFacade();
        EXPECT_EQ(facade.isAnalyticsInitialized, c.chainGoesOn);
        EXPECT_EQ(Adapter() != nullptr, c.chainGoesOn);
        // A failed update ends the step before the form is asked for; in the other cases the form
        // is asked for once, even when it then fails.
        EXPECT_EQ(asked.forms(), c.updateFails ? 0 : 1);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
        // The consent component switches itself off once it has reported.
        auto* manager = facade.gameObject().GetComponent<game::ConsentManager>();
        ASSERT_NE(manager, nullptr);
        // When ads are refused the component has nothing to report, so it stays switched on.
        EXPECT_EQ(manager->enabled(), !c.chainGoesOn);
    }
}

TEST_F(AdsvertMachineTest, ADeclinedConsentKeepsPlayEventsOutOfTheAnalyticsService) {
    // Consent to analytics is separate from the permission to request ads, so the chain still runs
    // and the facade accepts the event.
    consent.analyticsAllowed = false;
    AdsvertMachine& facade = StartFacade();
    facade.LogEvent("Shop_Show");
    EXPECT_TRUE(Written().empty());
    // The event is still traced locally, marked as not collected, though the service receives
    // nothing.
    const auto traced = engine::Trace::Take(engine::Trace::kEvents);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0]["collected"], false);
}

TEST_F(AdsvertMachineTest, ARequestBeforeTheAdapterExistsAnswersFalseAndCallsNothing) {
    // Holds the consent form open, so the chain waits there and no adapter is made.
    consent.holdForm = true;
    AdsvertMachine& facade = StartFacade();
    ASSERT_EQ(Adapter(), nullptr);
    // Counts the request's own callback and the static event apart, since neither may fire.
    int calls = 0, raised = 0;
    AdsvertMachine::OnRewardvideoCallback.Add([&](bool) { ++raised; });
    EXPECT_FALSE(facade.ShowRewardVideoAds([&](bool) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(raised, 0);
    // The callback must not be kept either, or a later result would reach a request that was
    // already answered with false.
    EXPECT_FALSE(facade.HasRewardCallback());
}

TEST_F(AdsvertMachineTest, ARequestWithNoVideoReadyCallsBackFalseBeforeReturningAndStartsALoad) {
    AdsvertMachine& facade = StartFacade();
    // One shared list records the callbacks and the return, which proves the callbacks run inside
    // the call and not in a later frame.
    std::vector<std::string> order;
    AdsvertMachine::OnRewardvideoCallback.Add([&](bool v) { order.push_back(std::string("event ") + (v ? "T" : "F")); });
    const bool started = facade.ShowRewardVideoAds([&](bool v) { order.push_back(std::string("caller ") + (v ? "T" : "F")); });
    order.push_back("returned");
    EXPECT_FALSE(started);
    EXPECT_EQ(order, (std::vector<std::string>{"caller F", "event F", "returned"}));
    // The refused request still asks for a video, using the rewarded unit identifier from the
    // settings.
    EXPECT_EQ(ads.loads(), std::vector<std::string>{"unit-rewarded-7"});
    EXPECT_EQ(Written(), std::vector<std::string>{"Ads_Rewarded_House_Show_Fail"});
}

TEST_F(AdsvertMachineTest, OnlyTheLatestRequestHearsTheResultAndALateResultReachesNoEarlierOne) {
    AdsvertMachine& facade = StartFacade();
    // Only gets a video loaded; its failed show is the first entry in the event list at the end.
    facade.ShowRewardVideoAds({});
    ads.CompleteLoad();
    _rt->StepFrames(1);
    ASSERT_TRUE(facade.IsRewardVideoAvaiable());

    std::vector<std::string> heard;
    // Shown: the first request's callback waits for the result...
    ASSERT_TRUE(facade.ShowRewardVideoAds([&](bool v) { heard.push_back(std::string("first ") + (v ? "T" : "F")); }));
    // ...and a second request replaces it (no video is ready now, so it hears false at once).
    EXPECT_FALSE(facade.ShowRewardVideoAds([&](bool v) { heard.push_back(std::string("second ") + (v ? "T" : "F")); }));
    EXPECT_EQ(heard, std::vector<std::string>{"second F"});

    // The first request's video closes, but its callback was replaced and the second one's is
    // already used, so nobody is left to hear the result.
    ads.Close();
    _rt->StepFrames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"second F"});
    // Even a result passed straight to the facade must not bring back a used or replaced callback.
    facade.RewardComplete(true);
    EXPECT_EQ(heard, std::vector<std::string>{"second F"});
    // One entry for each request: the one that started the load, the one that was shown, and the
    // one that found no video. The late results add none.
    EXPECT_EQ(Written(), (std::vector<std::string>{"Ads_Rewarded_House_Show_Fail", "Ads_Rewarded_House_Show_Sucess",
                                                   "Ads_Rewarded_House_Show_Fail"}));
}

TEST_F(AdsvertMachineTest, AResultGoesToTheCallerThenTheEventThenTheFirstListenerOfTheScene) {
    AdsvertMachine& facade = StartFacade();
    facade.ShowRewardVideoAds({});
    ads.CompleteLoad();
    _rt->StepFrames(1);

    // All three receivers write to one list, so the check covers their order as well as the value.
    std::vector<std::string> order;
    GameObject* button = GameObject::Create("StunButton");
    auto* listener = button->AddComponent<game::RewardVideoListener>();
    listener->SetTypeReward(game::RewardType::ItemStun);
    listener->RewardVideoCallBack.Add([&](bool v) { order.push_back(std::string("listener ") + (v ? "T" : "F")); });
    AdsvertMachine::OnRewardvideoCallback.Add([&](bool v) { order.push_back(std::string("event ") + (v ? "T" : "F")); });
    ASSERT_TRUE(facade.ShowRewardVideoAds([&](bool v) { order.push_back(std::string("caller ") + (v ? "T" : "F")); }));
    ads.Close();
    // Closing only hands the result over; nobody hears it until the next frame.
    EXPECT_TRUE(order.empty());
    _rt->StepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"caller T", "event T", "listener T"}));
    // The callback is let go once it has been called, so a second result cannot reach it.
    EXPECT_FALSE(facade.HasRewardCallback());
}

TEST_F(AdsvertMachineTest, BreakPointsLetTheWaitingScreenGoOnAtOnce) {
    AdsvertMachine& facade = StartFacade();
    int continued = 0;
    // Declared before the handler so that the handler can capture it by reference; Add fills it in
    // before the event can be raised.
    engine::Event<>::Id id = 0;
    id = AdsvertMachine::CloseInterAds.Add([&] {
        ++continued;
        AdsvertMachine::CloseInterAds.Remove(id);
    });
    // No frame is stepped here: the event is raised inside the call, so a screen waiting on it
    // goes on even though no ad was shown.
    EXPECT_FALSE(facade.ShowEndingAds());
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(facade.ShowTitleAds());
    // The handler took itself off during the first call, so the second cannot make the screen go
    // on twice.
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(AdsvertMachine::CloseInterAds.Count(), 0u);
}

TEST_F(AdsvertMachineTest, TheBackQueueAddressesTheLastPanelAndKeepsOrderWhenOneLeavesTheMiddle) {
    AdsvertMachine& facade = StartFacade();
    GameObject* options = GameObject::Create("Options");
    GameObject* shop = GameObject::Create("Shop");
    GameObject* rate = GameObject::Create("Rate");
    // With an empty queue no panel is the last one, and null does not count as a match.
    EXPECT_FALSE(facade.IsLastObjInQueue(options));
    EXPECT_FALSE(facade.IsLastObjInQueue(nullptr));

    facade.AddToBackQueue(options);
    facade.AddToBackQueue(shop);
    facade.AddToBackQueue(shop);  // already in: not twice
    EXPECT_TRUE(facade.IsLastObjInQueue(shop));
    EXPECT_FALSE(facade.IsLastObjInQueue(options));
    // Removing the last panel hands the back button to the one added before it.
    facade.RemoveFromBackQueue(shop);
    EXPECT_TRUE(facade.IsLastObjInQueue(options));

    facade.AddToBackQueue(shop);
    facade.AddToBackQueue(rate);
    facade.RemoveFromBackQueue(shop);  // from the middle
    // Options, Shop and Rate minus the middle one must leave Options, then Rate, with no gap.
    ASSERT_EQ(facade.BackBtnQueue.size(), 2u);
    EXPECT_EQ(facade.BackBtnQueue[0].get(), options);
    EXPECT_EQ(facade.BackBtnQueue[1].get(), rate);
    EXPECT_TRUE(facade.IsLastObjInQueue(rate));
}

TEST_F(AdsvertMachineTest, TheInterfaceLanguageFollowsTheSystemLanguage) {
    struct Case {
        const char* system;
        const char* language;
    };
    // Three system languages have a translation of their own; all the others here, "Unknown"
    // included, fall back to Eng.
    const Case cases[] = {{"Indonesian", "Indo"}, {"Thai", "Thai"},         {"Vietnamese", "Viet"},
                          {"French", "Eng"},      {"English", "Eng"},       {"Unknown", "Eng"}};
    for (const Case& c : cases) EXPECT_EQ(AdsvertMachine::LanguageFor(c.system), c.language) << c.system;

    // The column headings are the same names LanguageFor returns, so "Thai" picks the fourth field
    // of the Play row.
    _assets.Write("Resources/Localization.txt", "KEY,Eng,Indo,Thai,Viet\nPlay,Play,Main,เล่น,Chơi\n");
    // Forgets any table read earlier, so the file just written is the one used.
    engine::Localization::Reset();
    engine::FixedSystemLanguage thai("Thai");
    // Must come before StartFacade, because start-up is when the language is chosen.
    engine::SystemLanguage::SetCurrent(&thai);
    StartFacade();
    EXPECT_EQ(engine::Localization::language(), "Thai");
    EXPECT_EQ(engine::Localization::Get("Play"), "เล่น");
}

TEST_F(AdsvertMachineTest, TheGameModeIsAppWideState) {
    AdsvertMachine& facade = StartFacade();
    EXPECT_EQ(facade.CurrentGameMode(), game::GameMode::Normal);
    facade.SetCurrentGameMode(game::GameMode::TimeAttack);
    // Find returns the one facade there is, so a mode set through any reference is seen by code
    // that looks the facade up for itself.
    EXPECT_EQ(AdsvertMachine::Find(), &facade);
    EXPECT_EQ(AdsvertMachine::Find()->CurrentGameMode(), game::GameMode::TimeAttack);
}

}  // namespace

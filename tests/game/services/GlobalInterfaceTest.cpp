// The global interface object as the game ships it (assets/Resources/UIGlobal.json) with the desktop's own
// services behind it: the house video, the consent question, the rating panel and the leaderboard.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Trace.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/HouseAdService.h"
#include "engine/platform/Leaderboard.h"
#include "engine/platform/RecordingServices.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/StoredConsent.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "game/services/AdsvertMachine.h"
#include "game/services/ConsentPanel.h"
#include "game/services/HouseVideoPanel.h"
#include "game/services/LeaderboardScreen.h"
#include "game/services/RatingPanel.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/ui/menus/BackButtonHandle.h"
#include "tests/engine/store/TempFolder.h"

namespace {

using engine::GameObject;
using game::AdsvertMachine;

// Runs the shipped interface object in a real runtime with a database in a temporary folder, and
// drives it as a player would, by touches, key presses and stepped frames. SetUp clears the
// process-wide state and builds the runtime; each test then calls Start, which puts a house video
// service behind the facade, and looks up the panels in the current world. Results are read from
// the panels, from the saved preferences and from callbacks. Some callbacks need a few more frames
// to arrive, so tests step the runtime before checking them.
class GlobalInterfaceTest : public ::testing::Test {
protected:
    // The singletons, static events, clock and language outlive a test, so they are cleared here
    // as well as in TearDown: a test starts clean whatever ran before it in the same process. The
    // database and the resource roots are in place before the runtime is built.
    void SetUp() override {
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::IStageFacade::ResetEvents();
        game::CommonDefine::ResetEvents();
        engine::MainThreadDispatcher::Clear();
        engine::Time::Reset();
        engine::Localization::Reset();
        ASSERT_TRUE(engine::Prefs::Open(_store.Path() / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _rt = std::make_unique<engine::Runtime>();
    }
    // The order matters: the house service was built on the runtime's world, so it goes before the
    // runtime. The database closes only after both are gone.
    void TearDown() override {
        _house.reset();
        _rt.reset();
        engine::MainThreadDispatcher::Clear();
        game::SingletonRegistry::ResetAll();
        game::IStageFacade::ResetEvents();
        game::CommonDefine::ResetEvents();
        engine::Resources::SetRoots({});
        engine::Localization::Reset();
        engine::Prefs::Close();
        engine::Time::Reset();
    }

    // The facade's start, with house videos that load in half a second and last two.
    AdsvertMachine& Start() {
        // Short times keep the tests quick. The waits below depend on them: 0.6 s covers the load
        // and just over 2 s covers a whole video.
        engine::HouseAdSettings settings;
        settings.loadDelaySeconds = 0.5;
        settings.videoSeconds = 2.0;
        _house = std::make_unique<engine::HouseAdService>(_rt->world, settings);
        AdsvertMachine* facade = AdsvertMachine::CreateSelf();
        // A few frames let the facade's start-up run, so a question it raises is already showing
        // when Start returns.
        _rt->StepFrames(3);
        return *facade;
    }
    // Sixty frames make a second. The added half rounds to the nearest frame: 1.05 s is about 63
    // frames, and plain truncation would give 62 if the float product fell just short.
    void Seconds(float s) { _rt->StepFrames(static_cast<int>(s * 60.f + 0.5f)); }
    template <class T>
    static T* Find() {
        return engine::World::Current().FindObjectOfType<T>();
    }

    // Declared first, so destroyed last, after TearDown has closed the database that lies in it.
    finbite_test::TempFolder _store;
    std::unique_ptr<engine::Runtime> _rt;
    std::unique_ptr<engine::HouseAdService> _house;
};

TEST_F(GlobalInterfaceTest, TheGlobalObjectIsKeptAndHasAPlaceForTheShop) {
    Start();
    GameObject* global = GameObject::Find("UIGlobal");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->scene(), &_rt->world.keptScene());
    // The shop's holder waits, hidden, for the shop.
    ASSERT_NE(global->transform().Find("Shop"), nullptr);
    EXPECT_FALSE(global->transform().Find("Shop")->gameObject().activeSelf());
    EXPECT_NE(Find<game::HouseVideoPanel>(), nullptr);
    EXPECT_NE(Find<game::LeaderboardScreen>(), nullptr);
    EXPECT_EQ(&engine::Leaderboard::Current(), static_cast<engine::Leaderboard*>(Find<game::LeaderboardScreen>()));
}

// The panels are light: a label without an outline must be dark to be read on them (the leaderboard's
// rows were once white on the pale frame).
TEST_F(GlobalInterfaceTest, PlainLabelsOnThePanelsAreDarkEnoughToRead) {
    Start();
    // Counts the labels really measured, so that the loop can't pass by finding none.
    int checked = 0;
    for (const char* panel : {"Leaderboard", "Rating", "Consent", "HouseVideo"}) {
        GameObject* root = GameObject::Find(std::string("UIGlobal/") + panel);
        ASSERT_NE(root, nullptr) << panel;
        // The true argument takes in labels on inactive objects, as a panel may be hidden while it
        // is measured.
        for (engine::UILabel* label : root->GetComponentsInChildren<engine::UILabel>(true)) {
            if (label->effectStyle == engine::UILabelEffect::Outline) continue;
            const engine::Color c = label->color;
            // Green weighs most and blue least, as the eye sees them. White gives 1.0 and fails;
            // pure red gives 0.2126 and passes; pure green gives 0.7152 and fails.
            const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
            EXPECT_LT(luminance, 0.4f) << panel << "/" << label->gameObject().name;
            ++checked;
        }
    }
    EXPECT_GE(checked, 3);
}

TEST_F(GlobalInterfaceTest, AHouseVideoCountsDownOnRealTimeAndOnlyItsEndLetsThePlayerClose) {
    AdsvertMachine& facade = Start();
    // Nothing has loaded yet, so the request is refused. After 0.6 s, past the 0.5 s load, a video
    // is available.
    EXPECT_FALSE(facade.ShowRewardVideoAds({}));
    Seconds(0.6f);
    ASSERT_TRUE(facade.IsRewardVideoAvaiable());

    std::vector<bool> results;
    engine::Time::SetTimeScale(0.f);  // an item's video pauses the game
    ASSERT_TRUE(facade.ShowRewardVideoAds([&](bool v) { results.push_back(v); }));
    auto* panel = Find<game::HouseVideoPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsShowing());
    auto* close = GameObject::Find("UIGlobal/HouseVideo/Panel/Close")->GetComponent<engine::UIButton>();
    auto* countdown = GameObject::Find("UIGlobal/HouseVideo/Panel/Countdown")->GetComponent<engine::UILabel>();
    EXPECT_FALSE(close->isEnabled());
    EXPECT_EQ(countdown->text, "Reward in 2 s");
    GameObject* fish = GameObject::Find("UIGlobal/HouseVideo/Panel/Sea/Fish_1");
    const float fishX = fish->transform().localPosition().x;

    // 1.05 s of the 2 s leaves 0.95 s, shown as 1. The extra 0.05 s keeps the check off the exact
    // second, and the moving fish shows that the animation runs at time scale 0 too.
    Seconds(1.05f);
    EXPECT_EQ(countdown->text, "Reward in 1 s");
    EXPECT_NE(fish->transform().localPosition().x, fishX);
    // Called directly, past the disabled button, so the panel itself has to refuse.
    panel->CloseTouched();  // too early
    EXPECT_TRUE(panel->IsShowing());

    Seconds(1.f);
    EXPECT_TRUE(close->isEnabled());
    EXPECT_EQ(countdown->text, engine::Localization::Get("VideoRewardReady"));
    // Reaching the end earns nothing yet: the result comes only after the close, within a few
    // frames. Comparing the whole list also catches a second call.
    EXPECT_TRUE(results.empty());
    panel->CloseTouched();
    EXPECT_FALSE(panel->IsShowing());
    _rt->StepFrames(3);
    EXPECT_EQ(results, std::vector<bool>{true});
}

// A video over a panel that the back key closes (the shop): the key reaches nothing under the video, and
// closes the video itself only once it has run to its end.
TEST_F(GlobalInterfaceTest, TheBackKeyReachesNothingUnderAHouseVideo) {
    engine::ScriptedInput input;
    // The press state is static and could carry over from an earlier test.
    game::BackButtonHandle::ResetPress();
    AdsvertMachine& facade = Start();
    GameObject* under = GameObject::Create("Under");
    auto* handle = under->AddComponent<game::BackButtonHandle>();
    // The handle's action hides its own object by method name, so whether "Under" is still active
    // tells whether a press got through.
    engine::EventDelegate hide;
    hide.target = under;
    hide.method = "SetActive";
    hide.arguments = nlohmann::json::array({false});
    handle->Event.push_back(hide);
    const auto back = [&] {
        input.KeyPress(engine::Key::Escape);
        _rt->StepFrames(1);
    };
    facade.ShowRewardVideoAds({});
    Seconds(0.6f);
    std::vector<bool> results;
    ASSERT_TRUE(facade.ShowRewardVideoAds([&](bool v) { results.push_back(v); }));
    auto* panel = Find<game::HouseVideoPanel>();
    back();
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_TRUE(under->activeSelf());
    // A second press checks that swallowing the first did not use up the video's hold on the key.
    back();
    EXPECT_TRUE(under->activeSelf());

    Seconds(2.f);
    // This press closes the finished video and must stop there. Only the later one, with the video
    // gone, reaches the object under it.
    back();
    EXPECT_FALSE(panel->IsShowing());
    EXPECT_TRUE(under->activeSelf());
    _rt->StepFrames(2);
    EXPECT_EQ(results, std::vector<bool>{true});
    back();
    EXPECT_FALSE(under->activeSelf());
}

TEST_F(GlobalInterfaceTest, ConsentIsAskedInItsPanelOnceAndTheChainWaitsForTheAnswer) {
    // Both services must exist before Start, because the question is already up when it returns.
    engine::StoredConsent consent;
    engine::RecordingAnalytics analytics;
    AdsvertMachine& facade = Start();
    auto* panel = Find<game::ConsentPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsAsking());
    EXPECT_TRUE(GameObject::Find("UIGlobal/Consent/Panel")->activeSelf());
    EXPECT_FALSE(facade.isAnalyticsInitialized);
    EXPECT_EQ(facade.Adapter(), nullptr);

    panel->AllowTouched();
    _rt->StepFrames(3);
    EXPECT_FALSE(panel->IsAsking());
    EXPECT_TRUE(facade.isAnalyticsInitialized);
    EXPECT_NE(facade.Adapter(), nullptr);
    facade.LogEvent("Shop_Show");
    // Exactly one entry: the start-up chain wrote none of its own before this event.
    ASSERT_EQ(analytics.written().size(), 1u);
    // The default of -1 tells a missing answer from a refusal, which is saved as 0.
    EXPECT_EQ(engine::Prefs::GetInt(std::string(engine::StoredConsent::kKey), -1), 1);
}

TEST_F(GlobalInterfaceTest, TheLeaderboardKeepsEachStagesBestByModeAndListsTheShownBoard) {
    AdsvertMachine& facade = Start();
    auto* screen = Find<game::LeaderboardScreen>();
    ASSERT_NE(screen, nullptr);

    // A stage that ends reports its score under the mode being played.
    game::CommonDefine::SetCurrentStage(3);
    auto* stage = GameObject::Create("Stage")->AddComponent<game::GameManager>();
    _rt->StepFrames(1);
    stage->AddScore(1250);
    stage->GameOver();
    EXPECT_EQ(screen->Best("Normal", 3), 1250);
    facade.SetCurrentGameMode(game::GameMode::TimeAttack);
    // Reviving keeps the score, so 1250 - 1000 = 250 is reported at the second end, now under the
    // other mode. The Normal best must stay as it was.
    stage->RevivePlayer();
    stage->AddScore(-1000);
    stage->GameOver();
    EXPECT_EQ(screen->Best("TimeAttack", 3), 250);
    EXPECT_EQ(screen->Best("Normal", 3), 1250);
    // A lower score is not a best.
    EXPECT_FALSE(engine::Leaderboard::Current().ReportScore("Normal", 3, 900));
    EXPECT_EQ(screen->Best("Normal", 3), 1250);

    // The mode is still TimeAttack from the second game over, so it is set back before the screen
    // opens.
    facade.SetCurrentGameMode(game::GameMode::Normal);
    screen->ShowLeaderboard();
    EXPECT_TRUE(screen->IsShowing());
    EXPECT_EQ(screen->ShownBoard(), "Normal");
    _rt->StepFrames(1);
    auto* row3 = GameObject::Find("UIGlobal/Leaderboard/Panel/Rows/Stage_3")->GetComponent<engine::UILabel>();
    auto* row4 = GameObject::Find("UIGlobal/Leaderboard/Panel/Rows/Stage_4")->GetComponent<engine::UILabel>();
    EXPECT_EQ(row3->text, "Stage 3   1,250");
    EXPECT_EQ(row4->text, "Stage 4   -");
    // No frame is stepped here: switching rewrites the same row labels at once, so the pointers
    // found above stay good.
    screen->SwitchModeTouched();
    EXPECT_EQ(screen->ShownBoard(), "TimeAttack");
    EXPECT_EQ(row3->text, "Stage 3   250");
    screen->CloseTouched();
    EXPECT_FALSE(screen->IsShowing());
}

TEST_F(GlobalInterfaceTest, TheRatingPanelKeepsTheRatingAndSendsHappyPlayersToTheStorePage) {
    Start();
    engine::RecordingUrlOpener urls;
    struct Case {
        int stars;
        bool store;
    };
    // The order of the cases matters, since the opener's list is shared and grows: two stars leave
    // it empty, then five add one. Swapped, the two-star case would still see the earlier page.
    for (const Case c : {Case{2, false}, Case{5, true}}) {
        SCOPED_TRACE(c.stars);
        bool requested = false, done = false;
        // The request answers before it returns, and launching from inside its callback opens the
        // panel. The flow's own end waits for the rating, so done stays false until RateTouched.
        engine::InAppReview::Current().RequestReviewFlow([&](std::optional<engine::ReviewInfo> info, std::optional<std::string>) {
            requested = info.has_value();
            if (info) engine::InAppReview::Current().LaunchReviewFlow(*info, [&] { done = true; });
        });
        ASSERT_TRUE(requested);
        auto* panel = Find<game::RatingPanel>();
        ASSERT_TRUE(panel->IsShowing());
        EXPECT_FALSE(done);
        panel->RateTouched(c.stars);
        EXPECT_TRUE(done);
        EXPECT_FALSE(panel->IsShowing());
        EXPECT_EQ(engine::Prefs::GetInt("Review_Rating"), c.stars);
        EXPECT_EQ(urls.launched().size(), c.store ? 1u : 0u);
    }
}

}  // namespace

// The back key's queue of panels, the quit button and the plain rate prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Leaderboard.h"
#include "engine/scene/Resources.h"
#include "game/state/CommonDefine.h"
#include "game/ui/menus/BackButtonHandle.h"
#include "game/ui/menus/ButtonQuit.h"
#include "game/ui/menus/RateUs.h"
#include "game/ui/menus/RateUsController.h"
#include "tests/game/ui/EndPanelFixture.h"

using finbite_test::FakeFacade;
using game::CommonDefine;

namespace {

// A panel that the back key closes: its handler hides it.
std::string Panel(const std::string& name, bool active) {
    // The target "." is the panel itself, so the event that closes it also switches off its
    // handler.
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "BackButtonHandle", "Event": [{"target": ".", "method": "SetActive", "arguments": [false]}]}]})";
}

// Drives the handlers with scripted key presses and reads the facade's backQueue, where the
// handler that came on last stands at the back and is served first.
class BackKeyTest : public finbite_test::EndPanelFixture {
protected:
    void SetUp() override {
        EndPanelFixture::SetUp();
        // ResetPress is static, so what it resets outlives a fixture; without the call a press in
        // one test could count in the next.
        game::BackButtonHandle::ResetPress();
    }
    // One press and one frame: every active handler gets its look at the same press within that
    // frame.
    void Back() {
        _input.KeyPress(engine::Key::Escape);
        _rt->StepFrames(1);
    }
    engine::ScriptedInput _input;
};

TEST_F(BackKeyTest, EachPressClosesTheNewestPanelFirstWhateverTheirOrderInTheScene) {
    FakeFacade& facade = WithFacade();
    // "Newer" comes first in the scene, so its handler looks at the key before the older one's does.
    Load(5, Panel("Newer", false) + "," + Panel("Older", true));
    // Older came on with the scene and Newer only now, so the queue is Older, Newer, the reverse
    // of their order in the scene.
    At("Newer").SetActive(true);
    ASSERT_EQ(facade.backQueue.size(), 2u);
    Back();
    EXPECT_FALSE(At("Newer").activeSelf());
    // Older's handler runs later in the same frame, when it is already the newest one left. It
    // must not take the press that Newer has used.
    EXPECT_TRUE(At("Older").activeSelf()) << "one press, one panel";
    Back();
    EXPECT_FALSE(At("Older").activeSelf());
    EXPECT_TRUE(facade.backQueue.empty());
    // Nothing is left to close, and another press changes nothing.
    Back();
    EXPECT_TRUE(facade.backQueue.empty());
}

TEST_F(BackKeyTest, AHandlerSwitchedOffLeavesTheMiddleOfTheQueueAndTheOthersKeepTheirOrder) {
    FakeFacade& facade = WithFacade();
    Load(5, Panel("A", true) + "," + Panel("B", true) + "," + Panel("C", true));
    // B is neither the oldest nor the newest, so removal has to work by identity and not by
    // popping an end: A, B, C becomes A, C.
    At("B").SetActive(false);
    ASSERT_EQ(facade.backQueue.size(), 2u);
    EXPECT_EQ(facade.backQueue[0].get(), &At("A"));
    EXPECT_EQ(facade.backQueue[1].get(), &At("C"));
    Back();
    EXPECT_FALSE(At("C").activeSelf());
    EXPECT_TRUE(At("A").activeSelf());
}

TEST_F(BackKeyTest, AHandlerThatActedStaysOutUntilItRearmsItself) {
    FakeFacade& facade = WithFacade();
    // This one's event keeps the panel up, so only the queue tells whether it still listens.
    Load(5, R"({"name": "Sticky", "components": [{"type": "BackButtonHandle"}]})");
    Back();
    // The object is still active, so it is acting on the key, not being switched off, that took
    // the handler out.
    EXPECT_TRUE(facade.backQueue.empty());
    auto* handle = At("Sticky").GetComponent<game::BackButtonHandle>();
    // The second call finds the handler already queued and must not add it again; a duplicate
    // would use up an extra press.
    handle->ActiveCallback();
    handle->ActiveCallback();
    EXPECT_EQ(facade.backQueue.size(), 1u) << "in the queue once";
}

TEST_F(BackKeyTest, TheQuitButtonSendsTheAppToTheBackground) {
    Load(5, R"({"name": "Quit", "components": [{"type": "UISprite", "raycastTarget": true, "width": 100, "height": 100},
        {"type": "ButtonQuit"}]})");
    // Take empties the channel, so the count below holds only what this tap asked for.
    engine::Trace::Take(engine::AppLifecycle::kTraceChannel);
    // A tap on the button, at the middle of the screen.
    _input.Click(667.f, 375.f);
    _rt->StepFrames(2);
    const auto requests = engine::Trace::Take(engine::AppLifecycle::kTraceChannel);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("action"), "background");
}

// ---- the plain prompt ----

using RateUsTest = finbite_test::EndPanelFixture;

// Goes through three prompts: cancelled on stage 3, rated on stage 6, and already rated on stage
// 9. The answer has to outlive Restart for the third to hide itself.
TEST_F(RateUsTest, RatingStopsThePromptForGoodAndCancellingOnlyClosesIt) {
    const std::string prompt = R"({"name": "Prompt", "components": [{"type": "RateUs"}]})";
    FakeFacade* facade = &WithFacade();
    Load(3, prompt);
    EXPECT_TRUE(At("Prompt").activeSelf());
    At("Prompt").GetComponent<game::RateUs>()->CancelTouched();
    EXPECT_FALSE(At("Prompt").activeSelf());
    EXPECT_TRUE(CommonDefine::ShouldRecommendRate());
    // The whole list is compared, so showing and cancelling are each reported once and in that
    // order.
    EXPECT_EQ(facade->events, (std::vector<std::string>{"InGame/EnterLevel=1", "Rate_Us_Show", "Rate_Us_Rate_Cancel"}));

    Restart();
    facade = &WithFacade();
    Load(6, prompt);
    // Drops the sounds made while loading, so that the exact comparison below sees only the
    // button's.
    Sounds();
    At("Prompt").GetComponent<game::RateUs>()->RateTouched();
    EXPECT_FALSE(At("Prompt").activeSelf());
    EXPECT_FALSE(CommonDefine::ShouldRecommendRate());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SE_Button"}));

    // Rated: a prompt that starts after that hides itself, and still says it was shown.
    Restart();
    // The facade is fetched anew after each Restart, so the events read belong to the run being
    // checked.
    facade = &WithFacade();
    Load(9, prompt);
    EXPECT_FALSE(At("Prompt").activeSelf());
    EXPECT_EQ(facade->events.back(), "Rate_Us_Show");
}

}  // namespace

// ---- the prompt with the review hand-over, as the game ships it ----

namespace {

// A review service that starts its flow, or refuses to.
class FakeReview : public engine::InAppReview {
public:
    bool fails = false;
    int launches = 0;

protected:
    // Answers within the call, with either a review or an error and never both, so the tests need
    // no frames between rating and its result.
    void Request(RequestCallback onDone) override {
        if (fails)
            onDone(std::nullopt, std::string("no review service"));
        else
            onDone(engine::ReviewInfo{"token"}, std::nullopt);
    }
    // Reports the end of the flow at once; the count tells whether the hand-over got this far.
    void Launch(const engine::ReviewInfo&, std::function<void()> onDone) override {
        ++launches;
        onDone();
    }
};

// Runs the shipped prompt and clear panel, with a fake in place of the platform's review service.
class RateUsControllerTest : public finbite_test::EndPanelFixture {
protected:
    void SetUp() override {
        EndPanelFixture::SetUp();
        // The game's own prompt and panels, behind the test's folder.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        // The default roots are read back and set again with the test's folder in front. The list
        // has to be built before SetRoots replaces it.
        std::vector<std::filesystem::path> roots{_folder.Path()};
        for (const auto& r : engine::Resources::roots()) roots.push_back(r);
        engine::Resources::SetRoots(roots);
        engine::InAppReview::SetCurrent(&_review);
        game::BackButtonHandle::ResetPress();
    }
    void TearDown() override {
        // The service is registered as a plain pointer to a member of this fixture, so it is taken
        // back before the fixture is destroyed.
        engine::InAppReview::SetCurrent(nullptr);
        EndPanelFixture::TearDown();
    }
    // Clears `stage` with the game's clear panel and runs until its tally is over.
    engine::GameObject* ClearedWithPrompt(int stage) {
        // Each call is a new run of the game with what the player saved kept, which is how a
        // rating on one stage can silence the prompt on a later one.
        Restart();
        WithFacade();
        // The panel is loaded inactive and switched on afterwards, so its sequence begins at the
        // moment the stage counts as cleared.
        Load(stage, R"({"prefab": "Prefaps/UI/GameClearCanvas", "active": false})");
        At("GameClearCanvas").SetActive(true);
        Run(8.f);
        // Null when the panel brought up no prompt; the tests use that as the answer for stages 4
        // and 9.
        return UnderUI("RateUs");
    }
    game::RateUsController& Controller(engine::GameObject& prompt) const {
        return *prompt.GetComponent<game::RateUsController>();
    }
    FakeReview _review;
    engine::ScriptedInput _input;
};

// Stage 3 prompts and is cancelled, 4 is not a multiple of three, 6 prompts again and is rated,
// and 9 would be due but stays silent.
TEST_F(RateUsControllerTest, ThePromptComesAfterEveryThirdStageUntilThePlayerRates) {
    engine::GameObject* prompt = ClearedWithPrompt(3);
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(prompt->activeSelf());
    Controller(*prompt).CancelTouched();
    EXPECT_FALSE(prompt->activeSelf());
    EXPECT_EQ(ClearedWithPrompt(4), nullptr);
    prompt = ClearedWithPrompt(6);
    ASSERT_NE(prompt, nullptr);
    Controller(*prompt).RateTouched();
    EXPECT_FALSE(prompt->activeSelf());
    EXPECT_FALSE(CommonDefine::ShouldRecommendRate());
    EXPECT_EQ(_review.launches, 1);
    EXPECT_EQ(ClearedWithPrompt(9), nullptr);
}

TEST_F(RateUsControllerTest, TheCancelButtonWaitsThreeSecondsWhileTheRateButtonPopsIn) {
    FakeFacade& facade = WithFacade();
    Load(5, R"({"prefab": "Prefaps/UI/RateUs"})");
    engine::GameObject& rate = At("RateUs/Panel/BtnRate");
    EXPECT_TRUE(rate.activeSelf());
    EXPECT_FALSE(At("RateUs/Panel/BtnCancel").activeSelf());
    EXPECT_LT(rate.transform().localScale().x, 0.95f) << "it pops in from four fifths of its size";
    Run(0.3f);
    EXPECT_NEAR(rate.transform().localScale().x, 1.f, 0.01f);
    // 0.3 s and 2.5 s make 2.8 s, just short of the three seconds the cancel button waits.
    Run(2.5f);
    EXPECT_FALSE(At("RateUs/Panel/BtnCancel").activeSelf());
    // Between its rests the rate button pulses.
    float largest = 0.f;
    // Ninety frames are 1.5 s, which takes the clock past three seconds. The largest scale is kept
    // because a single frame could fall in a rest between pulses.
    for (int i = 0; i < 90; ++i) {
        _rt->StepFrames(1);
        largest = std::max(largest, rate.transform().localScale().x);
    }
    EXPECT_GT(largest, 1.05f);
    EXPECT_TRUE(At("RateUs/Panel/BtnCancel").activeSelf());
    EXPECT_EQ(std::count(facade.events.begin(), facade.events.end(), "Rate_Us_Show"), 1);
}

TEST_F(RateUsControllerTest, WithoutAReviewServiceRatingOpensTheStorePage) {
    _review.fails = true;
    WithFacade();
    Load(5, R"({"prefab": "Prefaps/UI/RateUs"})");
    // Empties the channel first, so the one address expected below can only come from this rating.
    engine::Trace::Take(engine::Trace::kUrls);
    Controller(At("RateUs")).RateTouched();
    const auto urls = engine::Trace::Take(engine::Trace::kUrls);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].at("url"), std::string(CommonDefine::Link_Store));
    EXPECT_EQ(_review.launches, 0);
    // The rating counts even though no review flow started, so the player is not asked again.
    EXPECT_FALSE(CommonDefine::ShouldRecommendRate());
}

TEST_F(RateUsControllerTest, TheBackKeyCancelsThePrompt) {
    FakeFacade& facade = WithFacade();
    Load(5, R"({"prefab": "Prefaps/UI/RateUs"})");
    _input.KeyPress(engine::Key::Escape);
    _rt->StepFrames(1);
    EXPECT_FALSE(At("RateUs").activeSelf());
    // The key has to take the same path as the cancel button: the prompt closes, the cancel is
    // reported and later prompts stay allowed.
    EXPECT_TRUE(CommonDefine::ShouldRecommendRate());
    EXPECT_EQ(facade.events.back(), "Rate_Us_Rate_Cancel");
}

}  // namespace

// The first start's question (may play be recorded?) over the game's own scenes, as a first start
// straight into a stage shows it: the stage waits, held still, until the player answers, by a button or
// by the back key, and the back key reaches the question before the stage's own panels.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/RecordingAdService.h"
#include "engine/platform/RecordingServices.h"
#include "engine/platform/StoredConsent.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "game/services/AdsvertMachine.h"
#include "game/services/ConsentPanel.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"
#include "game/ui/menus/TutorialManager.h"
#include "tests/engine/store/TempFolder.h"

namespace {

using engine::GameObject;

class ConsentOverStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::MainThreadDispatcher::Clear();
        ASSERT_TRUE(engine::Prefs::Open(_store.Path() / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _rt = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        _consent = std::make_unique<engine::StoredConsent>();
    }
    void TearDown() override {
        _input.ReleaseAll();
        engine::Input::Reset();
        _rt.reset();
        _consent.reset();
        engine::MainThreadDispatcher::Clear();
        engine::Resources::SetRoots({});
        engine::Localization::Reset();
        engine::Prefs::Close();
        engine::Debug::TakeLines();
    }

    // As `--stage N` starts a fresh profile: the facade before the first scene, then the stage.
    void StartStraightIntoStage(int stage) {
        game::CommonDefine::SetCurrentStage(stage);
        ASSERT_NE(game::AdsvertMachine::CreateSelf(), nullptr);
        ASSERT_TRUE(engine::SceneManager::LoadScene("GameScene"));
        Seconds(0.5f);
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(Panel()->IsAsking());
    }
    static game::ConsentPanel* Panel() { return engine::World::Current().FindObjectOfType<game::ConsentPanel>(); }
    static game::GameManager* Stage() { return engine::World::Current().FindObjectOfType<game::GameManager>(); }
    static game::TutorialManager* Tutorial() {
        for (game::TutorialManager* t : engine::World::Current().FindObjectsOfType<game::TutorialManager>(true)) return t;
        return nullptr;
    }
    static bool TutorialUp() { return Tutorial() && Tutorial()->gameObject().activeInHierarchy(); }
    void Seconds(float s) { _rt->StepFrames(static_cast<int>(s * 60.f + 0.5f)); }
    void Back() { _input.KeyPress(engine::Key::Escape); _rt->StepFrames(2); }

    finbite_test::TempFolder _store;
    std::unique_ptr<engine::Runtime> _rt;
    engine::ScriptedInput _input;
    engine::RecordingAdService _ads;
    engine::RecordingAnalytics _analytics;
    std::unique_ptr<engine::StoredConsent> _consent;
};

enum class Answer { Allow, Decline, BackKey };
struct AnswerCase {
    const char* name;
    Answer answer;
    int stored;  // the saved answer: 1 recorded, 0 not
};

class ConsentAnswers : public ConsentOverStageTest, public ::testing::WithParamInterface<AnswerCase> {
protected:
    void Give(Answer a) {
        switch (a) {
            case Answer::Allow: Panel()->AllowTouched(); break;
            case Answer::Decline: Panel()->DeclineTouched(); break;
            case Answer::BackKey: Back(); break;
        }
    }
};

// Stage 2 has no tutorial: nothing but the question stops it.
TEST_P(ConsentAnswers, TheStageWaitsStillUnderTheQuestionAndPlaysOnOnceItIsAnswered) {
    StartStraightIntoStage(2);
    game::GameManager* stage = Stage();
    ASSERT_NE(stage, nullptr);
    const double heldAt = engine::Time::time();
    Seconds(5.f);
    EXPECT_EQ(engine::Time::time(), heldAt) << "the stage's clock ran behind the question";
    EXPECT_FALSE(stage->IsPlayingGame) << "the fish dropped in behind the question";
    EXPECT_EQ(engine::Time::timeScale(), 0.f);

    Give(GetParam().answer);
    EXPECT_FALSE(Panel()->IsAsking());
    EXPECT_EQ(engine::Prefs::GetInt(std::string(engine::StoredConsent::kKey), -1), GetParam().stored);
    Seconds(3.f);
    EXPECT_NEAR(engine::Time::time() - heldAt, 3.0, 0.1);
    EXPECT_TRUE(stage->IsPlayingGame);
}

INSTANTIATE_TEST_SUITE_P(
    Consent, ConsentAnswers,
    ::testing::Values(AnswerCase{"Allow", Answer::Allow, 1}, AnswerCase{"Decline", Answer::Decline, 0},
                      AnswerCase{"BackKey", Answer::BackKey, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// Stage 1's tutorial comes with the fish's drop-in, after the answer, and pauses the stage as it
// always does: the question let go of the stage, not of the tutorial's pause.
TEST_F(ConsentOverStageTest, AfterTheAnswerTheFirstStagesTutorialPausesItAsBefore) {
    StartStraightIntoStage(1);
    EXPECT_FALSE(TutorialUp());
    Back();
    EXPECT_FALSE(Panel()->IsAsking());
    Seconds(3.f);
    ASSERT_TRUE(TutorialUp());
    const double pausedAt = engine::Time::time();
    Seconds(2.f);
    EXPECT_EQ(engine::Time::time(), pausedAt);
    Tutorial()->CloseTutorial();
    Seconds(1.f);
    EXPECT_NEAR(engine::Time::time() - pausedAt, 1.0, 0.05);
}

// Started straight into the stage select, whose own back action (back to the title) joins the queue as
// the scene loads: the back key answers the question on top, and only the next press leaves.
TEST_F(ConsentOverStageTest, TheBackKeyAnswersTheQuestionBeforeThePanelsOfTheSceneUnderIt) {
    ASSERT_NE(game::AdsvertMachine::CreateSelf(), nullptr);
    _rt->StepFrames(1);
    ASSERT_TRUE(engine::SceneManager::LoadScene("SelectScene"));
    Seconds(0.5f);
    ASSERT_TRUE(Panel()->IsAsking());
    Back();
    EXPECT_FALSE(Panel()->IsAsking());
    EXPECT_EQ(engine::Prefs::GetInt(std::string(engine::StoredConsent::kKey), -1), 0);
    Seconds(2.f);
    ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name, "SelectScene") << "the press went under the question";
}

// The title asks first, as before: nothing there is held while it does.
TEST_F(ConsentOverStageTest, OnTheTitleTheQuestionHoldsNothing) {
    ASSERT_NE(game::AdsvertMachine::CreateSelf(), nullptr);
    ASSERT_TRUE(engine::SceneManager::LoadScene("Title"));
    Seconds(0.5f);
    ASSERT_TRUE(Panel()->IsAsking());
    const double t0 = engine::Time::time();
    Seconds(1.f);
    EXPECT_NEAR(engine::Time::time() - t0, 1.0, 0.05);
    Back();
    EXPECT_FALSE(Panel()->IsAsking());
}

}  // namespace

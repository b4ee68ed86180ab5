/*
 * Tests the game-over panel by building a small canvas from JSON, loading it as a stage and
 * running simulated time. OverCanvas supplies the objects; the fixture loads them, shows or hides
 * the panel and reads back positions and copies. The tests cover when a continue is offered, how
 * the remaining buttons are placed, and the timed title sequence. The order is load, adjust the
 * scene, then show, because the checks read what the panel decided on being shown.
 */
#include "game/ui/ingame/GameOverUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/ui/Localization.h"
#include "game/goals/CounterAttackMode.h"
#include "tests/game/ui/EndPanelFixture.h"

using finbite_test::FakeFacade;
using game::GameOverUi;

namespace {

// The game-over canvas: eight title letters ("GAMEOVER"), the content with its three buttons and the
// continue label, and two particle templates.
std::string OverCanvas() {
    std::string letters;
    // Letters stand 40 units apart, from x = -140 for L0 to x = 140 for L7. The comma goes before
    // every entry but the first, so the list stays valid JSON.
    for (int i = 0; i < 8; ++i)
        letters += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) + R"(", "transform": {"position": [)" +
                   std::to_string(-140 + 40 * i) + R"(, 150]}, "components": [{"type": "UISprite"}]})";
    // The canvas starts inactive, so a test can change the scene before the panel appears. The
    // buttons' x positions of -150, 0 and 150 are the starting point for the position checks
    // below.
    return R"({"name": "Over", "active": false, "components": [{"type": "GameOverUi",
        "_buttonGameOver": "Content/BtnGameOver", "_buttonContinue": "Content/BtnContinue", "_btnRetry": "Content/BtnRetry",
        "LblTimeContinue": "Content/Left:UILabel", "_gameOverUI": "Content", "_parrentListEffect": "Letters",
        "_particlePeal": "Peal", "_particleBubble": "Bubbles"}],
      "children": [
        {"name": "Letters", "active": false, "children": [)" +
           letters + R"(]},
        {"name": "Peal", "active": false}, {"name": "Bubbles", "active": false},
        {"name": "Content", "children": [
          {"name": "Left", "components": [{"type": "UILabel"}]},
          {"name": "BtnContinue", "transform": {"position": [-150, -100]}, "components": [{"type": "UISprite"}, {"type": "UIButton"}]},
          {"name": "BtnRetry", "transform": {"position": [0, -100]}, "components": [{"type": "UISprite"}, {"type": "UIButton"}]},
          {"name": "BtnGameOver", "transform": {"position": [150, -100]}, "components": [{"type": "UISprite"}, {"type": "UIButton"}]}]}]})";
}

class GameOverUiTest : public finbite_test::EndPanelFixture {
protected:
    // `more` is appended directly after the canvas object, so it must begin with a comma.
    void LoadStage(int stage, const std::string& more = "") {
        Load(stage, OverCanvas() + more);
        // Drops events recorded during loading, so the tests compare only later ones. A test
        // without a facade skips this.
        if (auto* facade = _rt->world.FindObjectOfType<FakeFacade>()) facade->events.clear();
    }
    // As the HUD shows the canvas at a loss, and hides it for a continue.
    GameOverUi& ShowPanel() {
        At("Over").SetActive(true);
        _rt->StepFrames(1);
        return *At("Over").GetComponent<GameOverUi>();
    }
    // Only deactivates the canvas. The component and what it remembers survive to the next
    // showing.
    void HidePanel() { At("Over").SetActive(false); }

    float X(const std::string& button) const { return At("Over/Content/" + button).transform().localPosition().x; }
    // Counts root objects only, so the templates, which are children of the canvas, are not
    // included.
    int Copies(const std::string& name) const {
        int n = 0;
        for (const auto& g : engine::SceneManager::GetSceneByName("Stage")->GetRootGameObjects()) n += g->name == name;
        return n;
    }
};

TEST_F(GameOverUiTest, TheFirstLossOfALoadingOffersOneContinueAndTheSecondNone) {
    FakeFacade& facade = WithFacade();
    LoadStage(5);
    GameOverUi& panel = ShowPanel();
    // activeSelf reads the button's own flag, so this can be checked after one frame although the
    // content appears only seconds later.
    EXPECT_TRUE(At("Over/Content/BtnContinue").activeSelf());
    EXPECT_FALSE(At("Over/Content/BtnRetry").activeSelf()) << "retry waits while a continue is offered";
    EXPECT_EQ(Text("Over/Content/Left"), "Continue Left: 1");
    EXPECT_TRUE(At("Over/Content/Left").activeSelf());
    EXPECT_TRUE(facade.events.empty());
    // Together the two runs place the retry button's appearance between about 4.8 and 5.1 s.
    Run(4.8f);
    EXPECT_FALSE(At("Over/Content/BtnRetry").activeSelf());
    Run(0.3f);
    EXPECT_TRUE(At("Over/Content/BtnRetry").activeSelf());
    EXPECT_EQ(X("BtnRetry"), 0.f);
    ASSERT_TRUE(engine::Localization::SetLanguage("Thai"));
    EXPECT_EQ(Text("Over/Content/Left"),
              "\u0E40\u0E25\u0E48\u0E19\u0E15\u0E48\u0E2D\u0E44\u0E14\u0E49\u0E2D\u0E35\u0E01: 1");
    // The later label checks expect English text again.
    ASSERT_TRUE(engine::Localization::SetLanguage("Eng"));

    // The continue is taken; the fish is eaten again.
    HidePanel();
    ShowPanel();
    EXPECT_TRUE(panel.shouldHideBtnContinue());
    EXPECT_FALSE(At("Over/Content/BtnContinue").activeSelf());
    EXPECT_EQ(Text("Over/Content/Left"), "Continue Left: 0");
    EXPECT_EQ(facade.events, std::vector<std::string>{"Continue/Show_Level=5"});
    // The two buttons left close the gap; shown once more they stay where they went.
    EXPECT_EQ(X("BtnGameOver"), 300.f);
    EXPECT_EQ(X("BtnRetry"), -150.f);
    HidePanel();
    ShowPanel();
    // Moving by 150 again on each showing would give 450 and -300 here.
    EXPECT_EQ(X("BtnGameOver"), 300.f);
    EXPECT_EQ(X("BtnRetry"), -150.f);
    EXPECT_EQ(Text("Over/Content/Left"), "Continue Left: 0");
}

TEST_F(GameOverUiTest, ABonusStageOffersNoContinueAndHidesTheLabel) {
    for (const int stage : {2, 8, 39}) {
        SCOPED_TRACE(stage);
        FakeFacade& facade = WithFacade();
        LoadStage(stage);
        ShowPanel();
        EXPECT_FALSE(At("Over/Content/BtnContinue").activeSelf());
        EXPECT_FALSE(At("Over/Content/Left").activeSelf());
        // With no continue to wait for, retry is there from the first frame.
        EXPECT_TRUE(At("Over/Content/BtnRetry").activeSelf());
        EXPECT_EQ(X("BtnGameOver"), 300.f);
        EXPECT_EQ(X("BtnRetry"), -150.f);
        EXPECT_EQ(facade.events, std::vector<std::string>{"Continue/Show_Level=" + std::to_string(stage)});
        Restart();
    }
}

TEST_F(GameOverUiTest, InTimeAttackTheContinueNeedsTimeOnTheClock) {
    for (const auto& [secondsLeft, offered] : {std::pair{0.f, false}, std::pair{-0.01f, false}, std::pair{12.f, true}}) {
        SCOPED_TRACE(secondsLeft);
        WithFacade(game::GameMode::TimeAttack);
        LoadStage(4, R"(, {"name": "Clock", "components": [{"type": "CounterAttackMode"}]})");
        auto* clock = _rt->world.FindObjectOfType<game::CounterAttackMode>();
        // The time must be set before the panel is shown, since the offer is checked right after
        // that. Exactly zero counts as no time left.
        ASSERT_TRUE((*engine::TypeRegistry::Find("CounterAttackMode"))->SetMember(*clock, "_startTimer", secondsLeft));
        ShowPanel();
        EXPECT_EQ(At("Over/Content/BtnContinue").activeSelf(), offered);
        Restart();
    }
    // Normal play does not look at a clock.
    WithFacade(game::GameMode::Normal);
    LoadStage(4, R"(, {"name": "Clock", "components": [{"type": "CounterAttackMode"}]})");
    ASSERT_TRUE((*engine::TypeRegistry::Find("CounterAttackMode"))
                    ->SetMember(*_rt->world.FindObjectOfType<game::CounterAttackMode>(), "_startTimer", 0.f));
    ShowPanel();
    EXPECT_TRUE(At("Over/Content/BtnContinue").activeSelf());
}

TEST_F(GameOverUiTest, TheLettersWaveInTurnThenBurstAndTheButtonsFollow) {
    // The runs below add up to 0.95, 1.3, 2.3, 3.05, 3.2, 4.05 and 4.2 s, plus the single frame in
    // ShowPanel. Changing one shifts every later check.
    LoadStage(5);
    ShowPanel();
    EXPECT_FALSE(Visible("Over/Content"));
    EXPECT_TRUE(Visible("Over/Letters"));
    const auto scaleOf = [this](int i) { return At("Over/Letters/L" + std::to_string(i)).transform().localScale().x; };
    const auto yOf = [this](int i) { return At("Over/Letters/L" + std::to_string(i)).transform().localPosition().y; };
    // Letter 2 starts at 0.75 s, letter 3 at 1 s; each takes a quarter second to grow.
    Run(0.95f);
    EXPECT_FLOAT_EQ(scaleOf(3), 0.f);
    EXPECT_GT(scaleOf(2), 0.5f);
    Run(0.35f);
    EXPECT_GT(scaleOf(3), 0.9f);
    // Then they bob: odd letters up, even letters down, twenty units at most.
    Run(1.0f);
    EXPECT_GT(yOf(3), 150.f);
    EXPECT_LT(yOf(2), 150.f);
    // The letters rest at y = 150, so the limits are 170 and 130, with 0.01 for rounding.
    EXPECT_LE(yOf(3), 170.01f);
    EXPECT_GE(yOf(2), 129.99f);
    EXPECT_EQ(Copies("Peal"), 0);
    // At 3 s the letters burst: a pair of particles at each.
    Run(0.75f);
    EXPECT_EQ(Copies("Peal"), 8);
    EXPECT_EQ(Copies("Bubbles"), 8);
    // The result is discarded so that the next call reports only the sound of the following 0.15
    // s.
    Sounds();
    Run(0.15f);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SE_JumpToWater"});
    EXPECT_FALSE(At("Over/Letters/L0").activeSelf());
    // 4.1 s after the panel: the content.
    Run(0.85f);
    EXPECT_FALSE(Visible("Over/Content"));
    Run(0.15f);
    EXPECT_TRUE(Visible("Over/Content"));
    EXPECT_FALSE(Visible("Over/Letters"));
    // The letter's own flag is on again while its parent keeps it hidden.
    EXPECT_TRUE(At("Over/Letters/L0").activeSelf()) << "the letters are ready for the next showing";
}

}  // namespace

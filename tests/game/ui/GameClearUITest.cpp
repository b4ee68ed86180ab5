#include "game/ui/ingame/GameClearUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIWidget.h"
#include "game/goals/CounterAttackMode.h"
#include "game/ui/ingame/GameOverUi.h"
#include "tests/game/ui/EndPanelFixture.h"

using finbite_test::FakeFacade;
using finbite_test::FakeTransition;
using game::CommonDefine;
using game::GameClearUI;

namespace {

// The clear canvas: title letters, rows in a grid (each fish row with its image slot), the food bank,
// the time-attack line, the chomp template, particles, and the normal and all-clear contents.
std::string ClearCanvas(const std::string& extra = "") {
    // References are paths from the canvas itself, except the hub slots, which start with a slash
    // and are found from the scene's root. The canvas starts switched off so that the panel does
    // not run until Shown has filled in the catch. Row labels start as "-", which tells a row not
    // yet written from one that counted to zero. The extra text lands inside the component's
    // object after its last field, so it has to begin with a comma.
    return R"({"name": "Clear", "active": false, "components": [{"type": "GameClearUI",
        "LblQuantityFish1": "Content/Normal/Grid/Small:UILabel", "LblQuantityFish2": "Content/Normal/Grid/Normal:UILabel",
        "LblQuantityFish3": "Content/Normal/Grid/Big:UILabel", "LblStarfish": "Content/Normal/Grid/Star:UILabel",
        "LabelPearlWhite": "Content/Normal/Grid/White:UILabel", "LabelPearlBlack": "Content/Normal/Grid/Black:UILabel",
        "LblFoodBank": "Content/Normal/Food:UILabel", "LblCurrentRanking": "Content/Normal/Clock:UILabel",
        "GridFish": "Content/Normal/Grid:UIGrid", "_imgChop": "Chomp", "_gameClearUI": "Content",
        "_parrentListEffect": "Letters", "_particlePeal": "Peal", "_particleBubble": "Bubbles",
        "_endingPoolParticle": "Pool",
        "_listImageFishPrefabs": ["/UI/Hub/Slot0:FishOnHub", "/UI/Hub/Slot1:FishOnHub", "/UI/Hub/Slot2:FishOnHub"],
        "_listFishEnding": ["Content/Normal/Grid/Small/Image", "Content/Normal/Grid/Normal/Image", "Content/Normal/Grid/Big/Image"],
        "_normalContent": "Content/Normal", "_clearContent": "Content/AllClear")" + extra + R"(}],
      "children": [
        {"name": "Letters", "active": false, "children": [
          {"name": "C", "components": [{"type": "UISprite"}]}, {"name": "L", "components": [{"type": "UISprite"}]},
          {"name": "E", "components": [{"type": "UISprite"}]}]},
        {"name": "Chomp", "components": [{"type": "UISprite"}]},
        {"name": "Peal", "active": false}, {"name": "Bubbles", "active": false}, {"name": "Pool", "active": false,
         "transform": {"position": [0, 0, 3]}},
        {"name": "Content", "children": [
          {"name": "Normal", "children": [
            {"name": "Grid", "components": [{"type": "UIGrid", "arrangement": "Vertical", "cellHeight": 60}], "children": [
              {"name": "Small", "components": [{"type": "UILabel", "text": "-"}], "children": [{"name": "Image"}]},
              {"name": "Normal", "components": [{"type": "UILabel", "text": "-"}], "children": [{"name": "Image"}]},
              {"name": "Big", "components": [{"type": "UILabel", "text": "-"}], "children": [{"name": "Image"}]},
              {"name": "White", "components": [{"type": "UILabel", "text": "-"}]},
              {"name": "Black", "components": [{"type": "UILabel", "text": "-"}]},
              {"name": "Star", "components": [{"type": "UILabel", "text": "-"}]}]},
            {"name": "Food", "components": [{"type": "UILabel"}]},
            {"name": "Clock", "active": false, "components": [{"type": "UILabel", "text": "-"}]},
            {"name": "BtnNext", "components": [{"type": "UISprite"}, {"type": "UIButton"}]},
            {"name": "BtnHome", "components": [{"type": "UISprite"}, {"type": "UIButton"}]}]},
          {"name": "AllClear", "active": false, "children": [
            {"name": "BtnTitle", "components": [{"type": "UISprite"}, {"type": "UIButton"}]}]}]}]})";
}

// The whole show before the buttons: three letters (0.75 + 1 s), the burst (0.1 s) and the pause (1.5 s).
constexpr float kTitleSeconds = 0.75f + 1.f + 0.1f + 1.5f;

class GameClearUITest : public finbite_test::EndPanelFixture {
protected:
    // Filled in by position and zero where left out: {0, 0, 30, 4} is thirty big fish and four
    // white pearls.
    struct Catch {
        int small = 0, normal = 0, big = 0, white = 0, black = 0, starfish = 0;
    };
    // Clears `stage` with that catch and shows the panel, as the HUD does once the clear has played.
    GameClearUI& Shown(int stage, const Catch& c, const std::vector<bool>& hub = {true, true, true}) {
        // Load steps one frame, so the stage manager has started before its tallies are
        // overwritten below.
        Load(stage, ClearCanvas(), hub);
        game::GameManager& gm = Stage();
        // Straight into the tallies: counting meals one by one would play their eat feedback too.
        const auto info = engine::TypeRegistry::Find("GameManager");
        // The fish tallies are set by name through the type registry. The expectation catches a
        // renamed member, which would otherwise leave the catch at zero without a word.
        EXPECT_TRUE((*info)->SetMember(gm, "_totalFishSmall", c.small));
        EXPECT_TRUE((*info)->SetMember(gm, "_totalFishNormal", c.normal));
        EXPECT_TRUE((*info)->SetMember(gm, "_totalFishBig", c.big));
        gm.TotalPearlWhite = c.white;
        gm.TotalPearlBlack = c.black;
        gm.SetTotalStarfish(c.starfish);
        // What the stage's start played and logged is not the panel's.
        engine::Trace::Clear();
        // Events from the stage's start are dropped so that tests can compare the whole list. A
        // facade is found here if the test created it before calling Shown; without one there is
        // nothing to clear.
        if (auto* facade = _rt->world.FindObjectOfType<FakeFacade>()) facade->events.clear();
        At("Clear").SetActive(true);
        // This frame starts the panel. When Shown returns, progress is already saved and the title
        // is playing.
        _rt->StepFrames(1);
        return *At("Clear").GetComponent<GameClearUI>();
    }
    // Until the count-down has begun (the buttons are back).
    void UntilCounting(GameClearUI& panel) {
        // The title alone takes 3.35 seconds and the tally follows, so the limit of 1200 frames,
        // about 20 seconds, leaves room for both. Running into it fails the assertion instead of
        // hanging.
        for (int i = 0; i < 1200 && !panel.shouldUpdate(); ++i) _rt->StepFrames(1);
        ASSERT_TRUE(panel.shouldUpdate());
    }
    // Every text a label shows, frame by frame, until the count-down is over.
    std::vector<std::string> CountDownTexts(const std::string& label) {
        // Call it as soon as the count-down begins, so that the first entry is the full count.
        // Repeated texts are merged, so the list holds the steps and not their timing. All 1200
        // frames run even after zero is reached, so a figure that went on below zero would show up
        // as an extra entry.
        std::vector<std::string> seen{Text(label)};
        for (int i = 0; i < 1200; ++i) {
            _rt->StepFrames(1);
            if (Text(label) != seen.back()) seen.push_back(Text(label));
        }
        return seen;
    }
};

TEST_F(GameClearUITest, ProgressIsSavedTheMomentThePanelStartsBeforeAnyAnimation) {
    CommonDefine::SetFoodBank(100);
    CommonDefine::SetUnlockedStage(4);
    GameClearUI& panel = Shown(4, {10, 5, 2, 3, 1, 4});
    // The catch is 10 + 5 + 2 = 17 fish, so 100 becomes 117. Banking the three white pearls, the
    // black one and the four starfish as well would give 125.
    EXPECT_EQ(CommonDefine::GetFoodBank(), 117) << "fish only; pearls and starfish are not banked";
    EXPECT_EQ(CommonDefine::GetUnlockedStage(), 5);
    // The bank is saved already, but the label still shows the old amount, because the count-down
    // has yet to move the catch into it.
    EXPECT_EQ(Text("Clear/Content/Normal/Food"), "Food Bank: 100");
    EXPECT_FALSE(panel.shouldUpdate());
    EXPECT_FALSE(Visible("Clear/Content")) << "the title plays first";
    EXPECT_TRUE(Visible("Clear/Letters"));
    EXPECT_EQ(CommonDefine::GetUnlockStageAttackMode(), 1) << "normal play leaves the time-attack progress alone";
}

TEST_F(GameClearUITest, OnlyClearingTheUnlockedStageUnlocksTheNext) {
    struct Case {
        game::GameMode mode;
        int stage, unlocked, attackUnlocked;
        int unlockedAfter, attackUnlockedAfter;
    };
    // Each mode has its own progress. Clearing stage 6 moves a counter standing at 6 to 7, while
    // replaying an earlier stage changes nothing. In the last row stage 3 equals the normal
    // counter but is played in time attack, so neither counter moves.
    const Case cases[] = {
        {game::GameMode::Normal, 6, 6, 1, 7, 1},     {game::GameMode::Normal, 3, 6, 1, 6, 1},
        {game::GameMode::TimeAttack, 6, 6, 6, 6, 7}, {game::GameMode::TimeAttack, 1, 6, 3, 6, 3},
        {game::GameMode::TimeAttack, 3, 3, 1, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.stage) + (k.mode == game::GameMode::TimeAttack ? " in time attack" : ""));
        // Restart leaves Prefs alone, so without this the progress of one case would leak into the
        // next.
        engine::Prefs::DeleteAll();
        CommonDefine::SetUnlockedStage(k.unlocked);
        CommonDefine::SetUnlockStageAttackMode(k.attackUnlocked);
        // Created anew in each pass because Restart destroys the old facade with its world, and
        // before Shown because the panel saves by mode as it starts.
        WithFacade(k.mode);
        Shown(k.stage, {1, 0, 0});
        EXPECT_EQ(CommonDefine::GetUnlockedStage(), k.unlockedAfter);
        EXPECT_EQ(CommonDefine::GetUnlockStageAttackMode(), k.attackUnlockedAfter);
        Restart();
    }
}

TEST_F(GameClearUITest, ATimeAttackClearCarriesTheClocksRestAndShowsItWithItsHours) {
    struct Case {
        int stage;
        float carried;
        const char* clock;
        float saved;
    };
    // An ordinary stage carries its clock; a bonus stage its own clock's rest plus what came in.
    for (const Case k : {Case{1, 3650.f, "Time Attack Clock: 1:02:20", 3740.f},
                         Case{20, 125.f, "Time Attack Clock: 0:02:35", 155.f}}) {
        SCOPED_TRACE(k.stage);
        game::CounterAttackMode::SetTimeRemain(k.carried);
        WithFacade(game::GameMode::TimeAttack);
        // Done by hand instead of through Shown, because the scene needs a clock beside the
        // canvas. The text is added after the canvas node and becomes its sibling under the
        // interface root.
        Load(k.stage, ClearCanvas() + R"(, {"name": "Clock", "components": [{"type": "CounterAttackMode"}]})");
        At("Clear").SetActive(true);
        _rt->StepFrames(1);
        EXPECT_EQ(Text("Clear/Content/Normal/Clock"), k.clock);
        EXPECT_TRUE(At("Clear/Content/Normal/Clock").activeSelf());
        EXPECT_FLOAT_EQ(game::CounterAttackMode::GetTimeRemain(), k.saved);
        Restart();
    }
    // Without the clock on the HUD nothing is carried, but the next time-attack stage still unlocks.
    game::CounterAttackMode::SetTimeRemain(50.f);
    WithFacade(game::GameMode::TimeAttack);
    Shown(1, {1});
    // The canvas has this line switched off, so it stays hidden unless the panel finds a clock and
    // turns it on.
    EXPECT_FALSE(At("Clear/Content/Normal/Clock").activeSelf());
    EXPECT_FLOAT_EQ(game::CounterAttackMode::GetTimeRemain(), 50.f);
    EXPECT_EQ(CommonDefine::GetUnlockStageAttackMode(), 2);
}

TEST_F(GameClearUITest, HalvesRoundToTheEvenStepAndFactorsStayInSinglePrecision) {
    struct Case {
        float value;
        int step;
    };
    // A half goes to the even neighbour: 2.5 down to 2, 3.5 up to 4 and 0.5 down to 0. Values
    // beside a half, such as 2.49 and 2.51, go to the nearest step.
    for (const Case k : {Case{2.5f, 2}, Case{3.5f, 4}, Case{1.5f, 2}, Case{0.5f, 0}, Case{1.f, 1}, Case{2.49f, 2},
                         Case{2.51f, 3}, Case{3.f, 3}})
        EXPECT_EQ(GameClearUI::RoundHalfToEven(k.value), k.step) << k.value;
    // A factor is the count times the rate and at least 1: 7 * 0.05 is 0.35 and is raised to 1,
    // while 60 gives 3.
    EXPECT_FLOAT_EQ(GameClearUI::FactorFor(7, 0.05f), 1.f);
    EXPECT_FLOAT_EQ(GameClearUI::FactorFor(60, 0.05f), 3.f);
    // This one depends on single precision. 0.05f is slightly more than 0.05, and the float
    // product with 50 rounds to exactly 2.5, which gives 2. In double precision the excess would
    // survive and round up to 3.
    EXPECT_EQ(GameClearUI::RoundHalfToEven(GameClearUI::FactorFor(50, 0.05f)), 2);
    EXPECT_EQ(GameClearUI::RoundHalfToEven(GameClearUI::FactorFor(70, 0.05f)), 4);
    EXPECT_EQ(GameClearUI::RoundHalfToEven(GameClearUI::FactorFor(30, 0.05f)), 2);
}

TEST_F(GameClearUITest, TheCountDownTakesFactorSizedStepsIntoTheFoodBank) {
    struct Case {
        Catch c;
        const char* label;
        std::vector<std::string> texts;
    };
    // A step is the rounded factor of the count. Four white pearls alone would go one by one, as 4
    // * 0.05 is below 1, but after thirty big fish they keep that row's step of 2 and go 4, 2, 0.
    // After a single big fish the step is 1.
    const Case cases[] = {
        // One small fish per tick below twenty.
        {{7}, "Small", {"7", "6", "5", "4", "3", "2", "1", "0"}},
        // Fifty: a factor of 2.5, two at a time.
        {{50}, "Small", {"50", "48", "46", "44", "42", "40", "38", "36", "34", "32", "30", "28", "26",
                         "24", "22", "20", "18", "16", "14", "12", "10", "8", "6", "4", "2", "0"}},
        // Thirty big fish (1.5 rounds to 2) set the pace of the pearls after them.
        {{0, 0, 30, 4}, "White", {"4", "2", "0"}},
        {{0, 0, 1, 5}, "White", {"5", "4", "3", "2", "1", "0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        GameClearUI& panel = Shown(5, k.c);
        UntilCounting(panel);
        const std::string row = std::string("Clear/Content/Normal/Grid/") + k.label;
        // The whole sequence is compared, so a wrong step fails even if the row ends at zero. In
        // the pearl cases the row stands still while the big fish are counted off, and the merged
        // texts hide that wait.
        EXPECT_EQ(CountDownTexts(row), k.texts);
        Restart();
    }
}

TEST_F(GameClearUITest, TheFigureShownEndsWithPearlsAndStarfishWhileTheSavedBankHasOnlyFish) {
    CommonDefine::SetFoodBank(100);
    // The figure shown ends at 100 + 17 fish + 3 pearls = 120, while the amount saved when the
    // panel started stays at 117.
    GameClearUI& panel = Shown(5, {10, 5, 2, 3, 0, 0});
    UntilCounting(panel);
    Run(5.f);
    EXPECT_EQ(Text("Clear/Content/Normal/Food"), "Food Bank: 120");
    // The figure follows the language, as every keyed label does.
    ASSERT_TRUE(engine::Localization::SetLanguage("Thai"));
    EXPECT_EQ(Text("Clear/Content/Normal/Food"), "\u0E04\u0E25\u0E31\u0E07\u0E2D\u0E32\u0E2B\u0E32\u0E23: 120");
    ASSERT_TRUE(engine::Localization::SetLanguage("Eng"));
    EXPECT_EQ(Text("Clear/Content/Normal/Food"), "Food Bank: 120");
    EXPECT_EQ(panel.foodBank(), 120);
    EXPECT_EQ(CommonDefine::GetFoodBank(), 117);
}

TEST_F(GameClearUITest, TheTallyChompsEachCategoryWithItsSoundAndHidesEmptyPearlAndStarfishRows) {
    // Two small fish, one big one, three black pearls and a starfish, with the big-fish slot
    // hidden. This separates the rules: a fish row follows its slot even with nothing caught,
    // while a pearl or starfish row follows its count.
    GameClearUI& panel = Shown(5, {2, 0, 1, 0, 3, 1}, {true, true, false});
    // Rows follow the hub's slots (the big-fish slot is hidden here) and the pearls and starfish caught.
    EXPECT_TRUE(At("Clear/Content/Normal/Grid/Small").activeSelf());
    EXPECT_TRUE(At("Clear/Content/Normal/Grid/Normal").activeSelf());
    EXPECT_FALSE(At("Clear/Content/Normal/Grid/Big").activeSelf());
    EXPECT_FALSE(At("Clear/Content/Normal/Grid/White").activeSelf());
    EXPECT_TRUE(At("Clear/Content/Normal/Grid/Black").activeSelf());
    EXPECT_TRUE(At("Clear/Content/Normal/Grid/Star").activeSelf());
    // Each fish row holds a copy of its slot's icon for the stage, at the icon's scale.
    engine::Transform* icon = At("Clear/Content/Normal/Grid/Small/Image").transform().Find("Fish_5");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->localScale(), glm::vec3(0.5f, 0.5f, 1.f));
    // Reading the sounds also empties the record, so each later check lists what has played since
    // the one before it.
    EXPECT_EQ(Sounds(), std::vector<std::string>{"SE_Clear"});

    // 3.4 seconds in, just after the title has ended, so the first chomp has begun but not landed.
    Run(kTitleSeconds + 0.05f);
    EXPECT_TRUE(Visible("Clear/Content"));
    EXPECT_FALSE(Visible("Clear/Content/Normal/BtnNext")) << "the buttons wait for the tally";
    // The title burst, then the small fish's chomp; their count shows only once the chomp has landed.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SE_JumpToWater", "SE_Eat_Small"}));
    // About 0.3 seconds after the title the row still has its scene text, and 0.2 seconds later it
    // shows the count. A change to the chomp's length has to keep the landing between these two
    // points, or these waits must change with it.
    Run(0.25f);
    EXPECT_EQ(Text("Clear/Content/Normal/Grid/Small"), "-");
    Run(0.2f);
    EXPECT_EQ(Text("Clear/Content/Normal/Grid/Small"), "2");
    EXPECT_EQ(Text("Clear/Content/Normal/Grid/Normal"), "-") << "an empty fish row keeps its scene text";
    UntilCounting(panel);
    EXPECT_TRUE(Visible("Clear/Content/Normal/BtnNext"));
    EXPECT_TRUE(Visible("Clear/Content/Normal/BtnHome"));
    // Big fish (counted though their row is hidden), black pearls and starfish each sound once; the
    // title's burst and each of the four categories buzz.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"SE_Eat_Big", "SE_Eat_Pearl", "SE_Get_Item"}));
    // Vibrations have not been read before this point, so the five cover the whole show from the
    // title on.
    EXPECT_EQ(engine::Trace::Take(engine::Trace::kVibrations).size(), 5u);
    // ...but a chomp shows only over a row that is there to see.
    std::vector<float> chompHeights;
    // The chomps shown are children of the content, while the template sits beside it and is not
    // counted. The three belong to the small fish, the black pearls and the starfish; the big fish
    // has its sound but no visible row.
    for (const auto& child : At("Clear/Content").children())
        if (child->name == "Chomp") chompHeights.push_back(child->transform().position().y);
    EXPECT_EQ(chompHeights.size(), 3u);
}

TEST_F(GameClearUITest, NextStageStoresTheNextOnceAndLeavesForTheSelectScreen) {
    FakeFacade& facade = WithFacade();
    FakeTransition& fade = WithTransition();
    GameClearUI& panel = Shown(6, {1});
    panel.ContinueGameClearTouched();
    panel.ContinueGameClearTouched();
    // A second tap that got through would have stored stage 8.
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 7);
    ASSERT_EQ(fade.fades.size(), 1u) << "a second tap while the scene changes does nothing";
    EXPECT_EQ(fade.fades[0].first, "SelectScene");
    EXPECT_FLOAT_EQ(fade.fades[0].second, 0.15f);
    EXPECT_EQ(facade.events, std::vector<std::string>{"GameClear/NextStage=1"});
}

// The select screen's file is damaged: the fade lightens back onto the panel, whose buttons work again.
TEST_F(GameClearUITest, NextToADamagedSelectScreenLeavesThePanelUsable) {
    Write("Scenes/SelectScene.json", R"({"objects": [{"name": )");
    GameClearUI& panel = Shown(2, {1});
    panel.ContinueGameClearTouched();
    EXPECT_FALSE(panel.CanTouch);
    // Earlier lines are dropped so that the search below sees what the failed load reported.
    engine::Debug::TakeLines();
    Run(2.f);
    // Comparing the address shows that this is the same panel, and not a new one from a reloaded
    // stage.
    ASSERT_EQ(_rt->world.FindObjectOfType<GameClearUI>(), &panel) << "the stage stayed";
    EXPECT_TRUE(panel.CanTouch);
    // The tap stored stage 3 and the failure put 2 back. If 3 had stayed, the next tap would count
    // on from there and skip a stage.
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 2) << "the next tap stores stage 3 again, not 4";
    bool named = false;
    // At least one line above plain information has to name the scene that failed to load.
    for (const engine::Debug::Line& line : engine::Debug::TakeLines())
        named = named || (line.level != engine::Debug::Level::Info && line.text.find("SelectScene") != std::string::npos);
    EXPECT_TRUE(named);
    // Mended, the next tap leaves.
    Write("Scenes/SelectScene.json", R"({"objects": []})");
    panel.ContinueGameClearTouched();
    Run(2.f);
    // The stage has been unloaded together with its panel, so the panel reference must not be used
    // from here on.
    EXPECT_EQ(_rt->world.FindObjectOfType<GameClearUI>(), nullptr);
    EXPECT_NE(engine::SceneManager::GetSceneByName("SelectScene"), nullptr);
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 3);
}

TEST_F(GameClearUITest, AfterTheLastStageNextShowsTheAllClearAndStays) {
    FakeFacade& facade = WithFacade();
    FakeTransition& fade = WithTransition();
    GameClearUI& panel = Shown(40, {3});
    UntilCounting(panel);
    panel.ContinueGameClearTouched();
    EXPECT_FALSE(Visible("Clear/Content/Normal"));
    EXPECT_TRUE(Visible("Clear/Content/AllClear"));
    // There is no stage after 40, so the current stage stays as it was and no fade is requested.
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 40);
    EXPECT_EQ(CommonDefine::GetUnlockedStage(), 1) << "stage 40 was not the unlocked stage here";
    EXPECT_TRUE(fade.fades.empty());
    EXPECT_EQ(facade.events, std::vector<std::string>{"GameClear/AllClear=1"});
    // The all-clear's own button leads to the title.
    panel.SelectTouched();
    ASSERT_EQ(fade.fades.size(), 1u);
    EXPECT_EQ(fade.fades[0].first, "Title");
}

// The prefab is saved switched off, so finding the prompt active shows that the panel turned it
// on. The file stays in the temporary folder and serves every case.
TEST_F(GameClearUITest, TheRatePromptFollowsTheTallyOfEveryThirdStageWhileTheFlagIsSet) {
    Write("Resources/Prefaps/UI/RateUs.json", R"({"name": "RateUs", "active": false})");
    struct Case {
        int stage;
        bool flag;
        bool prompt;
    };
    // Stage 3 meets both conditions. Stage 4 is not a multiple of three, stage 6 is one but has
    // the flag off, and 40 leaves a remainder of 1, so the last stage brings no prompt either.
    for (const Case k : {Case{3, true, true}, Case{4, true, false}, Case{6, false, false}, Case{40, true, false}}) {
        SCOPED_TRACE(k.stage);
        CommonDefine::SetShouldRecommendRate(k.flag);
        GameClearUI& panel = Shown(k.stage, {1});
        // This runs to the end of the title, when the tally is only beginning. A prompt tied to
        // the title instead of the tally would be caught here.
        Run(kTitleSeconds);
        EXPECT_EQ(UnderUI("RateUs"), nullptr) << "not before the tally has ended";
        UntilCounting(panel);
        engine::GameObject* prompt = UnderUI("RateUs");
        EXPECT_EQ(prompt != nullptr, k.prompt);
        if (prompt) {
            EXPECT_TRUE(prompt->activeSelf());
        }
        // Removes this case's interface root and any prompt below it, so the next case cannot find
        // an old one.
        Restart();
    }
}

}  // namespace

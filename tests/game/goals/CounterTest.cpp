/*
 * Checks the bonus-stage counter and the hub's fish icons against scenes written to disk for each
 * case. CounterTest loads a stage, waits for the fish to drop in, raises meal events on the player
 * and lets time pass, then reads the counter, its labels and the recorded ends. Meals feed the
 * count and frames feed the clock, and either can end the stage. FishOnHubTest needs no play,
 * because the saved stage number decides what a slot keeps as it loads. Each load replaces the
 * scene, so counters and slots must be fetched again.
 */
#include "game/goals/Counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/goals/FishOnHub.h"
#include "tests/game/goals/GoalsFixture.h"

using game::Counter;

namespace {

const char* const kCounter = R"({"type": "Counter", "LblTimer": "/Hud/Timer:UILabel",
    "LblTotalFish": "/Hud/CountPanel/Count:UILabel",
    "_listFishOnHub": ["/Hud/Slot0", "/Hud/Slot1", "/Hud/Slot2", "/Hud/Slot3"]})";

class CounterTest : public finbite_test::GoalsFixture {
protected:
    Counter& Started(int stage, bool hudFirst = true, bool firstSlotShown = true) {
        Load(stage, HudNode(kCounter, firstSlotShown), hudFirst);
        WatchEnds();
        return *_rt->world.FindObjectOfType<Counter>(true);
    }
    void Meals(Counter& c, int n) {
        switch (c.bonusStageType()) {
            case Counter::BonusStageType::EatPearl: EatPearls(n); break;
            case Counter::BonusStageType::EataStarFish: EatStarfish(n); break;
            default: EatFish(n); break;
        }
    }
};

// Each bonus stage, as the game's stage table has it: what counts, the goal, the clock, and the least
// that still clears when the clock runs out.
struct BonusCase {
    int stage;
    Counter::BonusStageType type;
    int required;
    float seconds;
    // The smallest whole number above four fifths of required: 38 gives 30.4, so 31; 40 gives
    // exactly 32, which is not enough, so 33.
    int clearsWith;
};
const BonusCase kBonusStages[] = {
    {2, Counter::BonusStageType::EatFish, 38, 60.f, 31},       {8, Counter::BonusStageType::EataStarFish, 40, 70.f, 33},
    {13, Counter::BonusStageType::EatFish, 40, 60.f, 33},      {16, Counter::BonusStageType::EatFish, 54, 60.f, 44},
    {20, Counter::BonusStageType::EatPearl, 6, 30.f, 5},       {24, Counter::BonusStageType::EatFish, 48, 70.f, 39},
    {28, Counter::BonusStageType::EatFish, 25, 45.f, 21},      {32, Counter::BonusStageType::EatPearl, 16, 45.f, 13},
    {36, Counter::BonusStageType::EatFish, 60, 45.f, 49},      {39, Counter::BonusStageType::EataStarFish, 40, 90.f, 33},
};

TEST_F(CounterTest, EachBonusStageClearsAtTimeOutWithMoreThanFourFifthsAndIsOverWithOneLess) {
    for (const BonusCase& b : kBonusStages) {
        for (const int eaten : {b.clearsWith - 1, b.clearsWith}) {
            SCOPED_TRACE("stage " + std::to_string(b.stage) + ", " + std::to_string(eaten) + " eaten");
            // _ends outlives a scene load and Outcome reads its last entry, so an earlier row's
            // result must not stay in it.
            _ends.clear();
            Counter& c = Started(b.stage);
            EXPECT_EQ(c.bonusStageType(), b.type);
            EXPECT_EQ(c.totalRequired(), b.required);
            EXPECT_FLOAT_EQ(c.startTimer(), b.seconds);
            UntilPlaying();
            // Starfish bring no extra seconds to this counter, unlike in time attack: stage 8
            // still ends at 70 seconds.
            Meals(c, eaten);
            EXPECT_EQ(Text("CountPanel/Count"), std::to_string(eaten) + "/" + std::to_string(b.required));
            // Not before the clock has run out...
            Run(b.seconds - 0.2f);
            EXPECT_EQ(Outcome(), "");
            // Steps from 0.2 seconds before the end to 0.2 after it. On stage 2 that is from 59.8
            // to 60.2 seconds, where 30 fish give "over" and 31 give "clear".
            Run(0.4f);
            EXPECT_EQ(Outcome(), eaten == b.clearsWith ? "clear" : "over");
            EXPECT_EQ(_ends.size(), 1u) << "the stage ends once";
        }
    }
}

TEST_F(CounterTest, ReachingTheGoalClearsAtOnceAndLaterMealsEndNothingMore) {
    Counter& c = Started(2);
    UntilPlaying();
    EatFish(37);
    EXPECT_EQ(Outcome(), "");
    EatFish(1);
    EXPECT_EQ(Outcome(), "clear");
    EatFish(3);
    // Meals go on counting past the goal, 38 + 3 = 41, so the end must not be raised again for
    // each of them.
    EXPECT_EQ(c.currentEat(), 41);
    EXPECT_EQ(Text("CountPanel/Count"), "41/38");
    EXPECT_EQ(_ends, std::vector<bool>{true});
}

TEST_F(CounterTest, OnlyTheStagesOwnKindOfMealCounts) {
    struct Case {
        int stage;
        int fish, starfish, pearls;
        int counted;
    };
    // The three counts differ, so the total shows which event was heard: on stage 8 it is 4, not
    // 3, 5 or the sum of 12. They also stay below each stage's goal, so no stage ends midway.
    for (const Case k : {Case{2, 3, 4, 5, 3}, Case{8, 3, 4, 5, 4}, Case{20, 3, 4, 5, 5}}) {
        SCOPED_TRACE(k.stage);
        Counter& c = Started(k.stage);
        UntilPlaying();
        EatFish(k.fish);
        EatStarfish(k.starfish);
        EatPearls(k.pearls);
        EXPECT_EQ(c.currentEat(), k.counted);
    }
}

TEST_F(CounterTest, TheClockWaitsForTheDropInShowsWholeSecondsAndReadsZeroInTheLastSecond) {
    Counter& c = Started(20);
    // The fish is still dropping in: the 30 seconds have not begun.
    Run(1.f);
    EXPECT_FALSE(Stage()->IsPlayingGame);
    EXPECT_FLOAT_EQ(c.startTimer(), 30.f);
    EXPECT_EQ(Text("Timer"), "00:30") << "the whole time shows while the fish drops in";
    UntilPlaying();
    Run(0.5f);
    EXPECT_EQ(Text("Timer"), "00:29");
    // 0.5 + 28.9 seconds of play leave 0.6, so the label reads 00:00 while the stage is still
    // running.
    Run(28.9f);
    EXPECT_LT(c.startTimer(), 1.f);
    EXPECT_GT(c.startTimer(), 0.f);
    EXPECT_EQ(Text("Timer"), "00:00");
    // A minute and more shows its minutes.
    Started(2);
    UntilPlaying();
    Run(0.1f);
    EXPECT_EQ(Text("Timer"), "00:59");
    EXPECT_EQ(Counter::ClockText(75.9f), "01:15");
    EXPECT_EQ(Counter::ClockText(-0.5f), "00:00");
}

TEST_F(CounterTest, TheClockStopsWhilePausedAndOnceTheStageHasEnded) {
    Counter& c = Started(2);
    UntilPlaying();
    Stage()->IsPlayingGame = false;  // the pause panel
    Run(2.f);
    // Exactly 60 also means that UntilPlaying took nothing off the clock.
    EXPECT_FLOAT_EQ(c.startTimer(), 60.f);
    Stage()->IsPlayingGame = true;
    Run(1.f);
    EatFish(38);
    ASSERT_EQ(Outcome(), "clear");
    // The clear plays on for a moment before its panel: the clock must not go on meanwhile.
    const float left = c.startTimer();
    const std::string shown = Text("Timer");
    Run(1.f);
    EXPECT_FLOAT_EQ(c.startTimer(), left);
    EXPECT_EQ(Text("Timer"), shown);
}

TEST_F(CounterTest, FishSlotsFollowTheStage) {
    // The first slot starts hidden in this scene, so "as in the scene" and "shown" differ.
    struct Case {
        int stage;
        std::vector<bool> shown;
    };
    // A true in the first place means the stage switched that slot on, since the scene has it off.
    // Stages 24 and 28 do so and stage 2 does not, although all three count fish. Stages 25 and 30
    // add the fourth slot to the usual second and third.
    const Case cases[] = {
        {1, {false, true, true, false}},   {25, {false, true, true, true}},  {30, {false, true, true, true}},
        {2, {false, false, false, false}}, {24, {true, false, false, false}}, {28, {true, false, false, false}},
        {8, {false, false, false, false}}, {31, {false, true, true, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stage);
        Started(k.stage, true, false);
        EXPECT_EQ(SlotsShown(), k.shown);
    }
    // With the first slot shown, the fish stages keep it and the pearl and starfish stages hide it.
    for (const auto& [stage, first] : {std::pair{2, true}, std::pair{13, true}, std::pair{8, false}, std::pair{20, false}}) {
        SCOPED_TRACE(stage);
        Started(stage, true, true);
        EXPECT_EQ(SlotsShown(), (std::vector<bool>{first, false, false, false}));
    }
}

TEST_F(CounterTest, AnOrdinaryStageSwitchesTheCounterOffAndItsClockNeverRuns) {
    Counter& c = Started(5);
    // The component sits on the Hud object itself, so the whole HUD goes off with it. Hud and Text
    // still reach the labels, as they look objects up whether active or not.
    EXPECT_FALSE(c.gameObject().activeSelf());
    UntilPlaying();
    EatFish(50);
    Run(100.f);
    // The labels keep the scene's placeholders, so neither the clock nor the count has been
    // written.
    EXPECT_EQ(Text("Timer"), "--:--");
    EXPECT_EQ(Text("CountPanel/Count"), "-");
    EXPECT_EQ(Outcome(), "");
}

TEST_F(CounterTest, WithoutAStageManagerTheClockDoesNotRun) {
    // The interface scene alone, before its stage's content has loaded.
    game::CommonDefine::SetCurrentStage(2);
    // Load always adds the stage manager and the player, so this scene is written by hand.
    std::filesystem::create_directories(_folder / "Scenes");
    finbite_test::WriteFile(_folder / "Scenes" / "Stage.json", R"({"objects": [)" + HudNode(kCounter) + "]}");
    ASSERT_TRUE(engine::SceneManager::LoadScene("Stage"));
    Run(2.f);
    EXPECT_FLOAT_EQ(_rt->world.FindObjectOfType<Counter>()->startTimer(), 60.f);
    EXPECT_EQ(Text("Timer"), "01:00");
}

TEST_F(CounterTest, TheStageManagerStartingFirstStillSubscribesTheStagesOwnGoal) {
    // The scene's default counts fish; stage 20 counts pearls, and the stage manager's news comes first.
    Counter& c = Started(20, /*hudFirst=*/false);
    UntilPlaying();
    // Ten fish are already more than the goal of 6, so a counter still listening for fish would
    // clear here with the wrong count.
    EatFish(10);
    EatPearls(6);
    EXPECT_EQ(c.currentEat(), 6);
    EXPECT_EQ(Outcome(), "clear");
    EXPECT_EQ(Text("CountPanel/Count"), "6/6");
}

// ---- the hub's fish icons ----

class FishOnHubTest : public finbite_test::GoalsFixture {
protected:
    void LoadSlot(int stage, bool shouldSetPosition) {
        std::string icons, refs;
        // Icon names count from 1 like the stages, so Fish_17 belongs to stage 17. One loop writes
        // both the children and the references to them, which keeps the two in the same order.
        for (int i = 1; i <= 40; ++i) {
            icons += std::string(i > 1 ? "," : "") + R"({"name": "Fish_)" + std::to_string(i) + R"(", "active": false})";
            refs += std::string(i > 1 ? "," : "") + R"("/Hud/Slot/Fish_)" + std::to_string(i) + R"(")";
        }
        const std::string hud = R"({"name": "Hud", "children": [{"name": "Slot", "transform": {"position": [10, 20]},
            "components": [{"type": "FishOnHub", "_listFishs": [)" + refs + R"(], "ShouldSetPosition": )" +
                                (shouldSetPosition ? "true" : "false") + R"(, "_desiredPositon": [-40, 20, 0]}],
            "children": [{"name": "Bubble"}, )" + icons + "]}]}";
        Load(stage, hud);
        _rt->StepFrames(1);  // the destroyed icons go at the end of the frame
    }
};

TEST_F(FishOnHubTest, KeepsOnlyTheCurrentStagesIconAndMovesAsideOnFourKindStages) {
    for (const int stage : {1, 17, 25, 40}) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::to_string(stage) + (move ? " moving" : ""));
            LoadSlot(stage, move);
            auto* slot = Hud("Slot").GetComponent<game::FishOnHub>();
            ASSERT_NE(slot->MainFish(), nullptr);
            EXPECT_EQ(slot->MainFish()->name, "Fish_" + std::to_string(stage));
            EXPECT_TRUE(slot->MainFish()->activeSelf());
            // The bubble and the kept icon are all that is left.
            EXPECT_EQ(Hud("Slot").transform().childCount(), 2u);
            // Moving takes both the flag and a stage with four kinds of fish; of the stages tried
            // here only 25 qualifies.
            const bool moved = move && (stage == 25);
            EXPECT_EQ(Hud("Slot").transform().localPosition(), moved ? glm::vec3(-40, 20, 0) : glm::vec3(10, 20, 0));
        }
    }
}

TEST_F(FishOnHubTest, AStageBeyondTheIconsKeepsNone) {
    LoadSlot(41, false);
    EXPECT_EQ(Hud("Slot").GetComponent<game::FishOnHub>()->MainFish(), nullptr);
    EXPECT_EQ(Hud("Slot").transform().childCount(), 1u);
}

TEST_F(FishOnHubTest, FindFishsTakesEveryChildButTheBubbles) {
    LoadSlot(3, false);
    engine::Transform& slot = Hud("Slot").transform();
    engine::GameObject::Create("SmallBubble", &slot);
    engine::GameObject::Create("Fish_B", &slot);
    auto* hub = Hud("Slot").GetComponent<game::FishOnHub>();
    // The slot now holds Bubble, Fish_3, SmallBubble and Fish_B. Fish_3 was listed before and must
    // appear once, so the list is rebuilt rather than added to.
    hub->FindFishs();
    const auto info = engine::TypeRegistry::Find("FishOnHub");
    ASSERT_TRUE(info);
    // The list is read by its field name through the type registry, where references come back as
    // paths without a leading slash.
    const auto list = (*info)->GetMember(*hub, "_listFishs");
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (const auto& ref : *list) names.push_back(ref.get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Hud/Slot/Fish_3", "Hud/Slot/Fish_B"}));
}

}  // namespace

/*
 * Plays whole stages in time attack and checks the clock, the carried time and how each stage
 * ends. Started saves a carried time if one is given, loads the stage and subscribes to its end; a
 * test then passes time with Run, raises the player's meal events and reads the labels and
 * Outcome. The carried time lives in the saved store, so it has to be written before the scene
 * loads. On an ordinary stage it is part of the clock, while a bonus stage keeps it apart until
 * the end.
 */
#include "game/goals/CounterAttackMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/goals/Counter.h"
#include "tests/game/goals/GoalsFixture.h"

using game::Counter;
using game::CounterAttackMode;

namespace {

const char* const kAttack = R"({"type": "CounterAttackMode", "_lblTimer": "/Hud/Timer:UILabel",
    "_lblTotalFish": "/Hud/CountPanel/Count:UILabel",
    "_listFishOnHub": ["/Hud/Slot0", "/Hud/Slot1", "/Hud/Slot2", "/Hud/Slot3"]})";

class CounterAttackModeTest : public finbite_test::GoalsFixture {
protected:
    CounterAttackMode& Started(int stage, float carried = 0.f) {
        if (carried != 0.f) CounterAttackMode::SetTimeRemain(carried);
        Load(stage, HudNode(kAttack));
        WatchEnds();
        return *_rt->world.FindObjectOfType<CounterAttackMode>(true);
    }
};

TEST_F(CounterAttackModeTest, FromNothingEachStageStartsWithItsOwnAllowanceAndHoursAreNotShown) {
    struct Case {
        int stage;
        float carried;
        const char* clock;
    };
    // Stage 1 gives 90 seconds; with 3650 carried that makes 3740, or 1 hour 2 minutes 20 seconds,
    // shown as 02:20. Stage 35 gives 150, and 125 + 150 = 275 shows as 04:35.
    for (const Case k : {Case{1, 0.f, "01:30"}, Case{40, 0.f, "05:00"}, Case{4, 0.f, "00:30"},
                         Case{1, 3650.f, "02:20"}, Case{35, 125.f, "04:35"}}) {
        SCOPED_TRACE(k.stage);
        // The rows share one store and Started writes nothing for a carried 0, so the key is
        // removed to keep one row's time out of the next.
        engine::Prefs::DeleteKey(CounterAttackMode::Time_Remain);
        CounterAttackMode& c = Started(k.stage, k.carried);
        EXPECT_EQ(Text("Timer"), k.clock);
        EXPECT_FLOAT_EQ(c.GetRemainSecond(), k.carried + CounterAttackMode::GetAddTimeForStage(k.stage));
        // An ordinary stage has nothing to count: its count panel is hidden and its goal out of reach.
        EXPECT_FALSE(Hud("CountPanel").activeSelf());
        EXPECT_EQ(c.bonusStageType(), Counter::BonusStageType::AttackModeStage);
        EXPECT_EQ(c.totalRequired(), CounterAttackMode::UnreachableGoal);
    }
}

TEST_F(CounterAttackModeTest, TheAllowanceTableMatchesTheBonusClocksAndIsZeroOutsideTheStages) {
    for (const Counter::BonusStats& b : Counter::BonusStages)
        EXPECT_FLOAT_EQ(CounterAttackMode::GetAddTimeForStage(b.stage), b.seconds) << b.stage;
    EXPECT_FLOAT_EQ(CounterAttackMode::GetAddTimeForStage(0), 0.f);
    EXPECT_FLOAT_EQ(CounterAttackMode::GetAddTimeForStage(41), 0.f);
    EXPECT_FLOAT_EQ(CounterAttackMode::GetAddTimeForStage(21), 120.f);
    EXPECT_FLOAT_EQ(CounterAttackMode::GetAddTimeForStage(35), 150.f);
}

TEST_F(CounterAttackModeTest, TheClockRunsOnlyWhileTheFishIsInPlay) {
    CounterAttackMode& c = Started(3);
    Run(1.f);  // dropping in
    EXPECT_FALSE(c.shouldUpdate());
    EXPECT_FLOAT_EQ(c.startTimer(), 45.f);
    UntilPlaying();
    Run(0.1f);
    EXPECT_TRUE(c.shouldUpdate());
    Run(2.f);
    EXPECT_NEAR(c.startTimer(), 42.9f, 0.05f);
    EXPECT_EQ(Text("Timer"), "00:42");
    // Only the event is raised here; it has to hold the clock by itself until PlayerDidAppear.
    Player().PlayerDead.Raise();
    const float atDeath = c.startTimer();
    Run(2.f);
    EXPECT_FLOAT_EQ(c.startTimer(), atDeath);
    // A continue drops the fish in again; the clock goes on once it has.
    Player().PlayerDidAppear.Raise();
    Run(1.f);
    EXPECT_NEAR(c.startTimer(), atDeath - 1.f, 0.05f);
    Stage()->GameClear();
    const float atClear = c.startTimer();
    Run(1.f);
    EXPECT_FLOAT_EQ(c.startTimer(), atClear);
}

TEST_F(CounterAttackModeTest, RunningOutOnAnOrdinaryStageIsAlwaysAGameOver) {
    CounterAttackMode& c = Started(4);
    UntilPlaying();
    EatFish(500);
    Run(29.8f);
    EXPECT_EQ(Outcome(), "");
    Run(0.4f);
    EXPECT_EQ(Outcome(), "over");
    EXPECT_FALSE(c.shouldUpdate());
    // The last frame can take the clock a little below zero, and the label must still read 00:00.
    EXPECT_LE(c.GetRemainSecond(), 0.f);
    EXPECT_EQ(Text("Timer"), "00:00");
}

TEST_F(CounterAttackModeTest, AStarfishAddsFiveSecondsOneSecondLate) {
    CounterAttackMode& c = Started(4);
    UntilPlaying();
    const float before = c.startTimer();
    EatStarfish(1);
    // At 0.9 seconds the clock has only lost time; by 1.1 the five seconds have come in, which
    // pins the delay between them.
    Run(0.9f);
    EXPECT_NEAR(c.startTimer(), before - 0.9f, 0.05f);
    Run(0.2f);
    EXPECT_NEAR(c.startTimer(), before - 1.1f + 5.f, 0.05f);
    EXPECT_EQ(c.currentEat(), 1);
}

TEST_F(CounterAttackModeTest, AStarfishHalfASecondBeforeTheEndDoesNotSaveTheStage) {
    CounterAttackMode& c = Started(4);
    UntilPlaying();
    Run(29.5f);
    ASSERT_EQ(Outcome(), "");
    EatStarfish(1);
    // Half a second is left but the reward needs a whole one, so the clock reaches zero first.
    Run(0.6f);
    EXPECT_EQ(Outcome(), "over");
    EXPECT_EQ(_ends, std::vector<bool>{false});
    Run(1.f);
    EXPECT_FALSE(c.shouldUpdate()) << "the late seconds do not restart the clock";
}

TEST_F(CounterAttackModeTest, ABonusStageRunsItsOwnClockAndAddsWhatIsLeftToTheCarriedTime) {
    CounterAttackMode& c = Started(20, 100.f);
    EXPECT_EQ(c.bonusStageType(), Counter::BonusStageType::EatPearl);
    EXPECT_EQ(c.totalRequired(), 6);
    // The carried 100 seconds are not shown; added in, they would read 02:10.
    EXPECT_EQ(Text("Timer"), "00:30");
    EXPECT_TRUE(Hud("CountPanel").activeSelf());
    EXPECT_EQ(SlotsShown(), (std::vector<bool>{false, false, false, false}));
    UntilPlaying();
    Run(18.f);
    EatPearls(5);
    EXPECT_EQ(Outcome(), "");
    EatPearls(1);
    EXPECT_EQ(Outcome(), "clear");
    EXPECT_EQ(Text("CountPanel/Count"), "6/6");
    EXPECT_NEAR(c.GetRemainSecond(), 100.f + 12.f, 0.05f);
}

TEST_F(CounterAttackModeTest, ABonusStageClockThatRunsOutClearsWithMoreThanFourFifths) {
    // Four fifths of 40 is exactly 32, which is not more than four fifths, so 33 is the least that
    // clears.
    for (const auto& [eaten, outcome] : {std::pair{32, "over"}, std::pair{33, "clear"}}) {
        SCOPED_TRACE(eaten);
        _ends.clear();
        Started(8);
        UntilPlaying();
        EatStarfish(eaten);
        // Each of those starfish also brought its five seconds, on a bonus stage too.
        Run(70.2f);
        EXPECT_EQ(Outcome(), "");
        // 32 starfish add 160 seconds to the 70, so the clock ends at 230 and the run reaches
        // 231.2. With 33 it ends at 235 and the run reaches 236.2.
        Run(5.f * static_cast<float>(eaten) + 1.f);
        EXPECT_EQ(Outcome(), outcome);
    }
}

TEST_F(CounterAttackModeTest, TheCarriedTimeIsASavedFloatThatDefaultsToZero) {
    EXPECT_FLOAT_EQ(CounterAttackMode::GetTimeRemain(), 0.f);
    CounterAttackMode::SetTimeRemain(12.5f);
    // Reading by the literal key pins the stored name, since a changed one would lose time already
    // saved.
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("Time_Attack_Mode_Remain"), 12.5f);
    EXPECT_FLOAT_EQ(CounterAttackMode::GetTimeRemain(), 12.5f);
}

}  // namespace

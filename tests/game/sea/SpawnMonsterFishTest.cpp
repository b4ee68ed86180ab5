/*
 * Checks a monster spawner that works in one of two ways: it sends monsters across the stage on a
 * schedule, or it keeps one roaming monster and replaces it after its death. Each test configures
 * a spawner, steps the runtime until a monster is there and compares game time with the expected
 * window. Marks and traced wave sounds are the other evidence. The stage's IsGameEnd flag holds
 * back new monsters in both ways while the timers run on, and in roaming the order of a death and
 * the stage's end decides whether the cap applies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/sea/SpawnMonsterFish.h"
#include "tests/game/sea/SpawnerFixture.h"

using engine::GameObject;
using engine::Ref;
using fish_test::Set;
using game::Fish;
using game::FishSize;
using game::SpawnMonsterFish;

namespace {

class SpawnMonsterFishTest : public spawner_test::SpawnerStage {
protected:
    void SetUp() override {
        SpawnerStage::SetUp();
        // The trace is shared by the whole program, so sounds from an earlier test would be
        // counted here.
        engine::Trace::Clear();
    }

    // A spawner at (0, -3) with a monster template and two spawn points 20 units to either side.
    SpawnMonsterFish* Spawner(const nlohmann::json& settings) {
        fish_test::FishOptions o;
        o.size = FishSize::Monster;
        o.limitSpeedMove = {3.f, 1.f};
        o.rangeTime = {2.f, 4.f};
        SpawnMonsterFish* s = MakeSpawner<SpawnMonsterFish>("Monsters", {0.f, -3.f, 0.f}, "Shark", o);
        // The path names the template built by the line above, so the object must exist first.
        Set(*s, "_monsterPrefaps", "Monsters/Shark:Fish");
        Set(*s, "_spawnPointList", {{20.f, 7.f, 0.f}, {-20.f, 7.f, 0.f}});
        // A range of 3 gives whole-number heights of 0, 1 or 2 above the spawner.
        Set(*s, "_rangeSpawnY", 3);
        // Applied last, so a test's own settings win over the defaults above.
        for (auto it = settings.begin(); it != settings.end(); ++it) Set(*s, it.key(), *it);
        return s;
    }
    // Looks the child up by name, which still finds it after the spawner has switched it off.
    Fish* Template(const SpawnMonsterFish& s) const { return s.transform().Find("Shark")->gameObject().GetComponent<Fish>(); }
    // The spawner's monsters still there (not its template).
    static std::vector<Fish*> Monsters(const SpawnMonsterFish& s) { return Spawned(s); }
    // Steps until the spawner has `n` monsters, at most `seconds`; the time it took, or -1.
    double RunUntilMonsters(const SpawnMonsterFish& s, std::size_t n, float seconds) {
        const double from = engine::Time::time();
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f); ++frame) {
            // Tested before the step, so a count that already fits gives 0. The match is exact:
            // more than n monsters does not count as reaching it.
            if (Monsters(s).size() == n) return engine::Time::time() - from;
            rt->StepFrames(1);
        }
        // The last step of the loop has not been tested yet, so the count is checked once more.
        return Monsters(s).size() == n ? engine::Time::time() - from : -1.0;
    }
    static std::vector<std::string> WaveSounds() {
        std::vector<std::string> out;
        // Taking the sounds also empties the trace, so each call returns only the waves since the
        // previous one. The prefix test leaves other sounds out.
        for (const nlohmann::json& r : engine::Trace::Take(engine::Trace::kSounds))
            if (r.at("name").get<std::string>().rfind("SE_Wave_", 0) == 0) out.push_back(r.at("name"));
        return out;
    }
};

// ---- crossing ----

TEST_F(SpawnMonsterFishTest, ACrossingMonsterSwimsItsDistanceAwayFromItsSideAndIsGoneWithinTheCrossingTime) {
    SpawnMonsterFish* s = Spawner({{"_minTimeSpawn", 8.f}, {"_maxTimeSpawn", 10.f}, {"_shouldSpawnFromStart", true}});
    rt->StepFrames(1);
    EXPECT_FALSE(Template(*s)->gameObject().activeSelf());

    // Negative until a first monster has appeared, as there is no gap to measure before that.
    double appeared = -1.0;
    int fromRight = 0, fromLeft = 0;
    for (int crossing = 0; crossing < 5; ++crossing) {
        SCOPED_TRACE(crossing);
        // Longer than the longest gap of 13 s between two appearances.
        ASSERT_GE(RunUntilMonsters(*s, 1, 16.f), 0.0);
        const double now = engine::Time::time();
        if (appeared >= 0.0) {
            // 3 s plus random(8, 10), counted from the previous appearance.
            EXPECT_GE(now - appeared, 11.0 - 0.02);
            EXPECT_LE(now - appeared, 13.0 + 0.02);
        }
        appeared = now;
        Fish* monster = Monsters(*s)[0];
        // Watches for the end of the crossing, when the plain pointer is no longer usable.
        Ref<Fish> alive = monster;
        const engine::Transform& t = monster->transform();
        EXPECT_EQ(t.parent(), &s->transform());
        EXPECT_TRUE(monster->ShouldFollow) << "the crossing moves it, not its wandering";
        const float startX = t.localPosition().x;
        // The spawner stands at y = -3, so adding 3 gives the height above it. The spawn points
        // lie at 7, which would show here if their y were used.
        const float heightAbove = t.position().y + 3.f;
        EXPECT_EQ(heightAbove, std::floor(heightAbove)) << "a whole-number height, the point's own y unused";
        EXPECT_GE(heightAbove, 0.f);
        EXPECT_LE(heightAbove, 2.f);
        // The direction of travel: -1 from the right-hand point and 1 from the left-hand one.
        const float s_ = startX > 0.f ? -1.f : 1.f;
        (startX > 0.f ? fromRight : fromLeft) += 1;
        // The monster may already have moved for a frame or so: 40 units in 6 s is about 0.11 a
        // frame.
        EXPECT_NEAR(std::abs(startX), 20.f, 0.35f);
        EXPECT_EQ(t.localScale().x > 0.f, s_ > 0.f) << "it faces the way it crosses";
        ASSERT_FALSE(marks->marks.empty());
        EXPECT_EQ(marks->marks.back(), &t);

        // Linear: half way after half the time; gone between 6 and 8 s after it appeared.
        float lastX = startX;
        // The position is kept before each step, because the step that ends the crossing also
        // removes the monster. The limit of 9 s stops the loop if it never leaves.
        while (alive.IsAlive() && engine::Time::time() - appeared < 9.0) {
            lastX = alive->transform().localPosition().x;
            rt->StepFrames(1);
        }
        const double crossed = engine::Time::time() - appeared;
        EXPECT_FALSE(alive.IsAlive());
        EXPECT_GE(crossed, 6.0 - 0.02);
        EXPECT_LE(crossed, 8.0 + 0.04);
        EXPECT_NEAR(lastX, startX + s_ * 40.f, 0.5f) << "40 units across";
    }
    // Five crossings must have used both spawn points.
    EXPECT_GT(fromRight, 0);
    EXPECT_GT(fromLeft, 0);
    EXPECT_TRUE(WaveSounds().empty()) << "crossings come without a sound";
}

TEST_F(SpawnMonsterFishTest, AMonsterThatDiesOnItsCrossingLeavesNoTweenBehindAndTheCrossingsGoOn) {
    // With both times at 8 s the gap between appearances is a fixed 3 + 8 = 11 s.
    SpawnMonsterFish* s = Spawner({{"_minTimeSpawn", 8.f}, {"_maxTimeSpawn", 8.f}, {"_shouldSpawnFromStart", true}});
    rt->StepFrames(1);
    ASSERT_GE(RunUntilMonsters(*s, 1, 1.f), 0.0);
    // The crossing is a single tween. It has to end with the monster, or it would go on moving an
    // object that is gone.
    EXPECT_EQ(engine::tween::TweenManager::Current().Count(), 1);
    Ref<Fish> monster = Monsters(*s)[0];
    // Two seconds and one frame of the 11 s are used up before the wait below, which leaves just
    // under 9 s.
    Run(2.f);
    monster->DeadImmediately();
    rt->StepFrames(1);
    EXPECT_FALSE(monster.IsAlive());
    EXPECT_EQ(engine::tween::TweenManager::Current().Count(), 0);
    // The next one still comes 11 s after the first appeared.
    EXPECT_GE(RunUntilMonsters(*s, 1, 10.f), 8.9);
}

TEST_F(SpawnMonsterFishTest, CrossingsWaitForTheirFirstTimeAndSkipWhileTheStageIsOver) {
    SpawnMonsterFish* s = Spawner({{"_minTimeSpawn", 4.f}, {"_maxTimeSpawn", 6.f}});
    rt->StepFrames(1);
    const double first = RunUntilMonsters(*s, 1, 8.f);
    // The first wait is the plain 4 to 6 s. The extra 3 s between crossings do not apply to it.
    EXPECT_GE(first, 4.0 - 0.02);
    EXPECT_LE(first, 6.0 + 0.02);

    stage->IsGameEnd = true;
    // Long enough for the monster already crossing to leave and for several more to fall due.
    Run(40.f);
    EXPECT_TRUE(Monsters(*s).empty()) << "nothing crosses while the stage is over";
    stage->IsGameEnd = false;
    // The longest gap is 3 + 6 = 9 s, so 10 s must contain the next crossing.
    EXPECT_GE(RunUntilMonsters(*s, 1, 10.f), 0.0) << "the schedule ran on";
}

TEST_F(SpawnMonsterFishTest, WithoutSpawnPointsTheMonsterAppearsWhereItsTemplateIs) {
    SpawnMonsterFish* s = Spawner({{"_minTimeSpawn", 4.f}, {"_maxTimeSpawn", 6.f}, {"_shouldSpawnFromStart", true}});
    Set(*s, "_spawnPointList", nlohmann::json::array());
    // With the list of points emptied, the template's own place is all that is left to start from.
    Template(*s)->transform().SetLocalPosition({5.f, 1.f, 0.f});
    rt->StepFrames(1);
    ASSERT_GE(RunUntilMonsters(*s, 1, 1.f), 0.0);
    // The crossing has already begun when the monster is seen, so x has a tolerance, while y does
    // not change.
    EXPECT_NEAR(Monsters(*s)[0]->transform().localPosition().x, 5.f, 0.25f) << "where it started its crossing";
    EXPECT_FLOAT_EQ(Monsters(*s)[0]->transform().localPosition().y, 1.f);
}

// ---- roaming ----

TEST_F(SpawnMonsterFishTest, TheFirstRoamingMonsterComesWithAWaveSoundAndAMarkAndWandersOnItsOwn) {
    SpawnMonsterFish* s = Spawner({{"_minTimeSpawn", 4.f}, {"_maxTimeSpawn", 9.f}, {"_shouldSpawnAfterDead", true}});
    Set(*Template(*s), "_shouldAutoSetUpForFish", true);
    rt->StepFrames(1);
    const double first = RunUntilMonsters(*s, 1, 6.f);
    // The first monster is expected 2 to 4 s in, although the settings ask for 4 to 9.
    EXPECT_GE(first, 2.0 - 0.02);
    EXPECT_LE(first, 4.0 + 0.02);
    EXPECT_EQ(s->CurrentQuantity(), 1);
    const std::vector<std::string> waves = WaveSounds();
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_TRUE(waves[0] == "SE_Wave_1" || waves[0] == "SE_Wave_2") << waves[0];

    Fish* monster = Monsters(*s)[0];
    EXPECT_FALSE(monster->ShouldFollow);
    // At or left of the middle it faces right, otherwise left, so it always heads inward.
    EXPECT_EQ(monster->transform().localScale().x > 0.f, monster->transform().localPosition().x <= 0.f);
    ASSERT_EQ(marks->marks.size(), 1u);
    EXPECT_EQ(marks->marks[0], &monster->transform());
    // Its own set-up needs these frames; the band is read only afterwards.
    rt->StepFrames(2);
    EXPECT_EQ(monster->LimitHorizontalBand(), glm::vec2(-11.5f, 11.5f)) << "it set itself up";
    // One listener on the death event, through which a replacement can be arranged.
    EXPECT_EQ(monster->FishDead.Count(), 1u);

    // Every bounce off a side of its band shows the mark again.
    monster->ToLimitHorizontal.Raise(&monster->transform());
    EXPECT_EQ(marks->marks.size(), 2u);
}

TEST_F(SpawnMonsterFishTest, ADeadRoamingMonsterIsReplacedAFewSecondsLaterUntilTheCapIsReached) {
    SpawnMonsterFish* s = Spawner(
        {{"_minTimeSpawn", 2.f}, {"_maxTimeSpawn", 3.f}, {"_shouldSpawnAfterDead", true}, {"_maxQuantity", 2}});
    rt->StepFrames(1);
    ASSERT_GE(RunUntilMonsters(*s, 1, 3.f), 0.0);
    // Death while the stage is running is the normal case, which leads to a replacement as long as
    // the cap allows one.
    Monsters(*s)[0]->DeadInto(player->transform().position(), 0.f);
    const double replaced = RunUntilMonsters(*s, 1, 6.f);
    EXPECT_GE(replaced, 1.5 - 0.02);
    EXPECT_LE(replaced, 4.5 + 0.02);
    // This counts the monsters made so far, not those alive, and it is the number held against the
    // cap.
    EXPECT_EQ(s->CurrentQuantity(), 2);

    // The second was the last this stage allows: nothing replaces it.
    Monsters(*s)[0]->DeadImmediately();
    // Far beyond the longest replacement delay of 4.5 s.
    Run(30.f);
    EXPECT_TRUE(Monsters(*s).empty());
    EXPECT_EQ(s->CurrentQuantity(), 2);
    EXPECT_EQ(WaveSounds().size(), 2u);
}

TEST_F(SpawnMonsterFishTest, EveryRoamingMonsterComesWithTheFirstOrTheSecondWaveSoundNeverAThird) {
    SpawnMonsterFish* s = Spawner({{"_minTimeSpawn", 2.f}, {"_maxTimeSpawn", 3.f}, {"_shouldSpawnAfterDead", true}});
    rt->StepFrames(1);
    std::vector<std::string> waves;
    for (int i = 0; i < 16; ++i) {
        ASSERT_GE(RunUntilMonsters(*s, 1, 6.f), 0.0) << "monster " << i;
        // Collected in every round, since each read empties the trace.
        for (const std::string& w : WaveSounds()) waves.push_back(w);
        Monsters(*s)[0]->DeadImmediately();
        // Lets the removal finish, so the next wait starts from zero monsters instead of finding
        // the dead one.
        rt->StepFrames(1);
    }
    ASSERT_EQ(waves.size(), 16u);
    int first = 0, second = 0;
    for (const std::string& w : waves) {
        EXPECT_TRUE(w == "SE_Wave_1" || w == "SE_Wave_2") << w;
        first += w == "SE_Wave_1";
        second += w == "SE_Wave_2";
    }
    // Both sounds must turn up among sixteen draws.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
}

TEST_F(SpawnMonsterFishTest, AMonsterLostWithTheStageComesBackOnceTheStageGoesOnWhateverTheCap) {
    SpawnMonsterFish* s = Spawner(
        {{"_minTimeSpawn", 2.f}, {"_maxTimeSpawn", 3.f}, {"_shouldSpawnAfterDead", true}, {"_maxQuantity", 1}});
    rt->StepFrames(1);
    ASSERT_GE(RunUntilMonsters(*s, 1, 3.f), 0.0);
    // Set before the death: a monster lost while the stage is over takes another path, one that
    // does not ask about the cap.
    stage->IsGameEnd = true;  // the player was bitten
    Monsters(*s)[0]->DeadImmediately();
    // Longer than any replacement delay and several of the 2 s checks, so it is the stage's state
    // that holds the monster back.
    Run(9.f);
    EXPECT_TRUE(Monsters(*s).empty()) << "nothing while the stage is over";
    stage->IsGameEnd = false;  // a continue
    const double back = RunUntilMonsters(*s, 1, 3.f);
    EXPECT_GE(back, 0.0);
    EXPECT_LE(back, 2.0 + 0.02) << "the check comes every 2 s";
    EXPECT_EQ(s->CurrentQuantity(), 2) << "past the cap of 1";
}

TEST_F(SpawnMonsterFishTest, AReplacementDueWhileTheStageIsOverWaitsForTheStageToGoOn) {
    SpawnMonsterFish* s = Spawner(
        {{"_minTimeSpawn", 2.f}, {"_maxTimeSpawn", 3.f}, {"_shouldSpawnAfterDead", true}, {"_maxQuantity", 5}});
    rt->StepFrames(1);
    ASSERT_GE(RunUntilMonsters(*s, 1, 3.f), 0.0);
    // The opposite order to a loss after the stage's end: the monster dies while the stage runs,
    // so a replacement is already under way when the stage stops.
    Monsters(*s)[0]->DeadImmediately();
    rt->StepFrames(1);
    stage->IsGameEnd = true;  // the stage ends while the replacement is on its way
    Run(8.f);
    EXPECT_TRUE(Monsters(*s).empty());
    // The replacement that fell due was not counted, because no monster was made.
    EXPECT_EQ(s->CurrentQuantity(), 1);
    stage->IsGameEnd = false;
    // The held-back replacement comes at the next 2 s check, with no new delay of its own.
    EXPECT_GE(RunUntilMonsters(*s, 1, 2.1f), 0.0);
    EXPECT_EQ(s->CurrentQuantity(), 2);
}

}  // namespace

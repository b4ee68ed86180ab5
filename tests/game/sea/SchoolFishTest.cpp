/*
 * Follows schools of fish from their spawning to the death of their last member. Spawner() sets up
 * a spawner with small defaults that a test can override, and OneSchool() uses it to get a single
 * started school. The tests then steer or kill members through ListFish and check that
 * TargetFish() is the one fish whose ShouldFollow is off. Spawning tests count schools batch by
 * batch instead. Tests that try several seeds or cases call Restart() before they build the next
 * spawner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/sea/SchoolFish.h"
#include "game/sea/SpawnSchoolFish.h"
#include "tests/game/sea/SpawnerFixture.h"

using engine::GameObject;
using engine::Ref;
using fish_test::Set;
using game::Fish;
using game::FishSize;
using game::SchoolFish;
using game::SpawnSchoolFish;
using spawner_test::Balance;

namespace {

class SchoolFishTest : public spawner_test::SpawnerStage {
protected:
    // A school spawner at (-12, -3) whose template is a Small fish; timed mode unless told otherwise.
    SpawnSchoolFish* Spawner(int fishPerSchool, const nlohmann::json& settings = nlohmann::json::object()) {
        // The defaults draw members from -1 to 1 around the school's middle and give four possible
        // heights.
        fish_test::FishOptions o;
        o.size = FishSize::Small;
        SpawnSchoolFish* s = MakeSpawner<SpawnSchoolFish>("Schools", {-12.f, -3.f, 0.f}, "Member", o);
        Set(*s, "_numberOfFishSchool", fishPerSchool);
        Set(*s, "_offsetRandomFrom", -1.f);
        Set(*s, "_offsetRandomTo", 1.f);
        Set(*s, "_rangeSpawn", 4);
        // The caller's settings go in last so that they win over the defaults above. Their keys
        // are the spawner's field names.
        for (auto it = settings.begin(); it != settings.end(); ++it) Set(*s, it.key(), *it);
        return s;
    }
    // Schools are children of their spawner. One that is being destroyed can still be found there,
    // so it is filtered out.
    static std::vector<SchoolFish*> Schools(const SpawnSchoolFish& s) {
        std::vector<SchoolFish*> out;
        for (SchoolFish* school : s.gameObject().GetComponentsInChildren<SchoolFish>())
            if (!school->IsDestroying()) out.push_back(school);
        return out;
    }
    // One school of `n`, built and started.
    SchoolFish& OneSchool(int n) {
        // A cap of 1 and a gap of 100 s keep a second school away for the length of a test. Three
        // frames are enough for the spawner's routine to wait, build the school and let it start.
        Spawner(n, {{"_maxQuantity", 1}, {"_rateSpawn", 1}, {"_timeSpawn", 100.f}, {"_shouldSpawnFirstTime", true}});
        rt->StepFrames(3);
        std::vector<SchoolFish*> schools = Schools(*_spawner());
        // A fatal assertion cannot be used in a function that returns a value, so at() below stops
        // the test with an exception if no school came.
        EXPECT_EQ(schools.size(), 1u);
        return *schools.at(0);
    }
    // The lookup is by type, so it suits tests that keep one spawner on the stage.
    SpawnSchoolFish* _spawner() const { return rt->world.FindObjectOfType<SpawnSchoolFish>(); }
    // A fresh stage, for tests that try several seeds or cases.
    void Restart() {
        // The test framework still runs its own SetUp before and TearDown after the test, so this
        // order keeps the calls paired. Spawners and schools must be fetched again afterwards.
        TearDown();
        SetUp();
    }
    // A fish with ShouldFollow off counts as a leader. A healthy school gives exactly 1, whatever
    // its size.
    static int Leaders(const SchoolFish& school) {
        int n = 0;
        for (const Ref<Fish>& f : school.ListFish) n += f->ShouldFollow ? 0 : 1;
        return n;
    }
};

// ---- building ----

TEST_F(SchoolFishTest, ASchoolIsBuiltAroundTheOriginThenMovedRightOfTheSpawnerWithItsFirstFishLeading) {
    SchoolFish& school = OneSchool(5);
    const GameObject& object = school.gameObject();
    EXPECT_EQ(object.name, "SchoolFish");
    EXPECT_EQ(object.transform().parent(), &_spawner()->transform());
    const glm::vec3 at = object.transform().position();
    // The school stands half a unit right of the spawner: -12 + 0.5. Its height is -3 plus a whole
    // number from 0 to 3, which gives -3 to 0.
    EXPECT_FLOAT_EQ(at.x, -11.5f);
    EXPECT_FLOAT_EQ(at.y - std::floor(at.y), 0.f) << "a whole-number height above the spawner";
    EXPECT_GE(at.y, -3.f);
    EXPECT_LE(at.y, 0.f);

    ASSERT_EQ(school.ListFish.size(), 5u);
    EXPECT_EQ(school.TotalFish, 5);
    EXPECT_EQ(object.transform().childCount(), 5u);
    Fish* lead = school.ListFish[0].get();
    EXPECT_EQ(school.TargetFish(), lead);
    EXPECT_EQ(Leaders(school), 1);
    EXPECT_FALSE(lead->ShouldFollow);
    // The lead's first course was drawn at the origin (the stage's middle): it heads right.
    EXPECT_GT(lead->DirectionMove().x, 0.f);

    const std::vector<glm::vec3>& places = school.ListDistanceAndFactor();
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(glm::vec2(places[0]), glm::vec2(0.f)) << "the lead fish's own place";
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        // A place is the lead's position minus the member's. With both offsets drawn from -1 to 1
        // the gap is at most 1 - (-1) = 2 on an axis. The z part is no depth but a factor, which
        // is why the lead's place is compared in x and y alone.
        EXPECT_LE(std::abs(places[i].x), 2.f);
        EXPECT_LE(std::abs(places[i].y), 2.f);
        EXPECT_GE(places[i].z, 0.01f);
        EXPECT_LE(places[i].z, 0.05f);
        EXPECT_EQ(school.ListFish[i]->DirectionMove(), lead->DirectionMove());
        // One listener on each fish's death: with two, a single death would be handled twice.
        EXPECT_EQ(school.ListFish[i]->FishDead.Count(), 1u);
    }
    EXPECT_GE(school.CountTime(), 5.f);
    EXPECT_LE(school.CountTime(), 8.f);
}

TEST_F(SchoolFishTest, TimedModeOpensWithOneSchoolThenBringsNoneToTheRatePerBatchAndMayPassTheCap) {
    // Over many seeds: the first batch is exactly one school, every later one 0..3, and the cap of 2 is
    // tested once before a batch, so a batch that begins under it can pass it.
    bool passedTheCap = false;
    std::set<int> batchSizes;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Restart();
        // The seed is set before the spawner exists, so its draws depend on the seed alone.
        engine::Random::InitState(seed);
        SpawnSchoolFish* s =
            Spawner(1, {{"_maxQuantity", 2}, {"_rateSpawn", 3}, {"_timeSpawn", 2.f}, {"_shouldSpawnFirstTime", true}});
        rt->StepFrames(3);
        ASSERT_EQ(Schools(*s).size(), 1u) << "seed " << seed;
        int before = 1;
        for (int batch = 0; batch < 6; ++batch) {
            Run(2.f);
            const int now = s->CurrentQuantity();
            // A batch is measured just when it began under the cap. From 1 school a batch of 3
            // gives 4, past the cap of 2, and from then on the number must stand still.
            if (before < 2) batchSizes.insert(now - before);
            else EXPECT_EQ(now, before) << "no batch once the cap is reached";
            before = now;
        }
        EXPECT_EQ(static_cast<int>(Schools(*s).size()), s->CurrentQuantity());
        passedTheCap = passedTheCap || s->CurrentQuantity() > 2;
    }
    EXPECT_TRUE(passedTheCap);
    // The set must hold each size from 0 to 3, so both an empty batch and a full one have to turn
    // up among the seeds.
    EXPECT_EQ(batchSizes, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(SchoolFishTest, TimedModeWithoutAFirstSchoolWaitsItsTimeAndBalanceModeBringsTheRecordsRateUncapped) {
    SpawnSchoolFish* timed = Spawner(2, {{"_maxQuantity", 5}, {"_rateSpawn", 1}, {"_timeSpawn", 3.f}});
    rt->StepFrames(1);
    Run(2.9f);
    EXPECT_EQ(timed->CurrentQuantity(), 0);

    Restart();
    SpawnSchoolFish* balanced = Spawner(2, {{"UseBallanceList", true},
                                            {"_maxQuantity", 1},
                                            {"_shouldSpawnFirstTime", true},
                                            {"_listBalance", {Balance(1, 1.f, 0.f, 2), Balance(1, 1.f, 0.f, 3)}}});
    rt->StepFrames(1);
    EXPECT_EQ(balanced->CurrentQuantity(), 2) << "the first batch at once";
    Run(1.05f);
    // The first record brings 2 per batch: 2 at once, 4 after a second. Once the player has grown,
    // the second record applies and brings 3, so 4 + 3 = 7.
    EXPECT_EQ(balanced->CurrentQuantity(), 4) << "neither the record's total nor the cap limits it";
    Grow(FishSize::Normal);
    Run(1.f);
    EXPECT_EQ(balanced->CurrentQuantity(), 7);
    EXPECT_EQ(Schools(*balanced).size(), 7u);

    stage->IsGameEnd = true;
    Run(3.f);
    EXPECT_EQ(balanced->CurrentQuantity(), 7) << "nothing while the stage is over";
    stage->IsGameEnd = false;
    Run(1.f);
    // Batches missed while the stage was over are not made up: one batch of 3 comes, 7 + 3 = 10.
    EXPECT_EQ(balanced->CurrentQuantity(), 10);
}

// ---- swimming together ----

TEST_F(SchoolFishTest, FollowersCloseUpOnTheirPlacesBesideTheLeadAndTurnWhenItTurns) {
    SchoolFish& school = OneSchool(4);
    Fish* lead = school.TargetFish();
    ASSERT_NE(lead, nullptr);
    // Three seconds is less than the shortest first countdown of 5 s, so the fish at index 0 still
    // leads and the loop can start at 1.
    Run(3.f);
    const std::vector<glm::vec3>& places = school.ListDistanceAndFactor();
    for (std::size_t i = 1; i < school.ListFish.size(); ++i) {
        const glm::vec3 goal = lead->transform().position() - glm::vec3(places[i].x, places[i].y, 0.f);
        const glm::vec3 p = school.ListFish[i]->transform().position();
        // Followers close in gradually on a moving goal, so the check allows 1.5 units of lag and
        // leaves depth out.
        EXPECT_LT(glm::length(glm::vec2(goal - p)), 1.5f) << i;
    }
    lead->SetDirectionMove({-3.f, 0.5f});
    rt->StepFrames(1);
    for (const Ref<Fish>& f : school.ListFish) EXPECT_EQ(f->DirectionMove(), glm::vec2(-3.f, 0.5f));
}

TEST_F(SchoolFishTest, EveryFewSecondsAnotherFishMayTakeTheLeadAndTheRestFollowIt) {
    SchoolFish& school = OneSchool(6);
    std::set<const Fish*> leads;
    for (int i = 0; i < 12; ++i) {
        // Runs just past the countdown, so each round sees one change of lead. The max() keeps a
        // countdown already below zero from shortening the run.
        Run(std::max(school.CountTime(), 0.f) + 0.05f);
        ASSERT_EQ(Leaders(school), 1);
        ASSERT_NE(school.TargetFish(), nullptr);
        EXPECT_FALSE(school.TargetFish()->ShouldFollow);
        EXPECT_GE(school.CountTime(), 4.f);
        EXPECT_LE(school.CountTime(), 11.f);
        leads.insert(school.TargetFish());
    }
    // A draw may pick the same fish again, so the test asks for more than two different leads in
    // twelve rounds, not for twelve.
    EXPECT_GT(leads.size(), 2u);
}

// ---- deaths ----

TEST_F(SchoolFishTest, AnEatenLeadHandsTheLeadToASurvivorWhoseCourseTheOthersTakeUp) {
    SchoolFish& school = OneSchool(4);
    Fish* lead = school.TargetFish();
    // No frame may pass between this line and the death, or the fish would take up the old lead's
    // course again and the courses would not differ.
    school.ListFish[2]->SetDirectionMove({-2.f, 1.f});  // the one that may lead next swims its own way
    lead->DeadInto(player->transform().position(), 0.12f);
    // The school answers inside DeadInto(): count, list and lead are right before another frame
    // runs.
    EXPECT_EQ(school.TotalFish, 3);
    ASSERT_EQ(school.ListFish.size(), 3u);
    for (const Ref<Fish>& f : school.ListFish) EXPECT_NE(f.get(), lead);
    Fish* next = school.TargetFish();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->ShouldFollow);
    for (const Ref<Fish>& f : school.ListFish)
        EXPECT_EQ(f->DirectionMove(), next->DirectionMove()) << f->gameObject().name;

    // A follower's death leaves the lead alone.
    Fish* follower = school.ListFish[0].get() == next ? school.ListFish[1].get() : school.ListFish[0].get();
    follower->DeadByAnotherFish({0.f, 0.f, 0.f}, 0.12f);
    EXPECT_EQ(school.TargetFish(), next);
    EXPECT_EQ(school.TotalFish, 2);
}

// One way for the last fish to die and the score it should leave: 500 for the player's catch, 0
// for another fish's.
struct LastFishCase {
    const char* how;
    bool byPlayer;
    int score;
};

TEST_F(SchoolFishTest, TheLastFishGoesWithTheSchoolAndPaysTheBonusOnlyWhenThePlayerTookIt) {
    for (const LastFishCase& c : {LastFishCase{"eaten by the player", true, 500}, LastFishCase{"eaten by a fish", false, 0}}) {
        SCOPED_TRACE(c.how);
        // A fresh stage for each case, so the score of the first is not carried into the second.
        Restart();
        SchoolFish& school = OneSchool(1);
        Ref<GameObject> object = &school.gameObject();
        Fish* only = school.ListFish[0].get();
        if (c.byPlayer)
            only->DeadInto(player->transform().position(), 0.12f);
        else
            only->DeadByAnotherFish({0.f, 0.f, 0.f}, 0.12f);
        EXPECT_EQ(stage->GetScore(), c.score);
        rt->StepFrames(1);
        EXPECT_FALSE(object.IsAlive()) << "the school goes with its last fish";
    }
}

TEST_F(SchoolFishTest, AMemberEatenBeforeTheSchoolsFirstFrameCostsOneFishNotTheSchool) {
    // OneSchool() is no use here, because it runs on until the school has started. The loop below
    // stops in the frame where the school first appears.
    Spawner(3, {{"_maxQuantity", 1}, {"_rateSpawn", 1}, {"_timeSpawn", 100.f}, {"_shouldSpawnFirstTime", true}});
    // Run up to the frame in which the school is built: its routine waits one frame, then builds.
    SchoolFish* school = nullptr;
    for (int frame = 0; frame < 4 && !school; ++frame) {
        rt->StepFrames(1);
        const std::vector<SchoolFish*> schools = Schools(*_spawner());
        if (!schools.empty()) school = schools[0];
    }
    ASSERT_NE(school, nullptr);
    ASSERT_FALSE(school->HasStarted()) << "the school starts in the next frame";
    Ref<SchoolFish> alive = school;
    school->ListFish[1]->DeadInto(player->transform().position(), 0.12f);
    rt->StepFrames(2);
    ASSERT_TRUE(alive.IsAlive());
    // The start comes after the death and must not count the dead fish back in: 3 - 1 = 2. If the
    // school had no count before its start, this one death could pass for its last.
    EXPECT_EQ(school->TotalFish, 2);
    EXPECT_EQ(stage->GetScore(), 0) << "no school bonus for one fish of three";
}

}  // namespace

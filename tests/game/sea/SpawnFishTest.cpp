#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/sea/SpawnFish.h"
#include "tests/game/sea/SpawnerFixture.h"

using engine::GameObject;
using fish_test::Get;
using fish_test::Set;
using game::Fish;
using game::FishSize;
using game::SpawnFish;
using spawner_test::Balance;

namespace {

class SpawnFishTest : public spawner_test::SpawnerStage {
protected:
    SpawnFish* Spawner(const nlohmann::json& balance, glm::vec3 position = {-12.f, -3.f, 0.f}) {
        SpawnFish* s = MakeSpawner<SpawnFish>("Spawner", position);
        Set(*s, "_listBalance", balance);
        return s;
    }
    int Count(const SpawnFish& s) const { return static_cast<int>(Spawned(s).size()); }
    // Every fish the spawner made so far is eaten.
    void EatAll(const SpawnFish& s) {
        for (Fish* f : Spawned(s)) f->DeadInto(player->transform().position(), 0.f);
    }
};

TEST_F(SpawnFishTest, AStageTotalCapsTheBatchesAndEatenFishAreNotReplaced) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(5, 1.f, 2.f, 2)}));
    std::vector<int> counts;
    rt->StepFrames(1);  // the spawner starts: the first batch comes at once
    counts.push_back(Count(*s));
    for (int batch = 0; batch < 3; ++batch) {
        Run(1.f);
        counts.push_back(Count(*s));
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 4, 5, 5}));
    EatAll(*s);
    Run(4.f);
    EXPECT_EQ(Count(*s), 0);
    EXPECT_EQ(s->CurrentQuantity(), 5);
}

TEST_F(SpawnFishTest, NewFishAppearRightOfTheSpawnerInTheRecordsBandAndHeadForTheMiddle) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(20, 5.f, 2.5f, 20)}), {-12.f, -3.f, 0.5f});
    rt->StepFrames(1);  // the batch of the start step; the new fish swim one frame of it
    const std::vector<Fish*> fish = Spawned(*s);
    ASSERT_EQ(fish.size(), 20u);
    // One frame covers 0.15 of a step of at most 4 (x) and 2 (y) units a second.
    constexpr float kDrift = 0.011f;
    std::set<float> heights;
    for (const Fish* f : fish) {
        const glm::vec3 p = f->transform().position();
        EXPECT_NEAR(p.x, -11.5f, kDrift);
        EXPECT_GE(p.y, -3.f - kDrift);
        EXPECT_LE(p.y, -0.5f + kDrift);
        EXPECT_FLOAT_EQ(p.z, 0.5f);
        heights.insert(p.y);
        EXPECT_EQ(f->transform().parent(), &s->transform());
        EXPECT_TRUE(f->gameObject().activeSelf());
        // Set up as the spawner leaves it: the band of a Normal fish, a course toward the middle.
        EXPECT_EQ(f->LimitHorizontalBand(), glm::vec2(-12.5f, 12.5f));
        EXPECT_GT(f->DirectionMove().x, 0.f);
    }
    EXPECT_GT(heights.size(), 15u) << "each fish draws its own height";
    EXPECT_FALSE(s->FishPrefap()->gameObject().activeSelf()) << "the template waits, switched off";
}

TEST_F(SpawnFishTest, WithoutASpawnAtTheBeginningTheFirstFishComeAfterTheRecordsTime) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(4, 2.f, 0.f, 1)}));
    Set(*s, "_shouldSpawnFromBegin", false);
    rt->StepFrames(1);
    Run(1.9f);
    EXPECT_EQ(Count(*s), 0);
    Run(0.2f);
    EXPECT_EQ(Count(*s), 1);
}

TEST_F(SpawnFishTest, TheRecordOfTheGrownPlayerTakesOverAndLetsTheSpawnerMakeUpTheDifference) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(2, 1.f, 0.f, 2), Balance(6, 0.5f, 0.f, 3)}));
    rt->StepFrames(1);
    Run(1.5f);
    EXPECT_EQ(Count(*s), 2) << "capped at the Small record's total";
    Grow(FishSize::Normal);
    EXPECT_EQ(s->CurrentBalance().TotalQuantity, 6);
    // The wait under way (1 s, begun at t = 1) ends at t = 2; then batches of 3 every half second.
    Run(0.4f);
    EXPECT_EQ(Count(*s), 2);
    Run(0.2f);
    EXPECT_EQ(Count(*s), 5);
    Run(0.5f);
    EXPECT_EQ(Count(*s), 6);
    Run(2.f);
    EXPECT_EQ(Count(*s), 6);

    // No third record: growing to Big keeps the Normal one.
    Grow(FishSize::Big);
    EXPECT_EQ(s->CurrentBalance().TotalQuantity, 6);
}

TEST_F(SpawnFishTest, AGrowthPastTheOnlyRecordChangesNothing) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(3, 1.f, 0.f, 1)}));
    rt->StepFrames(1);
    Grow(FishSize::Normal);
    EXPECT_EQ(s->CurrentBalance().TotalQuantity, 3);
    Run(3.5f);
    EXPECT_EQ(Count(*s), 3);
}

TEST_F(SpawnFishTest, AnEmptyListMakesNothingAndTriesEveryFrame) {
    SpawnFish* s = Spawner(nlohmann::json::array());
    rt->StepFrames(1);
    Run(1.f);
    EXPECT_EQ(Count(*s), 0);
    EXPECT_EQ(s->CurrentBalance(), game::BalanceInfo{});
    // Growing into a record that is not there changes nothing either.
    Grow(FishSize::Normal);
    EXPECT_EQ(s->CurrentBalance(), game::BalanceInfo{});
}

TEST_F(SpawnFishTest, NothingComesWhileTheStageIsOverButTheScheduleRunsOn) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(10, 1.f, 0.f, 2)}));
    stage->IsGameEnd = true;
    rt->StepFrames(1);
    Run(3.2f);
    EXPECT_EQ(Count(*s), 0);
    EXPECT_EQ(s->CurrentQuantity(), 0);
    // A continue: the next batch of the running schedule brings fish again.
    stage->IsGameEnd = false;
    Run(1.f);
    EXPECT_EQ(Count(*s), 2);
}

TEST_F(SpawnFishTest, ARandomTemplateIsDrawnPerBatchAndSharedByTheWholeBatch) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(60, 1.f, 0.f, 4)}));
    fish_test::FishOptions o;
    o.parent = &s->transform();
    MakeFish("Kind_A", o);
    MakeFish("Kind_B", o);
    MakeFish("Kind_C", o);
    Set(*s, "_shouldRandomOnListPrefabs", true);
    Set(*s, "_listPrefabs", {"Spawner/Kind_A:Fish", "Spawner/Kind_B:Fish", "Spawner/Kind_C:Fish"});
    rt->StepFrames(1);
    for (const char* kind : {"Kind_A", "Kind_B", "Kind_C"})
        EXPECT_FALSE(s->transform().Find(kind)->gameObject().activeSelf()) << kind << " is a template";

    std::set<std::string> kinds;
    std::size_t seen = 0;
    for (int batch = 0; batch < 12; ++batch) {
        const std::vector<Fish*> fish = Spawned(*s);
        ASSERT_EQ(fish.size(), seen + 4);
        std::set<std::string> batchKinds;
        for (std::size_t i = seen; i < fish.size(); ++i) batchKinds.insert(fish[i]->gameObject().name);
        EXPECT_EQ(batchKinds.size(), 1u) << "batch " << batch;
        kinds.insert(batchKinds.begin(), batchKinds.end());
        seen = fish.size();
        Run(1.f);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"Kind_A", "Kind_B", "Kind_C"}))
        << "the spawner's own template is never used in this mode";
}

TEST_F(SpawnFishTest, WithoutATemplateTheFirstChildFishIsTakenAndFetchingTakesAnActiveOne) {
    SpawnFish* s = Spawner(nlohmann::json::array({Balance(1, 1.f, 0.f, 1)}));
    rt->StepFrames(1);
    ASSERT_NE(s->FishPrefap(), nullptr);
    EXPECT_EQ(s->FishPrefap()->gameObject().name, "Template");
    ASSERT_EQ(Count(*s), 1);
    // The stage manager's set-up aid: the template is switched off, so the first active fish is the copy.
    Fish* templ = s->FishPrefap();
    stage->FetchSpawnFishs();
    EXPECT_EQ(s->FishPrefap(), templ) << "a spawner outside the stage manager is not reached";
    s->transform().SetParent(&stage->transform(), true);
    stage->FetchSpawnFishs();
    EXPECT_EQ(s->FishPrefap(), Spawned(*s)[0]);
}

}  // namespace

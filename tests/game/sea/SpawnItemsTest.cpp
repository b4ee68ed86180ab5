// The jellyfish and starfish spawners: batch sizes, caps, placement, schedules and the stage's end.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Random.h"
#include "game/sea/SpawnJellyFish.h"
#include "game/sea/SpawnStarFish.h"
#include "tests/game/sea/ItemFixture.h"

using engine::GameObject;
using engine::Ref;
using game::Item;
using game::ItemType;

using fish_test::Set;

namespace {

// Lays out a spawner with its template as a child and points the spawner at it by path. The
// default wait of 1000 s keeps the schedule out of the way, so a test can call SpawnBatch itself
// and count exactly what each call adds.
class SpawnItemsTest : public fish_test::ItemStage {
protected:
    // A jellyfish spawner at (-5, -6) with its template inside; its schedule waits `wait` seconds
    // between batches after the first, which comes at once.
    game::SpawnJellyFish& Jellies(int rate, int range, float wait = 1000.f, bool withItem = true) {
        GameObject* g = GameObject::Create("Jellies");
        g->transform().SetPosition({-5.f, -6.f, 0.f});
        if (withItem)
            MakeItem("Jelly", ItemType::JellyFish, {0.f, 0.f, 0.f}, &g->transform());
        else
            GameObject::Create("Jelly", &g->transform());
        auto* s = g->AddComponent<game::SpawnJellyFish>();
        // The path holds the fixed object name, so a test that needs several of these spawners
        // destroys one before it makes the next.
        Set(*s, "_jellyFishPrefap", "Jellies/Jelly");
        Set(*s, "_rateSpawn", rate);
        Set(*s, "_rangeSpawn", range);
        // Equal bounds turn the random wait into a fixed one.
        Set(*s, "_minTimeSpawn", wait);
        Set(*s, "_maxTimeSpawn", wait);
        return *s;
    }
    // The name becomes part of the template's path, so two spawners in one test need different
    // names. Unlike the jellyfish spawner, this one makes its first batch only after a full wait.
    game::SpawnStarFish& Stars(int rate, int max, float wait = 1000.f, const std::string& name = "Stars") {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition({2.f, 4.f, 0.f});
        MakeItem("Star", ItemType::StarFish, {0.f, 0.f, 0.f}, &g->transform());
        auto* s = g->AddComponent<game::SpawnStarFish>();
        Set(*s, "_starFishPrefaps", name + "/Star:Item");
        Set(*s, "_rateSpawn", rate);
        Set(*s, "_maxQuantiy", max);
        Set(*s, "_minTimeSpawn", wait);
        Set(*s, "_maxTimeSpawn", wait);
        Set(*s, "_rangeSpawn", 6);
        return *s;
    }
    // The spawned copies: active children of the spawner.
    static std::vector<GameObject*> Spawned(const engine::Behaviour& spawner) {
        std::vector<GameObject*> out;
        // The template is a child as well and is left out only because it is switched off once the
        // spawner has started, so call this after at least one frame.
        for (const auto& child : spawner.gameObject().children())
            if (child->activeSelf() && !child->IsDestroying()) out.push_back(child.get());
        return out;
    }
};

TEST_F(SpawnItemsTest, AJellyfishBatchIsOneToOneLessThanTheRate) {
    struct Case {
        int rate;
        std::set<int> sizes;
    };
    // Sizes run from 1 to rate - 1, so a rate of 4 gives 1, 2 or 3. A rate of 1 would leave no
    // such number and still gives one jellyfish.
    for (const Case& c : {Case{1, {1}}, Case{2, {1}}, Case{4, {1, 2, 3}}}) {
        // A fixed seed makes the draws repeatable, so whether all sizes turn up does not vary
        // between runs.
        engine::Random::InitState(static_cast<std::uint64_t>(c.rate));
        game::SpawnJellyFish& s = Jellies(c.rate, 3);
        rt->StepFrames(2);  // the first batch, at once (the routine's first wait of 0 ends with the frame)
        std::set<int> seen;
        std::size_t before = Spawned(s).size();
        seen.insert(static_cast<int>(before));
        for (int i = 0; i < 60; ++i) {
            s.SpawnBatch();
            const std::size_t now = Spawned(s).size();
            // No frame runs inside this loop, so no jellyfish can leave and the difference is
            // exactly the size of the batch.
            seen.insert(static_cast<int>(now - before));
            before = now;
        }
        EXPECT_EQ(seen, c.sizes) << "rate " << c.rate;
        engine::World::Current().Destroy(&s.gameObject());
        rt->StepFrames(1);
    }
}

TEST_F(SpawnItemsTest, JellyfishRiseFromWholeStepsRightOfTheSpawnerAndGoAtTheTop) {
    engine::Random::InitState(9);
    // A range of 4 allows 0 to 3 whole steps, which from x = -5 gives -5, -4, -3 and -2.
    game::SpawnJellyFish& s = Jellies(6, 4);
    Set(s, "_distanceMove", 10.f);
    rt->StepFrames(2);
    // Six batches in all give enough jellyfish for every one of the four places to be drawn.
    for (int i = 0; i < 5; ++i) s.SpawnBatch();
    std::set<float> xs;
    std::vector<Ref<GameObject>> jellies;
    for (GameObject* j : Spawned(s)) {
        const glm::vec3 p = j->transform().position();
        xs.insert(p.x);
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_NEAR(p.y, -6.f, 0.2f);  // rising already, from the spawner's height
        jellies.emplace_back(j);
    }
    EXPECT_EQ(xs, (std::set<float>{-5.f, -4.f, -3.f, -2.f}));
    // With the two frames already run this is about 24.93 s, just under the shortest rise; the
    // next run ends at about 30.13 s, just past the longest.
    Run(24.9f);
    for (const auto& j : jellies) EXPECT_TRUE(j) << "a rise takes at least 25 s";
    Run(5.2f);
    for (const auto& j : jellies) EXPECT_FALSE(j) << "and at most 30";
}

TEST_F(SpawnItemsTest, AJellyfishTemplateWithoutAnItemIsPlacedAndStays) {
    // A rate of 2 means exactly one copy, and a range of 1 allows only a step of zero, so the
    // position can be compared exactly.
    game::SpawnJellyFish& s = Jellies(2, 1, 1000.f, false);
    rt->StepFrames(2);
    ASSERT_EQ(Spawned(s).size(), 1u);
    GameObject* copy = Spawned(s)[0];
    // Longer than the longest rise of 30 s, after which a jellyfish with an item would be gone.
    Run(35.f);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().position(), glm::vec3(-5.f, -6.f, 0.f));
}

TEST_F(SpawnItemsTest, TheJellyfishScheduleRunsOnWhileTheStageIsOverAndSpawnsNothingThen) {
    game::SpawnJellyFish& s = Jellies(2, 1, 3.f);
    rt->StepFrames(2);
    EXPECT_EQ(Spawned(s).size(), 1u);
    Run(2.9f);
    EXPECT_EQ(Spawned(s).size(), 1u);
    Run(0.2f);
    EXPECT_EQ(Spawned(s).size(), 2u);
    stage->IsGameEnd = true;
    // The batches due at 6 s and 9 s fall into this stretch and are skipped.
    Run(6.f);
    EXPECT_EQ(Spawned(s).size(), 2u);
    stage->IsGameEnd = false;
    // Only the batch due at 12 s is added. The skipped ones are not made up for, or there would be
    // five.
    Run(3.f);
    EXPECT_EQ(Spawned(s).size(), 3u);
}

TEST_F(SpawnItemsTest, TheStarfishCapIsTestedOncePerBatchSoTheLastBatchPassesIt) {
    struct Case {
        int rate, max, reached;
    };
    // The count is compared with the cap before a batch, and the batch is then made whole: at a
    // rate of 7, 49 is still below 50, so seven more make 56. With a rate of 1 and a cap of 4 the
    // count lands on the cap and stops there.
    for (const Case c : {Case{3, 50, 51}, Case{7, 50, 56}, Case{2, 5, 6}, Case{1, 4, 4}}) {
        game::SpawnStarFish& s = Stars(c.rate, c.max);
        rt->StepFrames(1);
        // Far more batches than any case needs to reach its cap; the surplus calls must add
        // nothing.
        for (int i = 0; i < 80; ++i) s.SpawnBatch();
        EXPECT_EQ(s.CurrentQuantity(), c.reached) << "rate " << c.rate << " cap " << c.max;
        EXPECT_EQ(static_cast<int>(Spawned(s).size()), c.reached);
        engine::World::Current().Destroy(&s.gameObject());
        rt->StepFrames(1);
    }
}

TEST_F(SpawnItemsTest, StarfishComeAtASpawnPointOrAWholeStepRightOfTheSpawner) {
    game::SpawnStarFish& points = Stars(12, 50);
    // The points are relative to the spawner at (2, 4), so (1, 2) becomes (3, 6) and (-3, 0.5)
    // becomes (-1, 4.5).
    Set(points, "_spawnPointList", nlohmann::json::array({{1, 2, 0}, {-3, 0.5, 0}}));
    rt->StepFrames(1);
    points.SpawnBatch();
    std::set<std::pair<float, float>> at;
    for (GameObject* star : Spawned(points)) {
        // Rising already: compare at the moment of the spawn through x, and y within one frame's rise.
        const glm::vec3 p = star->transform().position();
        // Rounding to the nearest half unit takes out the small rise so far, and the set folds the
        // twelve stars into the distinct places used.
        at.insert({p.x, std::round(p.y * 2.f) / 2.f});
        EXPECT_EQ(star->transform().parent(), &points.transform());
    }
    EXPECT_EQ(at, (std::set<std::pair<float, float>>{{3.f, 6.f}, {-1.f, 4.5f}}));

    // No points are given here, so the range of 6 applies: 0 to 5 whole steps to the right of x =
    // 2.
    game::SpawnStarFish& steps = Stars(12, 50, 1000.f, "Steps");
    rt->StepFrames(1);
    steps.SpawnBatch();
    for (GameObject* star : Spawned(steps)) {
        const float dx = star->transform().position().x - 2.f;
        EXPECT_EQ(dx, std::round(dx));
        EXPECT_GE(dx, 0.f);
        EXPECT_LT(dx, 6.f);
    }
}

TEST_F(SpawnItemsTest, SinkingStarfishSettleAndStayWhileRisingOnesLeaveAtTheTop) {
    game::SpawnStarFish& sink = Stars(2, 50);
    Set(sink, "_isMoveToBottom", true);
    Set(sink, "_timeFrom", 1.f);
    Set(sink, "_timeTo", 2.f);
    Set(sink, "_distanceFrom", 3.f);
    Set(sink, "_distanceTo", 4.f);
    game::SpawnStarFish& rise = Stars(2, 50, 1000.f, "Rise");
    Set(rise, "_TimeDurationMin", 1.f);
    Set(rise, "_TimeDurationMax", 2.f);
    rt->StepFrames(1);
    sink.SpawnBatch();
    rise.SpawnBatch();
    // References rather than plain pointers, because these stars are expected to be destroyed
    // during the run.
    std::vector<Ref<GameObject>> risers;
    for (GameObject* g : Spawned(rise)) risers.emplace_back(g);
    // Just past the longest time of 2 s given to both spawners, so every rise and every descent
    // has ended.
    Run(2.1f);
    for (const auto& r : risers) EXPECT_FALSE(r);
    ASSERT_EQ(Spawned(sink).size(), 2u);
    for (GameObject* star : Spawned(sink)) {
        // Measured down from the spawner's height of 4.
        const float below = 4.f - star->transform().position().y;
        EXPECT_GE(below, 3.f - 0.76f) << "sunk by 3 to 4 units (bobbing up to 0.75 above)";
        EXPECT_LE(below, 4.f + 1e-3f);
    }
    // Ten times the longest descent: a star that has settled must not be removed later.
    Run(20.f);
    EXPECT_EQ(Spawned(sink).size(), 2u);
}

TEST_F(SpawnItemsTest, TheStarfishScheduleWaitsBeforeEveryBatchAndSkipsThemWhileTheStageIsOver) {
    game::SpawnStarFish& s = Stars(1, 50, 2.f);
    // No batch comes at the start, so nothing exists until the first wait of 2 s is over.
    Run(1.9f);
    EXPECT_EQ(s.CurrentQuantity(), 0);
    Run(0.2f);
    EXPECT_EQ(s.CurrentQuantity(), 1);
    stage->IsGameEnd = true;
    // Batches due at 4 s and 6 s are skipped; the one at 8 s falls into the last run and brings
    // the count to 2.
    Run(4.f);
    EXPECT_EQ(s.CurrentQuantity(), 1);
    stage->IsGameEnd = false;
    Run(2.f);
    EXPECT_EQ(s.CurrentQuantity(), 2);
}

}  // namespace

// Items on their own: how they drift, how they are taken, what they look like in time attack, and mines.
#include <cmath>
#include <functional>
#include <set>

#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/TweenPosition.h"
#include "tests/game/DrawSeeds.h"
#include "tests/game/stage/StageServiceFakes.h"
#include "tests/game/sea/ItemFixture.h"

using engine::GameObject;
using engine::Ref;
using game::Item;
using game::ItemType;

using fish_test::Set;

namespace {

// These tests build an item through the stage fixture, start one movement or contact, step the
// runtime by frames or seconds, and compare what is left in the world with the expected result.
// Items may be destroyed while the frames run, so tests that expect a removal hold a Ref and ask
// it before touching the item. Contact with mines is also judged by the sound and vibration
// traces, which are emptied beforehand so that earlier entries don't count.
FINBITE_REGISTER_COMPONENT(finbite_test::FakeFacade)

using fish_test::ItemStage;

class ItemTest : public ItemStage {
protected:
    // Runs frames until the item is gone (at most `limit` seconds); answers when it went, in seconds
    // from now, and the last local y it showed.
    struct Drift {
        // Stays at -1 when the limit passes with the item still there, so callers can tell a
        // timeout from a removal.
        float removedAfter = -1.f;
        float lastLocalY = 0.f;
    };
    // The height is read before each step because the item can't be asked once the step has
    // removed it. The result is therefore the height shown one frame before the removal, and the
    // time is the count of steps multiplied by the frame length.
    Drift RunUntilRemoved(Item& item, float limit) {
        Ref<Item> ref = &item;
        Drift d;
        const int frames = static_cast<int>(limit * 60.f);
        for (int i = 1; i <= frames; ++i) {
            d.lastLocalY = ref->transform().localPosition().y;
            rt->StepFrames(1);
            if (!ref) {
                d.removedAfter = static_cast<float>(i) * kFrame;
                return d;
            }
        }
        return d;
    }
};

// Each case runs with three seeds, since time and distance may be drawn from a range. Heights are
// compared in local space: under a parent at y 3 an item placed at world y 1 starts at local -2,
// so a rise of 20 has to end at 18.
TEST_F(ItemTest, EveryRiseGoesItsDistanceInItsTimeAndRemovesTheItemAtTheTop) {
    struct Case {
        const char* name;
        std::function<void(Item&)> start;
        float distanceMin, distanceMax, secondsMin, secondsMax;
    };
    const Case cases[] = {
        {"MoveToTopThenRemove", [](Item& i) { i.MoveToTopThenRemove(); }, 20.f, 20.f, 10.f, 12.f},
        {"MoveToTopWithDuration(3, 4)", [](Item& i) { i.MoveToTopWithDuration(3.f, 4.f); }, 22.f, 22.f, 3.f, 4.f},
        {"MoveToTopWithDuration(3, 4, 7)", [](Item& i) { i.MoveToTopWithDuration(3.f, 4.f, 7.f); }, 7.f, 7.f, 3.f, 4.f},
        {"MoveToTopWithDurationNDistance(2, 3, 5, 6)",
         [](Item& i) { i.MoveToTopWithDurationNDistance(2.f, 3.f, 5.f, 6.f); }, 5.f, 6.f, 2.f, 3.f},
    };
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({0.f, 3.f, 0.f});
    for (const Case& c : cases) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            engine::Random::InitState(seed);
            Item* item = MakeItem("Bubble", ItemType::StunItem, {1.f, 1.f, 0.f}, &parent->transform());
            const float startY = item->transform().localPosition().y;
            c.start(*item);
            // Fifteen seconds is more than the longest case of twelve, so running out of time
            // means the item was never removed.
            const Drift d = RunUntilRemoved(*item, 15.f);
            ASSERT_GT(d.removedAfter, 0.f) << c.name << " was never removed";
            // The time may be one frame short or two frames over, as removal can only be noticed
            // on whole frames.
            EXPECT_GE(d.removedAfter, c.secondsMin - kFrame) << c.name;
            EXPECT_LE(d.removedAfter, c.secondsMax + 2.f * kFrame) << c.name;
            // The last height is from the frame before the removal, yet it must be within 0.001 of
            // the full distance. At 20 units in 10 seconds one frame is about 0.033 units, so an
            // item removed before it had shown its end position would fail here.
            EXPECT_GE(d.lastLocalY - startY, c.distanceMin - 1e-3f) << c.name;
            EXPECT_LE(d.lastLocalY - startY, c.distanceMax + 1e-3f) << c.name;
        }
    }
    // The first one takes a whole number of seconds: 10, 11 or 12, each of them, never 13.
    std::set<int> wholeSeconds;
    for (std::uint64_t seed = 4; seed <= 27; ++seed) {
        engine::Random::InitState(seed);
        Item* item = MakeItem("Star", ItemType::StarFish, {}, &parent->transform());
        item->MoveToTopThenRemove();
        // The limit of 14 lets a wrong 13 second rise finish and show up in the set. A timeout
        // gives -1, which passes the whole number check but then spoils the set comparison.
        const float t = RunUntilRemoved(*item, 14.f).removedAfter;
        EXPECT_NEAR(t, std::round(t), 2.f * kFrame) << t;
        wholeSeconds.insert(static_cast<int>(std::round(t)));
    }
    EXPECT_EQ(wholeSeconds, (std::set<int>{10, 11, 12}));
}

// The sink takes 2 seconds for 4 units. The bob that follows goes 0.75 up in 2.5 seconds and back
// down in another 2.5, between -4 and -3.25.
TEST_F(ItemTest, ASunkenStarfishSinksEvenlyThenBobsOnGameTimeAndNeverLeaves) {
    Item* star = MakeItem("Star", ItemType::StarFish, {2.f, 0.f, 0.f});
    star->MoveToBottomWithDuration(2.f, 2.f, 4.f);
    Run(1.f);
    EXPECT_NEAR(star->transform().localPosition().y, -2.f, 0.05f);  // linear: half way at half time
    Run(1.f);
    EXPECT_NEAR(star->transform().localPosition().y, -4.f, 0.05f);
    // At 4.5 seconds in all, the star is 2.5 seconds into its bob and at the highest point.
    Run(2.5f);
    EXPECT_NEAR(star->transform().localPosition().y, -3.25f, 0.05f);
    // The pause holds it where it is.
    engine::Time::SetTimeScale(0.f);
    Run(1.f);
    EXPECT_NEAR(star->transform().localPosition().y, -3.25f, 0.05f);
    engine::Time::SetTimeScale(1.f);
    Run(2.5f);
    EXPECT_NEAR(star->transform().localPosition().y, -4.f, 0.05f);
    Run(30.f);
    ASSERT_TRUE(star->gameObject().activeInHierarchy());
    EXPECT_FALSE(star->IsDestroying());
    const float y = star->transform().localPosition().y;
    EXPECT_GE(y, -4.f - 1e-3f);
    EXPECT_LE(y, -3.25f + 1e-3f);
    EXPECT_FLOAT_EQ(star->transform().localPosition().x, 2.f);
}

TEST_F(ItemTest, ATakenItemShrinksIntoTheMouthAndIsGoneAfterPointOneTwoSeconds) {
    Item* pearl = MakeItem("Pearl", ItemType::Pearl, {2.f, 0.f, 0.f});
    Ref<Item> ref = pearl;
    pearl->GetInto({0.f, 0.f, 0.f});
    EXPECT_TRUE(pearl->IsGet);
    // The two runs lie on either side of 0.12 seconds: at 0.05 the item is still shrinking and
    // moving towards x 0, at 0.15 it is gone.
    Run(0.05f);
    ASSERT_TRUE(ref);
    EXPECT_LT(pearl->transform().localScale().x, 1.f);
    EXPECT_LT(pearl->transform().position().x, 2.f);
    Run(0.1f);
    EXPECT_FALSE(ref);

    // Taken at once.
    Item* star = MakeItem("Star", ItemType::StarFish);
    ref = star;
    star->GetImmediately();
    EXPECT_TRUE(star->IsGet);
    // IsGet is set within the call, but the removal is only checked after a frame has run.
    rt->StepFrames(1);
    EXPECT_FALSE(ref);
}

TEST_F(ItemTest, ATakenStunBubbleBurstsWhereItWasTakenAndShrinksAtTheSlowerRate) {
    GameObject* sea = GameObject::Create("Sea");
    GameObject* burst = GameObject::Create("StunImg");
    burst->transform().SetLocalScale({0.5f, 0.5f, 1.f});
    Item* stun = MakeItem("Stun", ItemType::StunItem, {2.f, 0.f, 0.f}, &sea->transform());
    Item* plain = MakeItem("Plain", ItemType::SpeedUp, {2.f, 2.f, 0.f}, &sea->transform());
    Set(*stun, "_stunImg", "StunImg");
    Set(*plain, "_stunImg", "StunImg");  // only a stun bubble bursts
    // The template is switched off so that CountNamed, which counts active objects by default,
    // sees copies only. One copy after both items are taken means the plain item made none.
    burst->SetActive(false);
    Ref<Item> stunRef = stun, plainRef = plain;
    stun->GetInto({0.f, 1.f, 0.f});
    plain->GetInto({0.f, 3.f, 0.f});

    ASSERT_EQ(CountNamed("StunImg"), 1);
    GameObject* copy = nullptr;
    for (const auto& child : sea->children())
        if (child->name == "StunImg") copy = child.get();
    ASSERT_NE(copy, nullptr) << "the burst lives beside the item";
    // The burst appears at the point given to GetInto, not at the item's own place of (2, 0, 0).
    EXPECT_EQ(copy->transform().position(), glm::vec3(0.f, 1.f, 0.f));
    EXPECT_FLOAT_EQ(copy->transform().localScale().x, 0.5f);

    Run(0.1f);
    ASSERT_TRUE(stunRef && plainRef);
    // Both were taken in the same frame, so the larger scale after 0.1 seconds shows the slower
    // shrinking. Both are still gone by 0.15.
    EXPECT_GT(stun->transform().localScale().x, plain->transform().localScale().x);
    Run(0.05f);
    EXPECT_FALSE(stunRef);
    EXPECT_FALSE(plainRef);
    EXPECT_TRUE(copy->activeSelf());
    // Now 0.45 seconds after the taking, the burst has risen one unit from y 1 and grown from
    // scale 0.5 to 2.5. By 0.55 it must have been removed.
    Run(0.3f);
    EXPECT_NEAR(copy->transform().position().y, 2.f, 0.05f);
    EXPECT_NEAR(copy->transform().localScale().x, 2.5f, 0.05f);
    Run(0.1f);
    EXPECT_EQ(CountNamed("StunImg"), 0);
}

// The prefab is written with scale 2 so that the expected 0.6 can only come from the item setting
// it.
TEST_F(ItemTest, InTimeAttackAStarfishWearsTheTimerSpriteAndHidesItsOwn) {
    _folder.Write("Resources/Prefaps/TimerSprite.json", R"({"name": "TimerSprite", "transform": {"scale": [2, 2, 1]}})");
    auto* facade = GameObject::Create("Ads")->AddComponent<finbite_test::FakeFacade>();
    struct Case {
        game::GameMode mode;
        ItemType type;
        bool timer;
    };
    for (const Case c : {Case{game::GameMode::TimeAttack, ItemType::StarFish, true},
                         Case{game::GameMode::Normal, ItemType::StarFish, false},
                         Case{game::GameMode::TimeAttack, ItemType::Pearl, false}}) {
        // The mode is set before the item is made, because the item's start step in the next frame
        // is where the timer would be put on.
        facade->mode = c.mode;
        Item* item = MakeItem("Item", c.type, {1.f, 1.f, 0.f});
        rt->StepFrames(1);
        const engine::Transform* timer = item->transform().Find("TimerSprite");
        EXPECT_EQ(timer != nullptr, c.timer);
        EXPECT_EQ(item->GetComponent<engine::SpriteRenderer>()->enabled(), !c.timer);
        if (!timer) continue;
        EXPECT_TRUE(timer->gameObject().activeSelf());
        EXPECT_EQ(timer->localPosition(), glm::vec3(0.f));
        EXPECT_EQ(timer->localScale(), glm::vec3(0.6f));
    }
}

// The camera shows y from -5 to 5. The second item is far off to the side, and the third is in the
// middle of the view but has no sprite renderer.
TEST_F(ItemTest, AnItemIsVisibleOnlyWithARendererThatTheCameraSees) {
    Item* seen = MakeItem("Seen", ItemType::StarFish, {3.f, 2.f, 0.f});
    Item* away = MakeItem("Away", ItemType::StarFish, {40.f, 2.f, 0.f});
    Item* bare = MakeItem("Bare", ItemType::StarFish, {0.f, 0.f, 0.f}, nullptr, false);
    rt->StepFrames(1);
    EXPECT_TRUE(seen->IsVisible());
    EXPECT_FALSE(away->IsVisible());
    EXPECT_FALSE(bare->IsVisible());
}

TEST_F(ItemTest, AnItemTakenBeforeItsStartStaysTaken) {
    Item* pearl = MakeItem("Pearl", ItemType::Pearl);
    pearl->GetInto({1.f, 0.f, 0.f});
    // One frame is much shorter than the 0.12 seconds of the taking, so the pearl still exists and
    // its flag can be read.
    rt->StepFrames(1);  // its start step comes now
    EXPECT_TRUE(pearl->IsGet);
}

// ---- mines ----

class MineTest : public ItemStage {};

TEST_F(MineTest, AFishSetsAMineOffWhenTheDrawIsAtMostFiftyAndDiesInTheBlast) {
    bool sawBlast = false, sawSurvivor = false;
    float x = -8.f;
    // The draws of 50 and 51 first: they tell "at most fifty" from "below fifty" and "at most fifty-one".
    std::vector<std::uint64_t> seeds{draw_seeds::SeedGiving(50), draw_seeds::SeedGiving(51)};
    for (std::uint64_t seed = 1; seed <= 10; ++seed) seeds.push_back(seed);
    for (std::uint64_t seed : seeds) {
        engine::Random::InitState(seed);
        // This draw forecasts the mine's own. The seed is then set again so that the mine gets the
        // same number, which holds only while nothing else draws in between.
        const bool expectBlast = engine::Random::Range(0, 100) <= 50;
        engine::Random::InitState(seed);
        Item* mine = MakeMine("Mine", {x, 2.f, 0.f});
        Ref<Item> mineRef = mine;
        fish_test::FishOptions o;
        o.position = {x, 2.f, 0.f};
        game::Fish* fish = MakeFish("Fish", o);
        Ref<game::Fish> fishRef = fish;
        fish->IsStopMoving = true;
        int deaths = 0;
        bool byPlayer = false;
        // The handler writes to locals of this round, so the fish must not outlive them; it is
        // destroyed before the round ends.
        fish->FishDead.Add([&](game::Fish*, bool p) {
            ++deaths;
            byPlayer = p;
        });
        Sounds();
        rt->StepFrames(3);  // a physics step comes within three frames
        // The Ref is asked first, since a fish that died may already be gone and must not be read.
        EXPECT_EQ(!fishRef || fish->IsDead(), expectBlast) << "seed " << seed;
        EXPECT_EQ(mineRef.IsAlive(), !expectBlast) << "seed " << seed;
        const std::vector<std::string> sounds = Sounds();
        EXPECT_EQ(CountOf(sounds, "SE_Mine_Explode"), expectBlast ? 1 : 0);
        if (expectBlast) {
            sawBlast = true;
            EXPECT_EQ(deaths, 1);
            EXPECT_TRUE(byPlayer) << "a blast counts as the player's kill";
            // The explosion is a copy of the template, switched on, where the mine was.
            bool found = false;
            for (engine::Transform* t : engine::World::Current().FindObjectsOfType<engine::Transform>())
                if (t->gameObject().name == "Explosion" && t->parent() == nullptr) {
                    found = true;
                    EXPECT_NEAR(t->position().x, x, 1e-4f);
                    engine::World::Current().Destroy(&t->gameObject());
                }
            EXPECT_TRUE(found) << "seed " << seed;
        } else {
            sawSurvivor = true;
            if (mineRef) engine::World::Current().Destroy(&mine->gameObject());
        }
        if (fishRef) engine::World::Current().Destroy(&fish->gameObject());
        rt->StepFrames(12);  // the camera shake ends
        x += 1.5f;
    }
    EXPECT_TRUE(sawBlast && sawSurvivor) << "the seeds must show both outcomes";
}

// With one life the hit kills and leaves 0; with two it costs one life and the player goes on with
// 1.
TEST_F(MineTest, ThePlayerAlwaysSetsAMineOffAndAShieldTakesTheHit) {
    for (int lives : {1, 2}) {
        Item* mine = MakeMine("Mine", {3.f, 1.f, 0.f});
        Ref<Item> mineRef = mine;
        game::PlayerController* player = MakePlayer(game::FishSize::Big, {3.f, 1.f, 0.f});
        player->PlayerLive = lives;
        engine::Camera* camera = engine::Camera::main();
        const glm::vec3 cameraAt = camera->transform().position();
        Sounds();
        Vibrations();
        bool shook = false;
        // Frames are stepped singly because the shake ends where it began, so it shows only in the
        // positions between.
        for (int i = 0; i < 3; ++i) {
            rt->StepFrames(1);
            shook = shook || camera->transform().position() != cameraAt;
        }
        EXPECT_FALSE(mineRef.IsAlive());
        EXPECT_EQ(player->IsDead(), lives == 1);
        EXPECT_EQ(player->PlayerLive, lives - 1);
        EXPECT_EQ(CountOf(Sounds(), "SE_Mine_Explode"), 1);
        const std::vector<int> buzz = Vibrations();
        // Only the 40 ms entries are counted, so shorter vibrations in the same frames don't
        // disturb the check.
        EXPECT_EQ(std::count(buzz.begin(), buzz.end(), 40), 1) << "the mine's pop";
        EXPECT_TRUE(shook);
        rt->StepFrames(20);
        EXPECT_NEAR(glm::distance(camera->transform().position(), cameraAt), 0.f, 1e-4f);
        engine::World::Current().Destroy(&player->gameObject());
        rt->StepFrames(1);
    }
}

TEST_F(MineTest, OnlyABoomIsAMine) {
    Item* star = MakeMine("Mine", {0.f, 0.f, 0.f});
    // The trigger and the explosion template stay on the object after the type changes, so the
    // type alone must keep it from going off.
    star->SetTypeOfItem(ItemType::StarFish);
    fish_test::FishOptions o;
    game::Fish* fish = MakeFish("Fish", o);
    game::PlayerController* player = MakePlayer(game::FishSize::Small, {0.f, 0.f, 0.f});
    rt->StepFrames(5);
    EXPECT_FALSE(fish->IsDead());
    EXPECT_FALSE(player->IsDead());
    EXPECT_TRUE(star->gameObject().activeSelf());
    EXPECT_FALSE(star->IsDestroying());
}

}  // namespace

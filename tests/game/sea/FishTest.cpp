/*
 * Drives fish through a headless runtime and checks their whole life: setup, cruising inside a
 * band around the stage, bounces, random course changes, reactions, death and following another
 * fish. MakeFish gives a fish that has not been set up, while CruisingFish runs the setup and then
 * replaces the drawn velocity, leaving the drawn cruising course and timer in place; tests that
 * need those fixed write them by registered name. Frames last a sixtieth of a second, so expected
 * positions can be computed. Random results are checked against their range or repeated from the
 * same seed in the same order of draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "game/sea/FishFollow.h"
#include "tests/game/sea/FishFixture.h"

using engine::GameObject;
using engine::Ref;
using fish_test::FishOptions;
using fish_test::FishStage;
using fish_test::Get;
using fish_test::Set;
using fish_test::Vec2;
using game::Fish;
using game::FishSize;

namespace {

class FishTest : public FishStage {};

// ---- setup ----

struct BandCase {
    FishSize size;
    float setupMargin;
    // The margin after SetDirectionMoveImmediately; it differs from the setup margin for the
    // Monster alone, 4.5 against 1.5.
    float immediateMargin;
};

TEST_F(FishTest, SetupWidensTheBandByTheSizeMarginAndTheSchoolSetupGivesTheMonsterItsOwn) {
    const std::vector<BandCase> cases = {{FishSize::Small, 1.5f, 1.5f},
                                         {FishSize::Normal, 2.5f, 2.5f},
                                         {FishSize::Big, 3.5f, 3.5f},
                                         {FishSize::Monster, 1.5f, 4.5f}};
    for (const BandCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        FishOptions o;
        o.size = c.size;
        Fish* fish = MakeFish("Fish", o);
        fish->SetupForFish();
        EXPECT_EQ(fish->LimitHorizontalBand(), glm::vec2(-10.f - c.setupMargin, 10.f + c.setupMargin));
        EXPECT_EQ(fish->LimitVerticalBand(), glm::vec2(-5.f - c.setupMargin, 5.f + c.setupMargin));

        const glm::vec2 desired = fish->DesiredDirectionMove();
        const float timer = fish->TimeCount();
        // The band is rebuilt from the stage's limits and not widened again: a Small fish keeps
        // -11.5 to 11.5, where a second margin on top would give -13 to 13.
        fish->SetDirectionMoveImmediately({-1.f, 0.5f});
        EXPECT_EQ(fish->LimitHorizontalBand(), glm::vec2(-10.f - c.immediateMargin, 10.f + c.immediateMargin));
        EXPECT_EQ(fish->LimitVerticalBand(), glm::vec2(-5.f - c.immediateMargin, 5.f + c.immediateMargin));
        EXPECT_EQ(fish->DirectionMove(), glm::vec2(-1.f, 0.5f));
        EXPECT_EQ(fish->DesiredDirectionMove(), desired) << "the school setup leaves the cruising course alone";
        EXPECT_EQ(fish->TimeCount(), timer);
        EXPECT_LT(fish->transform().localScale().x, 0.f);
    }
}

struct HeadingCase {
    // World x in the course test, but x relative to the parent in the title test.
    float x;
    bool headsRight;
};

TEST_F(FishTest, ANewCourseHeadsTowardTheMiddleAtACruisingSpeedAndFacesItWithoutATurn) {
    stage->MiddlePoint = 2.f;
    // The middle is moved to 2 so that it differs from the origin. A fish exactly on it goes
    // right; at 2.01 it goes left.
    for (const HeadingCase& c : std::vector<HeadingCase>{{-8.f, true}, {2.f, true}, {2.01f, false}, {9.f, false}}) {
        SCOPED_TRACE(c.x);
        FishOptions o;
        o.position = {c.x, 1.f, 0.f};
        o.rangeTime = {1.f, 3.f};
        Fish* fish = MakeFish("Fish", o);
        fish->transform().SetLocalScale({c.headsRight ? -1.5f : 1.5f, 1.5f, 1.f});
        fish->SetupForFish();
        const glm::vec2 v = fish->DirectionMove();
        EXPECT_EQ(v.x > 0.f, c.headsRight);
        // The horizontal speed is drawn between a quarter of the limit and the limit, here 1 to 4,
        // so a new course does not stand still in x. The vertical speed has no such lower end and
        // may be close to zero.
        EXPECT_GE(std::abs(v.x), 4.f * 0.25f);
        EXPECT_LE(std::abs(v.x), 4.f);
        EXPECT_LE(std::abs(v.y), 2.f);
        EXPECT_EQ(fish->DesiredDirectionMove(), v);
        EXPECT_GE(fish->TimeCount(), 1.f);
        EXPECT_LE(fish->TimeCount(), 3.f);
        EXPECT_EQ(fish->transform().localScale().x, c.headsRight ? 1.5f : -1.5f);
        EXPECT_EQ(State(*fish), "Move_07") << "setup faces the course without the turn animation";
    }
}

TEST_F(FishTest, ATitleFishHeadsByItsLocalXAndOffsetsItsBand) {
    GameObject* spawner = GameObject::Create("Spawner");
    // With the parent at x = 100, both fish are far right of the middle in world terms and would
    // head left if world x counted; by local x, 0 heads right and 0.5 left.
    spawner->transform().SetPosition({100.f, 0.f, 0.f});
    for (const HeadingCase& c : std::vector<HeadingCase>{{0.f, true}, {0.5f, false}}) {
        FishOptions o;
        o.parent = &spawner->transform();
        Fish* fish = MakeFish("TitleFish", o);
        Set(*fish, "_forTitle", true);
        fish->transform().SetLocalPosition({c.x, 0.f, 0.f});
        // The offset's x goes to the lower ends and its y to the upper ends of both bands: -20 + 1
        // = -19 and 20 + 2 = 22, then -6 + 1 = -5 and 6 + 2 = 8. No size margin is added.
        fish->SetupForTitleFish({1.f, 2.f, 0.f}, {-20.f, 20.f}, {-6.f, 6.f});
        EXPECT_EQ(fish->DirectionMove().x > 0.f, c.headsRight) << c.x;
        EXPECT_EQ(fish->LimitHorizontalBand(), glm::vec2(-19.f, 22.f));
        EXPECT_EQ(fish->LimitVerticalBand(), glm::vec2(-5.f, 8.f));
    }
}

TEST_F(FishTest, AHandPlacedFishSetsItselfUpWhenItStarts) {
    Fish* manual = MakeFish("Manual");
    Fish* placed = MakeFish("Placed");
    // The flag must be set before the first frame, when the fish starts. The band then gets the
    // Normal margin, 10 + 2.5 = 12.5; the other fish keeps its zero band until a setup is called.
    Set(*placed, "_shouldAutoSetUpForFish", true);
    rt->StepFrames(1);
    EXPECT_EQ(manual->LimitHorizontalBand(), glm::vec2(0.f));
    EXPECT_EQ(placed->LimitHorizontalBand(), glm::vec2(-12.5f, 12.5f));
    EXPECT_NE(placed->DirectionMove().x, 0.f);
}

// ---- wandering ----

TEST_F(FishTest, EachFrameTheFishCoversAFixedShareOfItsVelocityStep) {
    Fish* fish = CruisingFish("Fish", {3.f, -1.2f}, {.position = {1.f, 2.f, 4.f}});
    rt->StepFrames(1);
    const glm::vec3 p = fish->transform().position();
    // A frame moves the fish by velocity times frame time times 0.15: 3 / 60 * 0.15 = 0.0075, so x
    // ends at 1.0075. The depth z is not touched.
    EXPECT_NEAR(p.x, 1.f + 3.f * kFrame * 0.15f, 1e-6f);
    EXPECT_NEAR(p.y, 2.f - 1.2f * kFrame * 0.15f, 1e-6f);
    EXPECT_EQ(p.z, 4.f);
}

TEST_F(FishTest, FrozenFollowingStunnedAndDeadFishDoNotWander) {
    Fish* stopped = CruisingFish("Stopped", {3.f, 1.f});
    stopped->IsStopMoving = true;
    Fish* following = CruisingFish("Following", {3.f, 1.f});
    following->ShouldFollow = true;
    Fish* stunned = CruisingFish("Stunned", {3.f, 1.f});
    stunned->GetStun();
    Fish* dead = CruisingFish("Dead", {3.f, 1.f});
    dead->GoOutSide();
    dead->transform().position();
    engine::tween::Kill(dead);  // only the wandering is looked at here
    rt->StepFrames(10);
    for (Fish* f : {stopped, following, stunned, dead}) {
        SCOPED_TRACE(f->gameObject().name);
        EXPECT_EQ(f->transform().position(), glm::vec3(0.f));
    }
}

TEST_F(FishTest, CrossingAHorizontalBoundOutwardTurnsTowardTheMiddleOnceAndKeepsThisFramesStep) {
    // The band reaches x = 12.5 for a Normal fish.
    Fish* fish = CruisingFish("Fish", {4.f, 0.f}, {.position = {12.49f, 0.f, 0.f}});
    int raised = 0;
    engine::Transform* raisedWith = nullptr;
    fish->ToLimitHorizontal.Add([&](engine::Transform* t) {
        ++raised;
        raisedWith = t;
    });
    rt->StepFrames(1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(raisedWith, &fish->transform());
    EXPECT_LT(fish->DirectionMove().x, 0.f);
    EXPECT_NEAR(fish->transform().position().x, 12.49f + 4.f * kFrame * 0.15f, 1e-5f)
        << "the turn takes effect from the next frame";
    EXPECT_LT(fish->transform().localScale().x, 0.f);
    EXPECT_EQ(State(*fish), "Turn_07");

    // Already heading inward beyond the other bound: left alone.
    Fish* inward = CruisingFish("Inward", {2.f, 0.f}, {.position = {-14.f, 0.f, 0.f}});
    int inwardRaised = 0;
    inward->ToLimitHorizontal.Add([&](engine::Transform*) { ++inwardRaised; });
    // The inward fish advances 0.005 a frame and is still past -12.5 after five, so being outside
    // is not enough to turn it. The first fish, now heading back, must not raise its event again
    // either.
    rt->StepFrames(5);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(inwardRaised, 0);
    EXPECT_EQ(inward->DirectionMove(), glm::vec2(2.f, 0.f));
}

struct BounceCase {
    float y;
    float vy;
    float expected;
};

TEST_F(FishTest, AVerticalBounceKeepsTheSpeedButCapsItAtTheHighestVerticalSpeed) {
    // Normal band: y in [-7.5, 7.5]; highest vertical speed 2.
    const std::vector<BounceCase> cases = {{7.49f, 9.f, -2.f}, {-7.49f, -9.f, 2.f}, {-7.5f, -1.f, 1.f},
                                           {7.5f, 1.5f, -1.5f}, {8.f, -1.f, -1.f}, {0.f, 9.f, 9.f}};
    // In order: a crossing at speed 9 is capped to 2 at either bound; a fish starting on a bound
    // turns with its speed of 1 or 1.5 kept; one already heading back from 8 is left alone; and 9
    // in mid-band stays 9, so the cap belongs to the bounce.
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.y);
        Fish* fish = CruisingFish("Fish", {0.5f, c.vy}, {.position = {0.f, c.y, 0.f}});
        rt->StepFrames(1);
        EXPECT_FLOAT_EQ(fish->DirectionMove().y, c.expected);
        EXPECT_NEAR(fish->transform().position().y, c.y + c.vy * kFrame * 0.15f, 1e-5f);
        engine::World::Current().Destroy(&fish->gameObject());
    }
}

// The draws a course change makes, in order: the timer, r1, [speed, r2], r3, [vertical speed].
struct Draws {
    float timer, r1, speed = 0.f, r2 = 0.f, r3, vy = 0.f;
};
// Seeds the generator and repeats the fish's own draws. Each call moves the shared sequence on, so
// a conditional draw has to be skipped here exactly when the fish skips it, or later values no
// longer match. The factor is the lowest share of the top speed: 4 * 0.25 gives speeds from 1 to
// 4.
Draws Predict(std::uint64_t seed, glm::vec2 limit, glm::vec2 range, float factor) {
    engine::Random::InitState(seed);
    Draws d{};
    d.timer = engine::Random::Range(range.x, range.y);
    d.r1 = engine::Random::Range(0.f, 100.f);
    if (d.r1 > 50.f) {
        d.speed = engine::Random::Range(limit.x * factor, limit.x);
        d.r2 = engine::Random::Range(0.f, 100.f);
    }
    d.r3 = engine::Random::Range(0.f, 100.f);
    if (d.r3 > 50.f) d.vy = engine::Random::Range(-limit.y, limit.y);
    return d;
}

TEST_F(FishTest, ACourseChangeRedrawsEachAxisWithProbabilityOneHalf) {
    const glm::vec2 limit{4.f, 2.f}, range{1.f, 2.f};
    // One seed for each outcome: x kept / right / left, times y kept / redrawn.
    struct Outcome {
        int x;  // 0 kept, 1 right, -1 left
        bool yRedrawn;
    };
    std::vector<Outcome> wanted = {{0, false}, {0, true}, {1, false}, {-1, true}, {1, true}, {-1, false}};
    for (const Outcome& w : wanted) {
        std::uint64_t seed = 1;
        Draws d{};
        // Tries seeds from 1 up until the draws give the wanted outcome. The rarest outcomes, a
        // new course to one given side with y either kept or redrawn, have a chance of about one
        // in eight, so the search is short.
        for (;; ++seed) {
            d = Predict(seed, limit, range, 0.25f);
            const int x = d.r1 > 50.f ? (d.r2 < 50.f ? 1 : -1) : 0;
            if (x == w.x && (d.r3 > 50.f) == w.yRedrawn) break;
        }
        SCOPED_TRACE(seed);
        FishOptions o;
        o.rangeTime = range;
        Fish* fish = CruisingFish("Fish", {-1.5f, 0.75f}, o);
        // Less than one frame of 1/60 s, so the timer runs out in the next step.
        Set(*fish, "_timeCount", 0.01f);
        // Made unlike the velocity, so that the copy can be seen even when both axes are kept.
        Set(*fish, "_desiredDirectionMove", {0.f, 0.f});
        // Must come after the fish is built, because its setup draws from the same generator and
        // would use up the predicted values.
        engine::Random::InitState(seed);
        rt->StepFrames(1);

        const glm::vec2 expected{w.x == 0 ? -1.5f : w.x * d.speed, w.yRedrawn ? d.vy : 0.75f};
        EXPECT_FLOAT_EQ(fish->DirectionMove().x, expected.x);
        EXPECT_FLOAT_EQ(fish->DirectionMove().y, expected.y);
        EXPECT_EQ(fish->DesiredDirectionMove(), fish->DirectionMove()) << "copied even when nothing changed";
        EXPECT_FLOAT_EQ(fish->TimeCount(), d.timer);
        EXPECT_EQ(fish->transform().localScale().x > 0.f, expected.x > 0.f);
        engine::World::Current().Destroy(&fish->gameObject());
        rt->StepFrames(1);
    }
}

TEST_F(FishTest, APuffedUpFishMakesNoCourseChangeUntilItCalmsDown) {
    FishOptions o;
    // Equal ends make the new timer exactly 5, so a course change can be recognised by that value.
    o.rangeTime = {5.f, 5.f};
    Fish* fish = CruisingFish("Fish", {2.f, 1.f}, o);
    Set(*fish, "_timeCount", 0.05f);
    fish->Defense();
    EXPECT_EQ(fish->DirectionMove(), glm::vec2(1.f, 0.5f));
    rt->StepFrames(30);
    EXPECT_LT(fish->TimeCount(), 0.f) << "the timer runs on below zero";
    EXPECT_EQ(fish->DirectionMove(), glm::vec2(1.f, 0.5f));
    fish->NormalState();
    rt->StepFrames(1);
    EXPECT_FLOAT_EQ(fish->TimeCount(), 5.f) << "the first frame after the defense changes course";
}

// ---- facing ----

TEST_F(FishTest, SettingTheVelocityTurnsTheFishOnlyWhenItFacesTheOtherWay) {
    Fish* fish = CruisingFish("Fish", {1.f, 0.f});
    fish->transform().SetLocalScale({2.f, 2.f, 1.f});
    // The fish animator goes to Move in its first frame, so that frame has to pass before a turn
    // can be observed.
    rt->StepFrames(1);
    fish->SetDirectionMove({3.f, 1.f});
    EXPECT_EQ(State(*fish), "Move_07");
    EXPECT_EQ(fish->transform().localScale().x, 2.f);
    fish->SetDirectionMove({0.f, 1.f});  // not moving right counts as facing left
    EXPECT_EQ(State(*fish), "Turn_07");
    EXPECT_EQ(fish->transform().localScale(), glm::vec3(-2.f, 2.f, 1.f));

    FishOptions o;
    o.renderer = false;
    Fish* plain = CruisingFish("Plain", {1.f, 0.f}, o);
    rt->StepFrames(1);
    plain->SetDirectionMove({-3.f, 0.f});
    EXPECT_GT(plain->transform().localScale().x, 0.f) << "a fish without a sprite renderer never turns";
    EXPECT_EQ(State(*plain), "Move_07");
}

// ---- reactions ----

struct RunCase {
    glm::vec3 threat;
    glm::vec2 expected;
};

TEST_F(FishTest, RunningAwayUsesTheCruisingCourseTimesTheFactorAwayInXTowardInY) {
    // The cruising course (-1.5, 0.5) gives the sizes 4.5 and 1.5 after the factor of 3, and the
    // threat's side gives the signs: from (5, 3) the fish goes left and up. The course's own signs
    // and the current velocity play no part. A threat on the fish's starting point gets the same
    // answer as one to the left and below.
    const std::vector<RunCase> cases = {{{5.f, 3.f, 0.f}, {-4.5f, 1.5f}},
                                        {{-5.f, -3.f, 0.f}, {4.5f, -1.5f}},
                                        {{0.f, 0.f, 0.f}, {4.5f, -1.5f}}};
    for (const RunCase& c : cases) {
        Fish* fish = CruisingFish("Fish", {1.f, 1.f});
        Set(*fish, "_desiredDirectionMove", {-1.5f, 0.5f});
        fish->Defense();  // the halving does not touch the run
        rt->StepFrames(1);
        fish->RunAway(c.threat);
        EXPECT_EQ(fish->DirectionMove(), c.expected);
        EXPECT_EQ(fish->DesiredDirectionMove(), glm::vec2(-1.5f, 0.5f));
        EXPECT_EQ(fish->transform().localScale().x > 0.f, c.expected.x > 0.f);
        EXPECT_EQ(Get(*fish, "_flipCourotine"), false);
        engine::World::Current().Destroy(&fish->gameObject());
    }
}

TEST_F(FishTest, DefenseHalvesTheVelocityAndSwitchesTheBodyEdgeOffNormalStateDoublesWhateverItIs) {
    FishOptions o;
    o.edge = true;
    Fish* fish = CruisingFish("Fish", {2.f, -1.f}, o);
    auto* edge = fish->GetComponent<engine::EdgeCollider2D>();
    rt->StepFrames(1);
    EXPECT_TRUE(fish->CanReaction());
    fish->Defense();
    EXPECT_TRUE(fish->IsOnDefenseState);
    EXPECT_FALSE(fish->CanReaction());
    EXPECT_EQ(State(*fish), "Defense_07");
    EXPECT_EQ(fish->DirectionMove(), glm::vec2(1.f, -0.5f));
    EXPECT_FALSE(edge->enabled());
    // Doubling acts on this value: -3 becomes -6, and the earlier (2, -1) is not brought back.
    fish->SetDirectionMove({-3.f, 0.25f});  // a bounce while puffed up
    fish->DiscardDefense();
    EXPECT_EQ(State(*fish), "BackToNormal_07");
    fish->NormalState();
    EXPECT_FALSE(fish->IsOnDefenseState);
    EXPECT_EQ(State(*fish), "Move_07");
    EXPECT_EQ(fish->DirectionMove(), glm::vec2(-6.f, 0.5f));
    EXPECT_TRUE(edge->enabled());

    // The object is freed in the next step, so the pointer may still be used in this frame.
    fish->DeadImmediately();
    fish->Defense();
    EXPECT_FALSE(fish->IsOnDefenseState) << "a dead fish does not puff up";
}

TEST_F(FishTest, TwoStunsOneSecondApartEndFourSecondsAfterTheFirstAndPauseTheFishsTweens) {
    Fish* fish = CruisingFish("Fish", {3.f, 0.f});
    float value = 0.f;
    // Climbs one unit a second while it runs. Because it targets the fish, the stun holds it at 0,
    // and the first tenth of a second after waking is enough to see it move.
    engine::tween::To([&] { return value; }, [&](float v) { value = v; }, 10.f, 10.f)
        .SetEase(engine::tween::Ease::Linear)
        .SetTarget(fish);
    fish->GetStun();
    EXPECT_TRUE(fish->IsStun());
    EXPECT_FALSE(fish->CanReaction());
    Run(1.f);
    fish->GetStun();
    // This is 3.9 s after the first stun, and the next run ends at 4.1 s. Had the second stun
    // extended the first, the fish would sleep until 5 s.
    Run(2.9f);
    EXPECT_TRUE(fish->IsStun());
    EXPECT_EQ(fish->transform().position().x, 0.f);
    EXPECT_EQ(value, 0.f);
    Run(0.2f);
    EXPECT_FALSE(fish->IsStun()) << "the first wake-up clears the stun";
    EXPECT_GT(fish->transform().position().x, 0.f);
    EXPECT_GT(value, 0.f);
}

// ---- death ----

struct DeathCase {
    bool byPlayer;
    float duration;
};

TEST_F(FishTest, DyingRaisesFishDeadAtOnceShrinksIntoThePointAndIsRemovedAfterTwiceTheDuration) {
    for (const DeathCase& c : std::vector<DeathCase>{{true, 0.5f}, {false, 0.5f}, {true, 0.f}}) {
        SCOPED_TRACE(c.duration);
        Fish* fish = CruisingFish("Fish", {3.f, 0.f}, {.position = {1.f, 1.f, 0.f}});
        fish->transform().SetLocalScale({2.f, 2.f, 1.f});
        Ref<GameObject> object = &fish->gameObject();
        std::vector<std::pair<Fish*, bool>> raised;
        fish->FishDead.Add([&](Fish* f, bool byPlayer) { raised.emplace_back(f, byPlayer); });
        const glm::vec3 mouth{4.f, -2.f, 0.f};
        if (c.byPlayer)
            fish->DeadInto(mouth, c.duration);
        else
            fish->DeadByAnotherFish(mouth, c.duration);
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0], std::make_pair(fish, c.byPlayer));
        EXPECT_TRUE(fish->IsDead());
        fish->DeadInto(mouth, c.duration);
        fish->DeadImmediately();
        fish->GoOutSide();
        EXPECT_EQ(raised.size(), 1u) << "a fish dies once";

        if (c.duration > 0.f) {
            // For a duration of 0.5 s: about 0.52 s sees the shrink finished, 0.92 s the object
            // still there, and 1.02 s, past twice the duration, the object gone.
            Run(c.duration + 0.02f);
            ASSERT_TRUE(object.IsAlive());
            EXPECT_NEAR(fish->transform().position().x, mouth.x, 1e-4f);
            EXPECT_NEAR(fish->transform().position().y, mouth.y, 1e-4f);
            EXPECT_NEAR(fish->transform().localScale().x, 0.f, 1e-4f);
            Run(c.duration - 0.1f);
            EXPECT_TRUE(object.IsAlive()) << "the interval keeps it a while";
            Run(0.1f);
        } else {
            rt->StepFrames(2);
        }
        EXPECT_FALSE(object.IsAlive());
        EXPECT_EQ(engine::tween::TweenManager::Current().Count(), 0);
    }
}

TEST_F(FishTest, DeadImmediatelyRaisesFishDeadAndRemovesTheFishThisFrame) {
    Fish* fish = CruisingFish("Fish", {3.f, 0.f});
    Ref<GameObject> object = &fish->gameObject();
    int raised = 0;
    // One sum checks both count and flag: 1 comes from exactly one raise with the flag set, while
    // a raise without it would add 100.
    fish->FishDead.Add([&](Fish*, bool byPlayer) { raised += byPlayer ? 1 : 100; });
    fish->DeadImmediately();
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(object.IsAlive());
    rt->StepFrames(1);
    EXPECT_EQ(object.get(), nullptr);
}

TEST_F(FishTest, AFishDestroyedWhileShrinkingTakesItsTweensWithIt) {
    Fish* fish = CruisingFish("Fish", {3.f, 0.f});
    fish->DeadInto({1.f, 1.f, 0.f}, 1.f);
    rt->StepFrames(3);
    engine::World::Current().Destroy(&fish->gameObject());
    rt->StepFrames(1);
    EXPECT_EQ(engine::tween::TweenManager::Current().Count(), 0);
    Run(2.f);  // nothing left to call back into the freed fish
}

TEST_F(FishTest, GoingOutsideSwimsFifteenUnitsOffTheNearerSideAndSwitchesTheFishOff) {
    struct Case {
        float x;
        float vx;
        float expectedVx;
    };
    // Normal band [-12.5, 12.5]: the middle is 0.
    for (const Case& c : std::vector<Case>{{-3.f, 1.5f, -3.f}, {0.f, -1.5f, 3.f}, {4.f, -2.f, 4.f}}) {
        SCOPED_TRACE(c.x);
        Fish* fish = CruisingFish("Fish", {c.vx, 0.5f}, {.position = {c.x, 1.f, 0.f}});
        Ref<GameObject> object = &fish->gameObject();
        // Position picks the side, not the current heading: -3 goes left, 0 counts as the right
        // half and 4 goes right. Each fish starts out the other way, and its horizontal speed is
        // doubled, as from 1.5 to 3.
        fish->GoOutSide();
        EXPECT_TRUE(fish->IsDead());
        EXPECT_FLOAT_EQ(fish->DirectionMove().x, c.expectedVx);
        EXPECT_EQ(fish->transform().localScale().x > 0.f, c.expectedVx > 0.f);
        Run(1.f);
        EXPECT_TRUE(object->activeSelf());
        // After about 2.05 s the swim is over: from -3 the goal is -18, past the bound at -12.5.
        // The height stays at 1 although the velocity has a vertical part.
        Run(1.05f);
        const float goal = c.x + (c.expectedVx > 0.f ? 15.f : -15.f);
        EXPECT_NEAR(fish->transform().position().x, goal, 1e-4f);
        EXPECT_EQ(fish->transform().position().y, 1.f);
        EXPECT_FALSE(object->activeSelf());
        EXPECT_TRUE(object.IsAlive()) << "switched off, not destroyed";
    }
}

// ---- animator ----

TEST_F(FishTest, TheAnimatorNamesStatesWithTwoDigitsAndStartsOnMove) {
    GameObject* g = GameObject::Create("Anim");
    auto* fa = g->AddComponent<game::FishAnimator>();
    for (const auto& [index, name] : std::vector<std::pair<int, std::string>>{{1, "Turn_01"}, {7, "Turn_07"}, {12, "Turn_12"}}) {
        Set(*fa, "_fishIndex", index);
        EXPECT_EQ(fa->StateName("Turn"), name);
    }
    EXPECT_FLOAT_EQ(fa->GetFlipDuration(), 0.1f);
    // SetFishIndex brings the flip duration with it: 0.18 for index 2, where 0.1 was read before.
    fa->SetFishIndex(2);
    EXPECT_FLOAT_EQ(fa->GetFlipDuration(), 0.18f);
    fa->RunAnimationEat();  // no animator on this object: nothing to play, nothing breaks

    Fish* fish = MakeFish("Fish");
    fish->IsStopMoving = true;
    auto* animator = fish->GetComponent<engine::Animator>();
    animator->Play("Eat_07");
    rt->StepFrames(1);
    EXPECT_EQ(State(*fish), "Move_07");
    // Replayed from its beginning even when it is already playing.
    animator->Play("Eat_07");
    fish->Eat();
    EXPECT_EQ(State(*fish), "Eat_07");
    EXPECT_EQ(animator->GetCurrentNormalizedTime(0), 0.f);
}

TEST_F(FishTest, FieldsAndOperationsAreReachableByTheirNames) {
    Fish* fish = MakeFish("Fish");
    Set(*fish, "_fishSize", "Big");
    Set(*fish, "_limitSpeedMove", {5.f, 1.f});
    Set(*fish, "_rangeTimeChangeDirection", {2.f, 4.f});
    Set(*fish, "_isPosition", true);
    Set(*fish, "_RunSpeedFactor", 2.f);
    // The speed is drawn between this share of the limit and the limit, so with 1 the range
    // shrinks to 5 and the draw has one result.
    Set(*fish, "_defaultFactor", 1.f);
    EXPECT_EQ(fish->SizeOfFish(), FishSize::Big);
    EXPECT_TRUE(fish->IsPoistion());
    EXPECT_EQ(Get(*fish, "SizeOfFish"), "Big");
    const engine::ClassInfo* info = engine::ClassSlot<Fish>::info;
    ASSERT_TRUE(info->Invoke(*fish, "SetupForFish"));
    EXPECT_FLOAT_EQ(std::abs(fish->DirectionMove().x), 5.f) << "_defaultFactor 1 gives the highest speed";
    EXPECT_EQ(Vec2(Get(*fish, "_limitHorizontal")), glm::vec2(-13.5f, 13.5f));
    ASSERT_TRUE(info->Invoke(*fish, "GoOutSide"));
    EXPECT_EQ(Get(*fish, "IsDead"), true);
    for (const char* name : {"_timeCount", "_directionMove", "_desiredDirectionMove", "_renderer", "_fishAnimator",
                             "IsOnDefenseState", "_player", "_forTitle", "_shouldAutoSetUpForFish", "ShouldFollow",
                             "_isStun", "IsStopMoving", "_deadCollider", "FishDead", "ToLimitHorizontal"})
        EXPECT_TRUE(info->GetMember(*fish, name)) << name;
}

// ---- following ----

TEST_F(FishTest, AFollowerDriftsTowardItsPlaceBesideTheTargetAndRedrawsTheOffsetEveryFewSeconds) {
    Fish* leader = CruisingFish("Leader", {2.f, 0.f}, {.position = {5.f, 2.f, 0.f}});
    // Both fish are held still, so the leader moves only when the test places it and the follower
    // only through FishFollow.
    leader->IsStopMoving = true;
    Fish* follower = CruisingFish("Follower", {-1.f, 0.f});
    follower->IsStopMoving = true;
    auto* follow = follower->gameObject().AddComponent<game::FishFollow>();
    follow->TargetFish = leader;
    rt->StepFrames(1);
    EXPECT_EQ(follow->startupOffset, glm::vec3(5.f, 2.f, 0.f));
    EXPECT_EQ(follower->DirectionMove(), glm::vec2(2.f, 0.f)) << "takes the leader's course";
    EXPECT_GT(follower->transform().localScale().x, 0.f);
    const float factor = follow->FactorFollow();
    EXPECT_GE(factor, 0.01f);
    EXPECT_LE(factor, 0.05f);
    EXPECT_GE(follow->CurrentTime(), 2.f - kFrame);

    leader->transform().SetPosition({8.f, 2.f, 0.f});
    rt->StepFrames(1);
    // The place to reach is (8, 2) - (5, 2) = (3, 0), and a frame covers the share given by factor
    // of the way there: 0.03 to 0.15 units.
    EXPECT_NEAR(follower->transform().position().x, 3.f * factor, 1e-5f);
    EXPECT_NEAR(follower->transform().position().y, 0.f, 1e-5f);

    Run(3.1f);
    const glm::vec3 offset = follow->Offset();
    // A redrawn offset lies between half and one and a half times the startup offset on each axis:
    // 5 gives 2.5 to 7.5, and 2 gives 1 to 3.
    EXPECT_GE(offset.x, 2.5f);
    EXPECT_LE(offset.x, 7.5f);
    EXPECT_GE(offset.y, 1.f);
    EXPECT_LE(offset.y, 3.f);
    EXPECT_NE(offset, follow->startupOffset);

    leader->SetDirectionMove({-2.f, 0.5f});
    rt->StepFrames(1);
    EXPECT_EQ(follower->DirectionMove(), glm::vec2(-2.f, 0.5f)) << "turns when the leader has turned";
    EXPECT_LT(follower->transform().localScale().x, 0.f);
}

}  // namespace

/*
 * Checks the tween functions for transforms: moves in world and local space, single axes, scale,
 * rotation and shakes, and what becomes of the tweens when their object is destroyed. The fixture
 * makes its own manager the current one, which is how the free functions reach it, and sets up a
 * child under a shifted and scaled parent so that world and local values differ. The last group of
 * checks runs a whole Runtime instead, because it depends on the order of work within a frame.
 */
#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/core/World.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using namespace engine::tween;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTweensTest : public tweentest::TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        TweenManager::SetCurrent(&manager);
        parent = &GameObject::Create("Parent")->transform();
        // With this parent a child's world x is 10 + 2 * local x and its world y is 2 * local y; a
        // mix-up of the two spaces shows in the numbers.
        parent->SetLocalPosition({10.f, 0.f, 0.f});
        parent->SetLocalScale({2.f, 2.f, 1.f});
        child = &GameObject::Create("Child", parent)->transform();
    }
    void TearDown() override {
        // Null brings back the built-in manager, so no later test reaches this fixture's manager
        // through the free functions.
        TweenManager::SetCurrent(nullptr);
        TweenFixture::TearDown();
    }

    World world;
    Transform* parent = nullptr;
    Transform* child = nullptr;
};

TEST_F(TransformTweensTest, MovesInWorldAndLocalSpace) {
    Move(*child, {14.f, 4.f, 0.f}, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    ExpectNear(child->position(), {12.f, 2.f, 0.f});
    Step(0.5f);
    // World (14, 4) is local ((14 - 10) / 2, 4 / 2) = (2, 2).
    ExpectNear(child->localPosition(), {2.f, 2.f, 0.f});

    LocalMove(*child, {0.f, 0.f, 0.f}, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    ExpectNear(child->localPosition(), {1.f, 1.f, 0.f});
    Step(0.5f);
    ExpectNear(child->position(), {10.f, 0.f, 0.f});
}

TEST_F(TransformTweensTest, SingleAxisTweensLeaveTheOtherAxesToOthers) {
    MoveX(*child, 16.f, 1.f).SetEase(Ease::Linear);
    MoveY(*child, -4.f, 0.5f).SetEase(Ease::Linear);
    Step(0.5f);
    // Both tweens write to the same position. A MoveX that stored the whole vector it started from
    // would put y back to 0 here.
    ExpectNear(child->position(), {13.f, -4.f, 0.f});
    Step(0.5f);
    ExpectNear(child->position(), {16.f, -4.f, 0.f});

    LocalMoveX(*child, 1.f, 1.f);
    LocalMoveY(*child, 5.f, 1.f);
    Step(1.f);
    ExpectNear(child->localPosition(), {1.f, 5.f, 0.f});
}

TEST_F(TransformTweensTest, ScaleAndRotate) {
    Scale(*child, 3.f, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    ExpectNear(child->localScale(), {2.f, 2.f, 2.f});
    Step(0.5f);
    // The axis tweens start from the uniform scale of 3 left by the first tween, so z must still
    // be 3 at the end.
    ScaleX(*child, 1.f, 1.f);
    ScaleY(*child, 0.5f, 1.f);
    Rotate(*child, 360.f, 1.f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(child->localEulerZ(), 180.f, 1e-3f);  // taken literally: a whole turn
    Step(0.5f);
    ExpectNear(child->localScale(), {1.f, 0.5f, 3.f});
    EXPECT_FLOAT_EQ(child->localEulerZ(), 360.f);
    Scale(*child, glm::vec3(1.f, 2.f, 3.f), 0.f);
    // A zero-length tween takes effect at its first update, even when that update passes no time.
    Step(0.f);
    ExpectNear(child->localScale(), {1.f, 2.f, 3.f});
}

TEST_F(TransformTweensTest, TweensTargetTheirTransform) {
    Move(*child, {20.f, 0.f, 0.f}, 1.f);
    Scale(*child, 2.f, 1.f);
    Move(*parent, {0.f, 0.f, 0.f}, 1.f);
    // The tweens are bound to the Transform, so its pointer finds both of the child's; the
    // parent's move survives.
    EXPECT_EQ(tween::Kill(child), 2);
    EXPECT_EQ(manager.Count(), 1);
}

TEST_F(TransformTweensTest, DestroyedObjectsTweensStopWithoutTouchingIt) {
    int completes = 0;
    LocalMove(*child, {5.f, 5.f, 0.f}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    Step(0.5f);
    ExpectNear(child->localPosition(), {2.5f, 2.5f, 0.f});
    world.Destroy(&child->gameObject());  // the transform goes with its object
    Step(0.25f);
    // Half of the way was done before the destroy. Had the tween gone on, this would read 3.75.
    ExpectNear(child->localPosition(), {2.5f, 2.5f, 0.f});
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(manager.Count(), 0);
}

// An object destroyed after the tweens ran (in a LateUpdate, say) takes its tweens with it in that same
// frame: between frames no tween is left bound to a destroyed object.
class SelfDestroyer : public Behaviour {
public:
    int framesLeft = 2;
    void LateUpdate() override {
        // Counts LateUpdate calls and destroys the object in the second; below zero the test no
        // longer matches, so it fires once.
        if (--framesLeft == 0) Destroy(&gameObject());
    }
};

TEST(TweensOfDestroyedObjectsTest, GoInTheFrameTheirObjectGoes) {
    Runtime rt;
    GameObject* fish = GameObject::Create("Fish");
    fish->AddComponent<SelfDestroyer>();
    LocalMove(fish->transform(), {5.f, 0.f, 0.f}, 2.f);
    // The appended tween belongs to its sequence, so the manager counts three tweens, not four.
    // The sequence is bound to the GameObject and the others to its transform, which covers both
    // kinds of target.
    Sequence().Append(LocalMoveY(fish->transform(), 3.f, 1.f)).SetTarget(fish);
    int killed = 0;
    LocalMoveX(fish->transform(), 1.f, 2.f).SetDelay(1.f).OnKill([&] { ++killed; });
    rt.StepFrames(1);
    EXPECT_EQ(rt.tweens.Count(), 3);
    rt.StepFrames(1);  // destroyed after its tweens moved it
    EXPECT_EQ(rt.tweens.OrphanCount(), 0);
    EXPECT_EQ(rt.tweens.Count(), 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TransformTweensTest, ShakeEndsOnTheLocalStart) {
    child->SetLocalPosition({1.f, 2.f, 0.f});
    ShakePosition(*child, 0.5f, {0.5f, 0.5f, 0.f});
    bool moved = false;
    for (int i = 0; i < 40; ++i) {
        Step(1.f / 60.f);
        // Remembered across frames, since the final position equals the start and cannot show that
        // anything moved. The shake takes about 30 of the 40 steps.
        moved = moved || child->localPosition() != glm::vec3(1.f, 2.f, 0.f);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(child->localPosition(), glm::vec3(1.f, 2.f, 0.f));
}

}  // namespace

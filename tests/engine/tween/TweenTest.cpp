/*
 * Checks the tween manager and its handles on plain variables: easing, delays, loops, pausing,
 * killing, completing, targets that die, and callbacks that change tweens while an update is
 * running. Linear, from the shared fixture, starts a linear tween of a float, and Step advances
 * the manager; tests that need separate scaled and unscaled time call Update directly. The manager
 * drops finished tweens by default, so Count and IsActive tell whether one is still held. The
 * tweened variables are captured by reference and must outlive the updates that write to them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TweenTestSupport.h"

using namespace engine::tween;
using ::testing::ElementsAre;
using tweentest::FakeTarget;

namespace {

class TweenTest : public tweentest::TweenFixture {};

TEST_F(TweenTest, ValueFollowsTheEaseAndEndsExactlyOnce) {
    float v = 2.f;
    int completes = 0, kills = 0;
    TweenHandle h = Linear(v, 6.f, 1.f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    EXPECT_EQ(v, 2.f);  // nothing happens before the first update
    Step(0.25f);
    // A quarter of the way from 2 to 6: 2 + 4 * 0.25 = 3.
    EXPECT_FLOAT_EQ(v, 3.f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(v, 4.f);
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.5f);
    Step(0.5f);
    // Exact, unlike the checks on the way: the last update must deliver the end value itself
    // without rounding error.
    EXPECT_EQ(v, 6.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.IsActive());
    // A further step must not fire the callbacks again, as the tween has been dropped.
    Step(0.25f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0.f;
    manager.To([&] { return v; }, [&](float x) { v = x; }, 8.f, 1.f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 6.f);  // 8 * (1 - 0.5^2)
}

TEST_F(TweenTest, VectorTweensInterpolateEachComponent) {
    glm::vec3 p{0.f, 10.f, -2.f};
    glm::vec4 c{1.f, 1.f, 1.f, 1.f};
    glm::vec2 q{0.f, 0.f};
    manager.To([&] { return p; }, [&](glm::vec3 x) { p = x; }, glm::vec3(4.f, 0.f, 2.f), 1.f)
        .SetEase(Ease::Linear);
    manager.To([&] { return c; }, [&](glm::vec4 x) { c = x; }, glm::vec4(0.f, 0.5f, 1.f, 0.f), 1.f)
        .SetEase(Ease::Linear);
    // FromTo takes its start as an argument and needs no getter, so the current value of q plays
    // no part.
    manager.FromTo([&](glm::vec2 x) { q = x; }, glm::vec2(-1.f, 1.f), glm::vec2(1.f, 3.f), 1.f)
        .SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(p, glm::vec3(2.f, 5.f, 0.f));
    EXPECT_EQ(c, glm::vec4(0.5f, 0.75f, 1.f, 0.5f));
    EXPECT_EQ(q, glm::vec2(0.f, 2.f));
    Step(0.5f);
    EXPECT_EQ(p, glm::vec3(4.f, 0.f, 2.f));
    EXPECT_EQ(c, glm::vec4(0.f, 0.5f, 1.f, 0.f));
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    float v = 0.f;
    int starts = 0, sets = 0;
    manager.To([&] { return v; }, [&](float x) { v = x, ++sets; }, 10.f, 1.f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnStart([&] { ++starts; });
    Step(0.25f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(sets, 0);
    v = 4.f;  // changed by someone else during the delay
    // This step uses up the delay exactly. The tween starts and reads 4, but no time is left to
    // move it.
    Step(0.25f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(v, 4.f);
    Step(0.5f);
    // Halfway from the 4 read at the start to 10; a start value read at creation would give 5.
    EXPECT_FLOAT_EQ(v, 7.f);
    Step(0.5f);
    EXPECT_EQ(v, 10.f);
    EXPECT_EQ(starts, 1);
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    Ease ease;
    // Times must ascend, because the test only runs forwards, and be multiples of its 0.25 s step,
    // or the check would come late.
    std::vector<std::pair<float, float>> valueAt;  // (time, value)
    float completesAt;                             // < 0: never
};
// Listed by its name, not by its bytes (which change from build to build).
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class LoopTest : public tweentest::TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, ValuesAndCompletion) {
    const LoopCase& c = GetParam();
    float v = 0.f;
    int completes = 0;
    float completedAt = -1.f;
    int frame = 0;
    constexpr float dt = 0.25f;
    Linear(v, 10.f, 1.f).SetEase(c.ease).SetLoops(c.loops, c.type).OnComplete([&] {
        // The frame counter is raised before each Step, so the callback sees the time at the end
        // of the step that completed the tween.
        ++completes;
        completedAt = static_cast<float>(frame) * dt;
    });
    float last = 0.f;
    for (const auto& [time, value] : c.valueAt) {
        while (static_cast<float>(frame) * dt < time) {
            ++frame;
            Step(dt);
        }
        EXPECT_NEAR(v, value, 1e-4f) << "at " << time;
        last = time;
    }
    // Two more seconds show that completion happens once and that endless loops stay alive. A
    // case's completesAt must fall within this span to be seen.
    while (static_cast<float>(frame) * dt < last + 2.f) {
        ++frame;
        Step(dt);
    }
    if (c.completesAt < 0.f) {
        EXPECT_EQ(completes, 0);
        EXPECT_EQ(manager.Count(), 1);
    } else {
        EXPECT_EQ(completes, 1);
        EXPECT_FLOAT_EQ(completedAt, c.completesAt);
        EXPECT_EQ(manager.Count(), 0);
    }
}

// A time on the border of two legs belongs to the one that ends: RestartThree gives 10 at 1 s, not
// 0. In Yoyo, legs counted from 0 run backwards when odd: 101.25 s is a quarter into leg 101 and
// gives 7.5, while 102.5 s is halfway up leg 102 and gives 5. For YoyoEased, 0.25 s gives 10 * (1
// - 0.75^2) = 4.375, and 1.25 s mirrors to 0.75 s, 10 * (1 - 0.25^2) = 9.375.
INSTANTIATE_TEST_SUITE_P(
    Loops, LoopTest,
    ::testing::Values(
        LoopCase{"RestartThree",
                 3,
                 LoopType::Restart,
                 Ease::Linear,
                 {{0.5f, 5.f}, {1.f, 10.f}, {1.25f, 2.5f}, {2.5f, 5.f}, {3.f, 10.f}},
                 3.f},
        LoopCase{"YoyoTwoIsThereAndBack",
                 2,
                 LoopType::Yoyo,
                 Ease::Linear,
                 {{0.5f, 5.f}, {1.f, 10.f}, {1.25f, 7.5f}, {2.f, 0.f}},
                 2.f},
        LoopCase{
            "YoyoThree", 3, LoopType::Yoyo, Ease::Linear, {{1.5f, 5.f}, {2.25f, 2.5f}, {3.f, 10.f}}, 3.f},
        // Backwards legs play the eased curve mirrored in time.
        LoopCase{"YoyoEased", 2, LoopType::Yoyo, Ease::OutQuad, {{0.25f, 4.375f}, {1.25f, 9.375f}}, 2.f},
        LoopCase{
            "RestartForever", -1, LoopType::Restart, Ease::Linear, {{100.25f, 2.5f}, {100.5f, 5.f}}, -1.f},
        LoopCase{"YoyoForever", -1, LoopType::Yoyo, Ease::Linear, {{101.25f, 7.5f}, {102.5f, 5.f}}, -1.f},
        LoopCase{"ZeroCountsAsOne", 0, LoopType::Restart, Ease::Linear, {{0.5f, 5.f}}, 1.f}),
    [](const ::testing::TestParamInfo<LoopCase>& p) { return std::string(p.param.name); });

TEST_F(TweenTest, LargeStepAcrossLoopsLandsInTheRightLeg) {
    float v = 0.f;
    int completes = 0;
    Linear(v, 10.f, 1.f).SetLoops(5, LoopType::Yoyo).OnComplete([&] { ++completes; });
    Step(3.25f);  // leg 3 (backwards), a quarter in
    EXPECT_FLOAT_EQ(v, 7.5f);
    // Far past the fifth leg. An odd number of Yoyo legs ends at the far value, and the surplus
    // time is discarded.
    Step(10.f);
    EXPECT_EQ(v, 10.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ZeroDurationAppliesAtTheFirstUpdateEvenWhilePaused) {
    float v = 1.f;
    int completes = 0;
    Linear(v, 5.f, 0.f).OnComplete([&] { ++completes; });
    EXPECT_EQ(v, 1.f);
    manager.Update(0.f, 0.f);  // time scale 0: the end value still shows at once
    EXPECT_EQ(v, 5.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(manager.Count(), 0);

    // With Yoyo loops the value ends where an even number of legs leaves it, and forever counts as once.
    float w = 1.f, u = 1.f;
    Linear(w, 5.f, 0.f).SetLoops(2, LoopType::Yoyo);
    Linear(u, 5.f, 0.f).SetLoops(-1);
    Step(0.1f);
    EXPECT_EQ(w, 1.f);
    EXPECT_EQ(u, 5.f);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, ZeroDurationAfterADelay) {
    float v = 1.f;
    Linear(v, 5.f, 0.f).SetDelay(0.5f);
    Step(0.25f);
    EXPECT_EQ(v, 1.f);
    // The delay runs out in this step, and the tween starts and finishes within it.
    Step(0.25f);
    EXPECT_EQ(v, 5.f);
}

TEST_F(TweenTest, TweenCreatedDuringAnUpdateStartsAtTheNextOne) {
    float a = 0.f, b = 0.f;
    TweenHandle second;
    // The new tween joins the manager in the middle of an update. It must wait for the next one,
    // or it would be moved by time that passed before it existed.
    Linear(a, 1.f, 0.5f).OnComplete([&] { second = Linear(b, 4.f, 1.f); });
    Step(0.5f);
    ASSERT_TRUE(second.IsActive());
    EXPECT_EQ(b, 0.f);
    EXPECT_EQ(second.Elapsed(), 0.f);
    EXPECT_EQ(manager.Count(), 1);
    Step(0.25f);
    EXPECT_FLOAT_EQ(b, 1.f);
}

TEST_F(TweenTest, CallbackThatKillsItsOwnTween) {
    float v = 0.f;
    int updates = 0, completes = 0, kills = 0;
    // Declared before the tween is made, because the callback refers to it by reference and needs
    // the assigned handle by the time it runs.
    TweenHandle h;
    h = Linear(v, 10.f, 1.f)
            .OnUpdate([&] {
                if (++updates == 2) h.Kill();
            })
            .OnComplete([&] { ++completes; })
            .OnKill([&] { ++kills; });
    // Enough steps for two seconds, so a tween that survived the kill would also reach its end and
    // complete.
    Step(0.25f, 8);
    EXPECT_FLOAT_EQ(v, 5.f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, CallbackThatCompletesItsOwnTweenJumpsAfterTheStep) {
    float v = 0.f;
    int completes = 0, updates = 0;
    TweenHandle h;
    h = Linear(v, 10.f, 1.f)
            .SetLoops(-1, LoopType::Yoyo)
            .OnUpdate([&] {
                ++updates;
                // The jump waits until the running step is over. It then calls OnUpdate once more,
                // where these requests must not start another jump.
                h.Complete();
                h.Complete();  // asking twice changes nothing
            })
            .OnComplete([&] { ++completes; });
    Step(0.25f);
    // An endless tween has no last leg, so completing it goes to the end of the leg it is in, here
    // the first.
    EXPECT_EQ(v, 10.f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(updates, 2);  // the step, then the jump to the end
}

TEST_F(TweenTest, CallbackMayReplaceItsOwnCallback) {
    float v = 0.f;
    std::vector<int> calls;
    TweenHandle h;
    h = Linear(v, 1.f, 1.f).OnUpdate([&, big = std::string(200, 'x')] {
        calls.push_back(static_cast<int>(big.size()));
        // The running callback is replaced while it is still executing. The new lambda refers to
        // the test's own calls vector, not to the old closure, so it stays valid once that is
        // gone.
        h.OnUpdate([&] { calls.push_back(1); });
    });
    Step(0.25f, 3);
    EXPECT_THAT(calls, ElementsAre(200, 1, 1));
}

TEST_F(TweenTest, CallbackThatKillsAnotherTargetsTweensMidUpdate) {
    FakeTarget other;
    float a = 0.f, b = 0.f;
    int bSets = 0;
    // Made first and so updated first: it removes the other tween before the same update reaches
    // it, and that tween's setter must not run.
    Linear(a, 1.f, 1.f).OnUpdate([&] { manager.Kill(&other); });
    manager.To([&] { return b; }, [&](float x) { b = x, ++bSets; }, 1.f, 1.f).SetTarget(&other);
    Step(0.25f);
    EXPECT_EQ(bSets, 0);
    EXPECT_EQ(manager.Count(), 1);
}

TEST_F(TweenTest, KillByTargetStopsWithoutCompleting) {
    FakeTarget x, y;
    float x1 = 0.f, x2 = 0.f, y1 = 0.f;
    int completes = 0, kills = 0;
    Linear(x1, 1.f, 1.f).SetTarget(&x).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Linear(x2, 1.f, 1.f).SetTarget(&x).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Linear(y1, 1.f, 1.f).SetTarget(&y);
    Step(0.25f);
    EXPECT_EQ(manager.Kill(&x), 2);
    EXPECT_EQ(kills, 2);
    // One more second lets y finish, while x1 and x2 must stay where the kill left them.
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(x1, 0.25f);
    EXPECT_FLOAT_EQ(x2, 0.25f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(y1, 1.f);
    // A null target is accepted and matches no tween.
    EXPECT_EQ(manager.Kill(nullptr), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
    FakeTarget x;
    float a = 0.f, b = 0.f, c = 0.f, pending = 0.f;
    std::vector<std::string> order;
    Linear(a, 4.f, 1.f).SetTarget(&x).OnComplete([&] { order.push_back("a"); }).OnKill([&] {
        order.push_back("~a");
    });
    Linear(b, 4.f, 1.f).SetTarget(&x).SetLoops(2, LoopType::Yoyo).OnComplete([&] { order.push_back("b"); });
    Linear(c, 4.f, 1.f).SetTarget(&x).SetLoops(-1).OnComplete([&] { order.push_back("c"); });
    Step(0.25f);
    pending = 2.f;
    Linear(pending, 4.f, 1.f).SetTarget(&x);  // not updated yet: reads its start and ends all the same
    // The true asks each tween to jump to its end before it goes. Tweens are handled in the order
    // they were made, with OnComplete ahead of OnKill, as the recorded order shows.
    EXPECT_EQ(manager.Kill(&x, true), 4);
    EXPECT_EQ(a, 4.f);
    EXPECT_EQ(b, 0.f);  // there and back
    EXPECT_EQ(c, 4.f);  // looping forever: the end of the leg it is in
    EXPECT_EQ(pending, 4.f);
    EXPECT_THAT(order, ElementsAre("a", "~a", "b", "c"));
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, KillByTargetLeavesTweensItsCallbacksCreate) {
    FakeTarget x;
    float a = 0.f, b = 0.f;
    TweenHandle next;
    Linear(a, 1.f, 1.f).SetTarget(&x).OnComplete([&] { next = Linear(b, 1.f, 1.f).SetTarget(&x); });
    Step(0.25f);
    // The callback adds a tween for the same target while the kill is under way. Only those
    // present when the kill began are taken, so the count is 1 and a chained follow-up survives.
    EXPECT_EQ(manager.Kill(&x, true), 1);
    EXPECT_EQ(a, 1.f);
    EXPECT_TRUE(next.IsActive());
    Step(0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenTest, PauseAndPlayByTarget) {
    FakeTarget x;
    float a = 0.f, b = 0.f;
    TweenHandle ha = Linear(a, 1.f, 1.f).SetTarget(&x);
    Linear(b, 1.f, 1.f);
    Step(0.25f);
    EXPECT_EQ(manager.Pause(&x), 1);
    EXPECT_FALSE(ha.IsPlaying());
    EXPECT_TRUE(ha.IsActive());
    // Pausing holds a at 0.25 while b runs on to 0.75. Paused time is not made up later: a goes on
    // from 0.25 and Elapsed leaves the pause out.
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.75f);
    EXPECT_EQ(manager.Play(&x), 1);
    EXPECT_TRUE(ha.IsPlaying());
    Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(ha.Elapsed(), 0.5f);
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTheTimeScaleIsZero) {
    float scaled = 0.f, unscaled = 0.f;
    int scaledStarts = 0;
    Linear(scaled, 1.f, 1.f).OnStart([&] { ++scaledStarts; });
    Linear(unscaled, 1.f, 1.f).SetUpdate(true);
    // Update takes the scaled delta first and the unscaled one second; SetUpdate(true) makes a
    // tween follow the second.
    manager.Update(0.f, 0.25f);
    manager.Update(0.f, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    EXPECT_EQ(scaled, 0.f);
    EXPECT_EQ(scaledStarts, 1);  // started (no delay), but not moved
    // The other way round: just the scaled tween moves now.
    manager.Update(0.5f, 0.f);
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

// A target can be gone in two ways: marked as destroyed but still in memory, or already freed. The
// manager has to notice both before it calls a setter, since the setter may touch the dead object,
// and it must do so without reading the freed one.
TEST_F(TweenTest, DestroyedTargetKillsWithoutCallingTheSetter) {
    auto x = std::make_unique<FakeTarget>();
    auto y = std::make_unique<FakeTarget>();
    float a = 0.f, b = 0.f;
    int aSets = 0, bSets = 0, completes = 0, kills = 0;
    TweenHandle ha = manager.To([&] { return a; }, [&](float v) { a = v, ++aSets; }, 1.f, 1.f)
                         .SetTarget(x.get())
                         .OnComplete([&] { ++completes; })
                         .OnKill([&] { ++kills; });
    manager.To([&] { return b; }, [&](float v) { b = v, ++bSets; }, 1.f, 1.f).SetTarget(y.get());
    Step(0.25f);
    ASSERT_EQ(aSets, 1);
    x->Destroy();  // being destroyed: still in memory until the end of the frame
    y.reset();     // already freed
    Step(0.25f);
    EXPECT_EQ(aSets, 1);
    EXPECT_EQ(bSets, 1);
    EXPECT_EQ(completes, 0);
    // OnKill still runs for a tween whose target died, so cleanup placed there is not missed;
    // OnComplete does not.
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(ha.IsActive());
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, TargetDestroyedByAnEarlierCallbackInTheSameUpdate) {
    FakeTarget x;
    float a = 0.f, b = 0.f;
    int bSets = 0;
    // The target dies after the update has begun, so its state must be looked at when each tween's
    // turn comes, not once up front.
    Linear(a, 1.f, 1.f).OnUpdate([&] { x.Destroy(); });
    manager.To([&] { return b; }, [&](float v) { b = v, ++bSets; }, 1.f, 1.f).SetTarget(&x);
    Step(0.25f);
    EXPECT_EQ(bSets, 0);
}

TEST_F(TweenTest, PausedTweenOfADeadTargetIsDropped) {
    auto x = std::make_unique<FakeTarget>();
    float a = 0.f;
    TweenHandle h = Linear(a, 1.f, 1.f).SetTarget(x.get()).Pause();
    Step(0.25f);
    EXPECT_TRUE(h.IsActive());
    // A paused tween is not advanced, but its target is still checked; otherwise it would stay in
    // the manager for good.
    x.reset();
    Step(0.25f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, HandlesOfDroppedTweensDoNothing) {
    float v = 0.f;
    TweenHandle h = Linear(v, 1.f, 0.5f);
    Step(0.5f);
    ASSERT_FALSE(h.IsActive());
    // Calls on a handle whose tween is gone are ignored, yet still return a handle, so chains need
    // no check first. Restart must not bring the tween back.
    h.SetLoops(3).SetDelay(1.f).Play().Restart();
    h.Kill(true);
    Step(0.5f);
    EXPECT_EQ(v, 1.f);
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_EQ(h.Elapsed(), 0.f);
    EXPECT_EQ(h.Duration(), 0.f);

    // A handle that never had a tween behaves the same way.
    TweenHandle empty;
    empty.SetEase(Ease::InQuad).Kill();
    EXPECT_FALSE(empty.IsActive());
    EXPECT_FALSE(empty.IsPlaying());
}

TEST_F(TweenTest, WithoutAutoKillATweenStaysAtItsEndUntilRestarted) {
    float v = 3.f;
    int completes = 0;
    TweenHandle h = Linear(v, 5.f, 1.f).SetAutoKill(false).OnComplete([&] { ++completes; });
    // The third step goes beyond the end, and the tween neither moves nor completes again.
    Step(0.5f, 3);
    EXPECT_EQ(v, 5.f);
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(h.IsComplete());
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_EQ(completes, 1);
    v = 100.f;
    // Writes the start value at once, without waiting for an update. The run after it counts as
    // new and completes a second time.
    h.Restart();  // from the start value read the first time, not the current one
    EXPECT_EQ(v, 3.f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 4.f);
    Step(0.5f);
    EXPECT_EQ(completes, 2);
    h.Kill();
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DurationAndElapsedCountLoopsButNotTheDelay) {
    float v = 0.f;
    TweenHandle h = Linear(v, 1.f, 0.5f).SetLoops(3).SetDelay(1.f);
    EXPECT_FLOAT_EQ(h.Duration(), 1.5f);
    EXPECT_FLOAT_EQ(h.Duration(false), 0.5f);
    // One second of delay leaves 0.75 s of play: one full loop of 0.5 s and 0.25 s of the second.
    // Passing false gives the time within the current loop.
    Step(1.75f);
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.75f);
    EXPECT_FLOAT_EQ(h.Elapsed(false), 0.25f);
    h.SetLoops(10).SetDelay(0.f);  // too late once started
    EXPECT_FLOAT_EQ(h.Duration(), 1.5f);
    EXPECT_TRUE(std::isinf(Linear(v, 1.f, 1.f).SetLoops(-1).Duration()));
}

TEST_F(TweenTest, KillAllAndKillById) {
    float a = 0.f, b = 0.f, c = 0.f;
    int completes = 0;
    Linear(a, 1.f, 1.f).SetId("pulse").OnComplete([&] { ++completes; });
    Linear(b, 1.f, 1.f).SetId("pulse");
    Linear(c, 1.f, 1.f).SetId("other");
    EXPECT_EQ(manager.Count(), 3);
    // Both tweens with this id are completed as well as killed, though just one has a callback to
    // count.
    EXPECT_EQ(manager.KillById("pulse", true), 2);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(manager.Count(), 1);
    // KillAll stops tweens where they are, so c never moves from 0.
    manager.KillAll();
    EXPECT_EQ(manager.Count(), 0);
    Step(0.5f);
    EXPECT_EQ(c, 0.f);
}

TEST_F(TweenTest, FreeFunctionsUseTheCurrentManager) {
    TweenManager& builtIn = TweenManager::Current();
    {
        TweenManager local;
        // While this is set, the free functions To, Pause and Kill work on the local manager. The
        // built-in one was noted beforehand to compare with afterwards.
        TweenManager::SetCurrent(&local);
        EXPECT_EQ(&TweenManager::Current(), &local);
        FakeTarget x;
        float v = 0.f;
        To([&] { return v; }, [&](float f) { v = f; }, 1.f, 1.f).SetEase(Ease::Linear).SetTarget(&x);
        EXPECT_EQ(local.Count(), 1);
        local.Update(0.5f, 0.5f);
        EXPECT_FLOAT_EQ(v, 0.5f);
        EXPECT_EQ(Pause(&x), 1);
        EXPECT_EQ(Kill(&x), 1);
        EXPECT_EQ(local.Count(), 0);
    }
    // A manager that goes away stops being current.
    EXPECT_EQ(&TweenManager::Current(), &builtIn);
    TweenManager other;
    TweenManager::SetCurrent(&other);
    TweenManager::SetCurrent(nullptr);
    EXPECT_EQ(&TweenManager::Current(), &builtIn);
}

TEST_F(TweenTest, UpdateFromInsideACallbackIsIgnored) {
    float a = 0.f, b = 0.f;
    // A nested update would move the tweens twice in one step and, being called from OnUpdate,
    // would call itself again without end. It is ignored, so both values show a single step.
    Linear(a, 1.f, 1.f).OnUpdate([&] { manager.Update(0.25f, 0.25f); });
    Linear(b, 1.f, 1.f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenTest, NegativeOrNonFiniteDeltasDoNotMoveTweens) {
    float v = 0.f;
    Linear(v, 1.f, 1.f);
    Step(0.5f);
    manager.Update(-1.f, -1.f);
    // A NaN added to the elapsed time would make it NaN for good, so such a delta must be dropped
    // before it is summed. A negative one must not play the tween backwards.
    manager.Update(std::nanf(""), std::nanf(""));
    EXPECT_FLOAT_EQ(v, 0.5f);
}

}  // namespace

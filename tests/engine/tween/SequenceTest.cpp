/*
 * Drives sequences through the manager with chosen frame lengths and checks the tweened floats,
 * the handles and the order of callbacks. A sequence is built by chaining calls on its handle,
 * takes over the tweens added to it, and then moves them along its own timeline at each Step.
 * Callbacks write to a shared log, whose final order is compared as a whole. Several tests run the
 * same timeline in small frames and in one huge frame, because the result must not depend on frame
 * length.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestSupport.h"

using namespace engine::tween;
using ::testing::ElementsAre;
using tweentest::FakeTarget;

namespace {

// The fixture for the sequence tests; CallbackOrderTest builds on it to add a frame length as
// parameter.
class SequenceTest : public tweentest::TweenFixture {
protected:
    // Makes a callback that appends its own copy of the text to log when it fires, not when it is
    // made. It holds the fixture's this pointer, so it must not be called after the test ends.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsLayOutTime) {
    float a = 0.f, b = 0.f, c = 0.f, d = 0.f;
    SequenceHandle s = manager.Sequence()
                           .Append(Linear(a, 1.f, 1.f))          // 0 .. 1
                           .AppendInterval(0.5f)                 // 1 .. 1.5
                           .Append(Linear(b, 1.f, 1.f))          // 1.5 .. 2.5
                           .Join(Linear(c, 1.f, 0.5f))           // 1.5 .. 2
                           .Insert(0.25f, Linear(d, 1.f, 0.5f))  // 0.25 .. 0.75
                           .PrependInterval(0.5f);               // everything half a second later
    // 0.5 in front + 1 for a + 0.5 gap + 1 for b; c and d lie inside that span and add nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 3.f);
    EXPECT_EQ(manager.Count(), 1);  // the tweens belong to the sequence now
    Step(0.25f, 2);                 // 0.5
    EXPECT_EQ(a, 0.f);
    Step(0.25f, 2);  // 1.0
    // After the shift a runs from 0.5 to 1.5 and d from 0.75 to 1.25, so both are half way at 1.0.
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(d, 0.5f);
    Step(0.25f, 2);  // 1.5
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(d, 1.f);
    EXPECT_EQ(b, 0.f);
    Step(0.25f, 2);  // 2.0
    // 2.0 is exactly where b and c begin, so both still show their start value.
    EXPECT_EQ(b, 0.f);
    EXPECT_EQ(c, 0.f);
    Step(0.25f, 2);  // 2.5
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(c, 1.f);
    EXPECT_TRUE(s.IsActive());
    Step(0.25f, 2);  // 3.0
    EXPECT_EQ(b, 1.f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, NestedTweenIsAdvancedOnlyByItsSequence) {
    float a = 0.f;
    TweenHandle t = Linear(a, 1.f, 1.f).SetDelay(0.25f).SetLoops(2, LoopType::Yoyo);
    SequenceHandle s = manager.Sequence().Append(t);
    // The delay counts once and the loops twice: 0.25 + 2 x 1 = 2.25.
    EXPECT_FLOAT_EQ(s.Duration(), 2.25f);  // its own delay and loops still apply
    Step(0.25f);
    EXPECT_EQ(a, 0.f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    // Kill and Pause on a nested handle have no effect, which the two checks and the later steps
    // confirm: a keeps moving.
    t.Kill();  // controlled by the sequence only
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsPlaying());
    Step(0.25f, 4);  // 1.5: on the way back
    // At 1.5 the tween is 1.25 past its delay, so a quarter into the backward pass: 1 - 0.25 =
    // 0.75.
    EXPECT_FLOAT_EQ(a, 0.75f);
    Step(0.75f);
    EXPECT_EQ(a, 0.f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(t.IsActive());
}

// The parameter is the frame length handed to Step; the callbacks and their expected order are the
// same for each value.
class CallbackOrderTest : public SequenceTest, public ::testing::WithParamInterface<float> {};

// Whatever the frame length, each callback fires once, in time order, with the tweens before it shown
// as at its time.
TEST_P(CallbackOrderTest, OncePerPassInTimeOrder) {
    // The lambdas capture these by reference and read them when they fire, so the log records the
    // values at callback time, not at the end of the frame.
    float a = 0.f, b = 0.f;
    int bStarts = 0;
    manager.Sequence()
        .AppendCallback(Note("start"))
        .Append(Linear(a, 1.f, 1.f))
        .AppendCallback(
            [&] { log.push_back("a done " + std::to_string(a) + " b starts " + std::to_string(bStarts)); })
        .InsertCallback(0.5f, [&] { log.push_back("half " + std::to_string(a)); })
        .InsertCallback(0.25f, Note("quarter"))
        .Append(Linear(b, 2.f, 1.f).OnStart([&] { ++bStarts; }))
        .InsertCallback(1.f, Note("also at one"))
        .AppendCallback(Note("end"))
        .OnComplete(Note("complete"));
    const float dt = GetParam();
    // The 2 s timeline needs about 40 frames at 0.05; the limit of 100 keeps a sequence that does
    // not finish from hanging the test.
    for (int i = 0; i < 100 && manager.Count() > 0; ++i) Step(dt);
    // Callbacks at the same time fire in the order they were added: "a done" and "also at one"
    // both sit at 1. The count of 0 shows that b, which begins at 1 too, has not started when "a
    // done" fires.
    EXPECT_THAT(log, ElementsAre("start", "quarter", "half 0.500000", "a done 1.000000 b starts 0",
                                 "also at one", "end", "complete"));
    EXPECT_EQ(b, 2.f);
    EXPECT_EQ(bStarts, 1);
}

// 10 runs everything in one frame, 0.25 lands on the callback times, and 0.3 steps over them.
INSTANTIATE_TEST_SUITE_P(FrameLengths, CallbackOrderTest, ::testing::Values(10.f, 0.25f, 0.3f, 0.05f));

TEST_F(SequenceTest, FollowingTweenStartsFromWhereTheFirstEndedEvenInOneFrame) {
    float x = 0.f;
    manager.Sequence().Append(Linear(x, 5.f, 1.f)).Append(Linear(x, 2.f, 1.f));
    float y = 0.f;
    manager.Sequence().Append(Linear(y, 5.f, 1.f)).Append(Linear(y, 2.f, 1.f));
    Step(1.5f);
    // The second tween takes its start value when its turn comes, after the first has reached 5.
    // Half way from 5 to 2 is 3.5, although both tweens were touched in this one frame.
    EXPECT_FLOAT_EQ(x, 3.5f);
    manager.Update(0.f, 0.f);
    Step(5.f);
    EXPECT_EQ(x, 2.f);
    EXPECT_EQ(y, 2.f);
}

TEST_F(SequenceTest, RestartLoopsReplayEveryPass) {
    float a = 0.f;
    int completes = 0;
    manager.Sequence()
        .AppendCallback(Note("s"))
        .Append(Linear(a, 1.f, 1.f).OnComplete([&] { ++completes; }))
        .AppendCallback(Note("e"))
        .SetLoops(3);
    Step(0.25f, 6);  // 1.5: half way through the second pass
    EXPECT_FLOAT_EQ(a, 0.5f);
    Step(0.25f, 6);
    EXPECT_EQ(a, 1.f);
    // Restart jumps from the end to the start, so "e" and the next "s" both fire at each seam.
    EXPECT_THAT(log, ElementsAre("s", "e", "s", "e", "s", "e"));
    EXPECT_EQ(completes, 3);  // a nested tween completes on every pass
    EXPECT_EQ(manager.Count(), 0);

    // The same in a single frame.
    log.clear();
    manager.Sequence().AppendCallback(Note("s")).AppendInterval(1.f).AppendCallback(Note("e")).SetLoops(3);
    Step(100.f);
    EXPECT_THAT(log, ElementsAre("s", "e", "s", "e", "s", "e"));
}

// Yoyo: every other pass runs backwards; a callback fires each time the playhead reaches it, so one
// right at a turning point fires once per turn.
TEST_F(SequenceTest, YoyoLoopsPlayBackwardsAndFireCallbacksOnTheWayBack) {
    // 0.25 is exact in binary, so small frames hit the turning points without rounding; 100 covers
    // all passes in one frame, which leaves no midpoint to check.
    for (float dt : {0.25f, 100.f}) {
        SCOPED_TRACE(dt);
        log.clear();
        float a = 0.f;
        manager.Sequence()
            .AppendCallback(Note("s"))
            .Append(Linear(a, 1.f, 1.f))
            .InsertCallback(0.5f, Note("m"))
            .AppendCallback(Note("e"))
            .SetLoops(4, LoopType::Yoyo);
        if (dt < 1.f) {
            Step(dt, 5);  // 1.25: a quarter into the way back
            EXPECT_FLOAT_EQ(a, 0.75f);
        }
        while (manager.Count() > 0) Step(dt);
        // An even number of yoyo passes ends back at the start.
        EXPECT_EQ(a, 0.f);
        // Four passes share their turning points: "s m e", then "m s", "m e" and "m s", which
        // makes nine entries rather than twelve.
        EXPECT_THAT(log, ElementsAre("s", "m", "e", "m", "s", "m", "e", "m", "s"));
    }
}

TEST_F(SequenceTest, NestedSequencesKeepTimeAndCallbackOrder) {
    float a = 0.f, b = 0.f;
    SequenceHandle inner = manager.Sequence()
                               .AppendCallback(Note("in0"))
                               .Append(Linear(a, 1.f, 1.f))
                               .AppendCallback(Note("in1"));
    SequenceHandle outer = manager.Sequence()
                               .AppendCallback(Note("o0"))
                               .AppendInterval(0.5f)
                               .Append(inner)
                               .AppendCallback(Note("o1"))
                               .Append(Linear(b, 1.f, 0.5f));
    EXPECT_FLOAT_EQ(outer.Duration(), 2.f);
    Step(1.f);
    // The inner sequence begins at 0.5, so at 1.0 it is half way through its tween and "in1" is
    // still to come.
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_THAT(log, ElementsAre("o0", "in0"));
    Step(10.f);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 1.f);
    EXPECT_THAT(log, ElementsAre("o0", "in0", "in1", "o1"));
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, NestedSequenceInsideAYoyoPlaysBackwardsToo) {
    for (float dt : {0.25f, 100.f}) {
        SCOPED_TRACE(dt);
        log.clear();
        float a = 0.f, b = 0.f;
        SequenceHandle inner = manager.Sequence()
                                   .AppendCallback(Note("in0"))
                                   .Append(Linear(a, 1.f, 1.f))
                                   .AppendCallback(Note("in1"));
        manager.Sequence()
            .Append(inner)
            .AppendCallback(Note("o1"))
            .Append(Linear(b, 1.f, 0.5f))
            .SetLoops(2, LoopType::Yoyo);
        if (dt < 1.f) {
            Step(dt, 9);  // 2.25: on the way back, inside the inner sequence again
            // One pass lasts 1.5, so 2.25 is 0.75 into the way back and the playhead stands at 1.5
            // - 0.75 = 0.75. That is inside the inner sequence and before b, which starts at 1.
            EXPECT_FLOAT_EQ(a, 0.75f);
            EXPECT_EQ(b, 0.f);
        }
        while (manager.Count() > 0) Step(dt);
        EXPECT_EQ(a, 0.f);
        EXPECT_EQ(b, 0.f);
        // The mirror image on the way back.
        EXPECT_THAT(log, ElementsAre("in0", "in1", "o1", "o1", "in1", "in0"));
    }
}

TEST_F(SequenceTest, NestedSequenceWithItsOwnLoops) {
    float a = 0.f;
    SequenceHandle inner =
        manager.Sequence().Append(Linear(a, 1.f, 0.5f)).AppendCallback(Note("in")).SetLoops(3);
    manager.Sequence().Append(inner).AppendCallback(Note("out"));
    Step(0.75f);
    // Each inner pass takes 0.5, so 0.75 is the middle of the second; "out" waits until all three
    // are done.
    EXPECT_FLOAT_EQ(a, 0.5f);
    Step(10.f);
    EXPECT_THAT(log, ElementsAre("in", "in", "in", "out"));
}

// Played backwards, an inner sequence's Restart loops run backwards too: each pass from its end.
TEST_F(SequenceTest, LoopingInnerSequenceInsideAYoyo) {
    for (float dt : {0.25f, 100.f}) {
        SCOPED_TRACE(dt);
        log.clear();
        float a = 0.f;
        SequenceHandle inner =
            manager.Sequence().Append(Linear(a, 1.f, 0.5f)).AppendCallback(Note("in")).SetLoops(2);
        manager.Sequence().AppendCallback(Note("o0")).Append(inner).SetLoops(2, LoopType::Yoyo);
        if (dt < 1.f) {
            Step(dt);
            EXPECT_FLOAT_EQ(a, 0.5f);
            Step(dt, 2);  // 0.75: second inner pass
            EXPECT_FLOAT_EQ(a, 0.5f);
            Step(dt, 2);  // 1.25: on the way back, in the inner's second pass
            EXPECT_FLOAT_EQ(a, 0.5f);
            Step(dt, 2);  // 1.75: in its first pass
            EXPECT_FLOAT_EQ(a, 0.5f);
        }
        while (manager.Count() > 0) Step(dt);
        EXPECT_EQ(a, 0.f);
        // The turning point (the inner's end) is one visit; its first pass's end is reached again.
        EXPECT_THAT(log, ElementsAre("o0", "in", "in", "in", "o0"));
    }
}

TEST_F(SequenceTest, KillByTargetStopsTheSequenceAndItsTweens) {
    FakeTarget x;
    float a = 0.f;
    int childKills = 0;
    SequenceHandle s = manager.Sequence()
                           .Append(Linear(a, 1.f, 1.f).OnKill([&] { ++childKills; }))
                           .AppendCallback(Note("end"))
                           .SetTarget(&x)
                           .OnComplete(Note("complete"))
                           .OnKill(Note("killed"));
    Step(0.25f);
    // Only the sequence counts towards the result; its child is killed with it, and the child's
    // own OnKill still runs.
    EXPECT_EQ(manager.Kill(&x), 1);
    Step(0.25f, 8);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_EQ(childKills, 1);
    // A plain kill skips the remaining callbacks and OnComplete, even though the steps after it
    // run past the end.
    EXPECT_THAT(log, ElementsAre("killed"));
}

TEST_F(SequenceTest, KillWithCompleteRunsTheRestAtOnce) {
    float a = 0.f, b = 0.f;
    TweenHandle s = manager.Sequence()
                        .Append(Linear(a, 1.f, 1.f))
                        .AppendCallback(Note("mid"))
                        .Append(Linear(b, 3.f, 1.f))
                        .AppendCallback(Note("end"))
                        .OnComplete(Note("complete"));
    Step(0.5f);
    // With true, the rest of the timeline is played first: both tweens reach their ends and the
    // callbacks fire in order, OnComplete last.
    s.Kill(true);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 3.f);
    EXPECT_THAT(log, ElementsAre("mid", "end", "complete"));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ChildWhoseTargetDiesStopsWhileTheRestGoesOn) {
    FakeTarget x;
    float a = 0.f, b = 0.f;
    int aSets = 0;
    manager.Sequence()
        .Append(manager.To([&] { return a; }, [&](float v) { a = v, ++aSets; }, 1.f, 1.f).SetTarget(&x))
        .Join(Linear(b, 1.f, 1.f))
        .OnComplete(Note("complete"));
    Step(0.25f);
    x.Destroy();
    Step(0.25f, 4);
    // The one call is from the frame before Destroy; afterwards the setter is left alone, while
    // the sequence still completes.
    EXPECT_EQ(aSets, 1);
    EXPECT_EQ(b, 1.f);
    EXPECT_THAT(log, ElementsAre("complete"));
}

TEST_F(SequenceTest, RefusedAdditionsChangeNothingAndSaySo) {
    float a = 0.f, b = 0.f, c = 0.f;
    TweenHandle running = Linear(a, 1.f, 1.f);
    Step(0.25f);
    // A tween that has already been stepped cannot be adopted, so the sequence stays empty and the
    // tween keeps running on its own.
    SequenceHandle s = manager.Sequence().Append(running);
    EXPECT_TRUE(LogHas("already running"));
    EXPECT_FLOAT_EQ(s.Duration(), 0.f);

    TweenHandle shared = Linear(b, 1.f, 1.f);
    s.Append(shared);
    // A tween belongs to one sequence at most: shared stays with s, and the second sequence gets
    // nothing.
    manager.Sequence().Append(shared);
    EXPECT_TRUE(LogHas("already inside a sequence"));
    s.Append(s);
    EXPECT_TRUE(LogHas("cannot contain itself"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.f);

    // This step starts s, and from then on its layout is fixed: the tween, interval and callback
    // below are all refused.
    Step(0.25f);
    s.Append(Linear(c, 1.f, 1.f)).AppendInterval(5.f).AppendCallback(Note("late"));
    EXPECT_TRUE(LogHas("already started"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.f);
    Step(0.25f, 6);
    EXPECT_FLOAT_EQ(a, 1.f);  // the refused tween went on by itself
    EXPECT_EQ(b, 1.f);
    // Here log holds only callback notes, so empty means "late" was not scheduled; the refusal
    // messages are looked up through LogHas.
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, UnscaledSequenceRunsWhileTheTimeScaleIsZero) {
    float a = 0.f, b = 0.f;
    manager.Sequence().Append(Linear(a, 1.f, 1.f)).SetUpdate(true);
    manager.Sequence().Append(Linear(b, 1.f, 1.f));
    // The arguments are scaled time, then unscaled time. SetUpdate(true) makes the first sequence
    // follow the second value.
    manager.Update(0.f, 0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.f);
}

TEST_F(SequenceTest, CallbackThatKillsItsSequenceOrCreatesTweens) {
    float a = 0.f, late = 0.f;
    // Declared before the chain because the callback captures s by reference and reads it when it
    // fires, by which time the assignment below is done.
    SequenceHandle s;
    TweenHandle created;
    s = manager.Sequence()
            .AppendCallback([&] { created = Linear(late, 1.f, 1.f); })
            .Append(Linear(a, 1.f, 1.f))
            .AppendCallback([&] {
                log.push_back("kill");
                s.Kill();
            })
            .AppendCallback(Note("never"))
            .OnKill(Note("killed"));
    Step(0.5f);
    EXPECT_EQ(late, 0.f);  // made during the update: starts at the next one
    EXPECT_FLOAT_EQ(a, 0.5f);
    Step(10.f);
    // "never" sits at the same time as the kill, yet does not fire: a sequence killed from its own
    // callback stops there.
    EXPECT_THAT(log, ElementsAre("kill", "killed"));
    EXPECT_EQ(late, 1.f);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(SequenceTest, EmptyOrCallbackOnlySequencesCompleteAtOnce) {
    manager.Sequence().OnComplete(Note("empty"));
    manager.Sequence().AppendCallback(Note("cb")).OnComplete(Note("cbs"));
    // An update of zero length is enough, since these timelines have no duration to wait for. The
    // sequences finish in the order they were made.
    manager.Update(0.f, 0.f);
    EXPECT_THAT(log, ElementsAre("empty", "cb", "cbs"));
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(SequenceTest, EasedSequenceWarpsItsTimeline) {
    float a = 0.f;
    manager.Sequence().Append(Linear(a, 1.f, 1.f)).SetEase(Ease::InQuad);
    Step(0.5f);
    // The ease bends the sequence's own time: half way through, InQuad puts the playhead at 0.5 x
    // 0.5 = 0.25, and the linear tween inside shows that position.
    EXPECT_FLOAT_EQ(a, 0.25f);
    Step(0.5f);
    EXPECT_EQ(a, 1.f);
}

}  // namespace

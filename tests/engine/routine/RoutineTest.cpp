#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr float kFrame = 1.f / 60.f;

// A behaviour that runs whatever routine a test hands it and notes the frame of each step.
class Runner : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void Note(const std::string& what) { log->push_back(what + "@" + std::to_string(Time::frameCount())); }
};

// Counts live routine frames so a test can see that stopped routines free theirs.
struct FrameCounter {
    static inline int alive = 0;
    FrameCounter() { ++alive; }
    ~FrameCounter() { --alive; }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        FrameCounter::alive = 0;
        runner = GameObject::Create("R")->AddComponent<Runner>();
        runner->log = &log;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    std::vector<std::string> log;
    World world;
    Runner* runner = nullptr;
};

Routine WaitKinds(Runner& r) {
    r.Note("begin");
    co_await NextFrame();
    r.Note("next");
    co_await WaitForSeconds(0.5f);
    r.Note("seconds");
    co_await WaitForFixedUpdate();
    r.Note("fixed");
    co_await EndOfFrame();
    r.Note("end");
    int n = 0;
    co_await WaitUntil([&n] { return ++n == 3; });
    r.Note("until");
    co_await WaitWhile([&n] { return ++n < 5; });
    r.Note("while");
}

TEST_F(RoutineTest, EachWaitResumesWhereItShould) {
    Frames(1);  // frame 1
    runner->StartCoroutine(WaitKinds(*runner));
    Frames(80);
    // Started between frames: runs at once; 0.5 s of 1/60 s frames is 30 frames after frame 2.
    EXPECT_THAT(log, ElementsAre("begin@1", "next@2", "seconds@32", "fixed@33", "end@33", "until@36", "while@38"));
}

Routine Nested(Runner& r) {
    r.Note("outer");
    co_await [](Runner& rr) -> Routine {
        rr.Note("inner");
        co_await NextFrame();
        rr.Note("inner-done");
    }(r);
    r.Note("outer-done");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItNestedAndAwaitingAHandleWaitsForIt) {
    runner->StartCoroutine(Nested(*runner));
    Frames(2);
    EXPECT_THAT(log, ElementsAre("outer@0", "inner@0", "inner-done@1", "outer-done@1"));

    log.clear();
    Coroutine slow = runner->StartCoroutine([](Runner& r) -> Routine {
        co_await WaitForSeconds(0.1f);
        r.Note("slow");
    }(*runner));
    runner->StartCoroutine([](Runner& r, Coroutine other) -> Routine {
        co_await other;
        r.Note("after-slow");
    }(*runner, slow));
    Frames(10);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("slow@"));
    EXPECT_TRUE(log[1].starts_with("after-slow@"));
    EXPECT_FALSE(slow.IsRunning());
}

Routine Forever(Runner& r, int* ticks) {
    FrameCounter held;
    while (true) {
        co_await [](int* t) -> Routine {
            FrameCounter inner;
            ++*t;
            co_await NextFrame();
        }(ticks);
    }
    r.Note("never");
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndFreesTheirFrames) {
    int ticks = 0;
    runner->StartCoroutine(Forever(*runner, &ticks));
    Frames(3);
    EXPECT_EQ(FrameCounter::alive, 2);
    runner->gameObject().SetActive(false);
    EXPECT_EQ(FrameCounter::alive, 0);
    const int before = ticks;
    Frames(3);
    runner->gameObject().SetActive(true);  // reactivation does not restart anything
    Frames(3);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(world.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheBehaviourAloneKeepsRoutinesRunning) {
    int ticks = 0;
    runner->StartCoroutine(Forever(*runner, &ticks));
    runner->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(ticks, 4);
}

TEST_F(RoutineTest, DestroyEndsRoutinesAtOnceAndFreesThemWithTheObject) {
    int ticks = 0;
    runner->StartCoroutine(Forever(*runner, &ticks));
    Frames(1);
    Destroy(&runner->gameObject());
    const int before = ticks;
    Frames(1);
    EXPECT_EQ(ticks, before);  // no resumption after Destroy, even in the same frame
    EXPECT_EQ(FrameCounter::alive, 0);
}

TEST_F(RoutineTest, StopByHandleStopAllAndSelfStop) {
    int a = 0, b = 0;
    Coroutine ca = runner->StartCoroutine(Forever(*runner, &a));
    runner->StartCoroutine(Forever(*runner, &b));
    Frames(2);
    runner->StopCoroutine(ca);
    EXPECT_FALSE(ca.IsRunning());
    Frames(2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    runner->StopAllCoroutines();
    Frames(2);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(FrameCounter::alive, 0);

    // A routine that stops itself runs on to its next wait, then ends.
    auto handle = std::make_shared<Coroutine>();
    *handle = runner->StartCoroutine([](Runner& r, std::shared_ptr<Coroutine> self) -> Routine {
        co_await NextFrame();
        r.StopCoroutine(*self);
        r.Note("after-stop");
        co_await NextFrame();
        r.Note("never");
    }(*runner, handle));
    Frames(3);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("after-stop"));
}

// Two routines waiting a quarter of a second, one on scaled time ("scaled") and one on real time ("real").
void StartQuarterSecondWaits(Runner& runner) {
    runner.StartCoroutine([](Runner& r) -> Routine {
        co_await WaitForSeconds(0.25f);
        r.Note("scaled");
    }(runner));
    runner.StartCoroutine([](Runner& r) -> Routine {
        co_await WaitForSecondsRealtime(0.25f);
        r.Note("real");
    }(runner));
}

TEST_F(RoutineTest, ScaledWaitsPauseAtTimeScaleZeroRealTimeWaitsDoNot) {
    StartQuarterSecondWaits(*runner);
    Time::SetTimeScale(0.f);
    Frames(60);
    // 0.25 s of 1/60 s frames is 15 frames, paused or not.
    EXPECT_THAT(log, ElementsAre("real@15"));
    Time::SetTimeScale(1.f);
    Frames(20);
    // No scaled time passed during the pause: the quarter second starts counting at frame 61.
    EXPECT_THAT(log, ElementsAre("real@15", "scaled@75"));
}

// Both kinds of wait begun under a given time scale: the scaled one takes 0.25 s of scaled time, the
// real-time one 0.25 s of real time (15 frames) whatever the scale.
struct ScaleCase {
    const char* name;
    float scale;
    std::vector<std::string> expected;  // over 40 frames
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class WaitsUnderTimeScale : public RoutineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WaitsUnderTimeScale, ResumeAtTheFrameTheirClockReachesTheWait) {
    Time::SetTimeScale(GetParam().scale);
    StartQuarterSecondWaits(*runner);
    Frames(40);
    EXPECT_THAT(log, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Routine, WaitsUnderTimeScale,
                         ::testing::Values(ScaleCase{"Paused", 0.f, {"real@15"}},
                                           ScaleCase{"Half", 0.5f, {"real@15", "scaled@30"}},
                                           ScaleCase{"Double", 2.f, {"scaled@8", "real@15"}}),  // 0.25 / (2/60) = 7.5
                         [](const auto& p) { return std::string(p.param.name); });

// A live game's real clock is the wall clock, not the sum of frame steps: a real-time wait follows it.
TEST_F(RoutineTest, RealTimeWaitsFollowTheRealClock) {
    int calls = 0;
    world.SetRealClock([&calls] { return 0.1 * ++calls; });  // 0.1 s of wall time per frame
    runner->StartCoroutine([](Runner& r) -> Routine {
        co_await WaitForSecondsRealtime(0.25f);
        r.Note("real");
    }(*runner));
    Frames(10);
    EXPECT_THAT(log, ElementsAre("real@3"));
}

TEST_F(RoutineTest, InactiveObjectStartsNothing) {
    runner->gameObject().SetActive(false);
    Coroutine c = runner->StartCoroutine(Forever(*runner, nullptr));
    EXPECT_FALSE(c.IsRunning());
    EXPECT_EQ(FrameCounter::alive, 0);
}

}  // namespace

namespace {

TEST_F(RoutineTest, StoppingOneOwnersRoutinesLeavesEveryOtherOwnersRunning) {
    Runner* other = GameObject::Create("Other")->AddComponent<Runner>();
    other->log = &log;
    int mine = 0, theirs = 0, later = 0;
    // A routine of each that ends at once is swept before the stop, so the stop works on what is left.
    runner->StartCoroutine([]() -> Routine { co_return; }());
    other->StartCoroutine([]() -> Routine { co_return; }());
    runner->StartCoroutine(Forever(*runner, &mine));
    other->StartCoroutine(Forever(*other, &theirs));
    Frames(2);
    runner->gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(mine, 3);
    EXPECT_EQ(theirs, 5);
    // The owner starts again from nothing once it is back.
    runner->gameObject().SetActive(true);
    runner->StartCoroutine(Forever(*runner, &later));
    Destroy(&other->gameObject());
    Frames(2);
    EXPECT_EQ(theirs, 5);
    EXPECT_EQ(later, 3);
}

}  // namespace

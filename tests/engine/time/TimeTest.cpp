// The clock over headless frames: scaled time runs at the time scale and stops at 0, unscaled time always
// runs, and the fixed steps follow scaled time.

#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

constexpr float kFrame = Runtime::kHeadlessFrame;

// What game code reads from the clock in its Update.
struct Reading {
    std::int64_t frameCount;
    double time, unscaledTime;
    float deltaTime, unscaledDeltaTime, fixedDeltaTime;
    int fixedSteps;  // fixed steps run in this frame before Update
};

class ClockReader : public Behaviour {
public:
    std::vector<Reading> readings;
    int fixedThisFrame = 0;
    void Update() override {
        readings.push_back({Time::frameCount(), Time::time(), Time::unscaledTime(), Time::deltaTime(),
                            Time::unscaledDeltaTime(), Time::fixedDeltaTime(), fixedThisFrame});
        fixedThisFrame = 0;
    }
};

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        reader = GameObject::Create("Clock")->AddComponent<ClockReader>();
        // Counted by a hook: it runs in every fixed step, also before the reader's first Start.
        rt.world.AddHook(FramePhase::FixedStep, [this] {
            ++reader->fixedThisFrame;
            ++fixedTotal;
            EXPECT_TRUE(Time::inFixedTimeStep());
            EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);  // the fixed step, whatever the scale
        });
    }
    Runtime rt;
    ClockReader* reader = nullptr;
    int fixedTotal = 0;
};

struct ScaleCase {
    const char* name;
    float scale;
    std::vector<int> fixedInFirstFrames;  // 0.02 s steps out of 1/60 s x scale per frame
    int fixedInOneSecond;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ClockUnderTimeScale : public TimeTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ClockUnderTimeScale, AdvancesEveryHeadlessFrame) {
    const ScaleCase& c = GetParam();
    Time::SetTimeScale(c.scale);
    rt.StepFrames(60);
    ASSERT_EQ(reader->readings.size(), 60u);
    for (std::size_t i = 0; i < reader->readings.size(); ++i) {
        const Reading& r = reader->readings[i];
        const double frames = static_cast<double>(i + 1);
        EXPECT_EQ(r.frameCount, static_cast<std::int64_t>(i + 1));
        EXPECT_NEAR(r.time, frames * c.scale / 60.0, 1e-5) << "frame " << i + 1;
        EXPECT_NEAR(r.unscaledTime, frames / 60.0, 1e-5) << "frame " << i + 1;
        EXPECT_FLOAT_EQ(r.deltaTime, c.scale * kFrame) << "frame " << i + 1;
        EXPECT_FLOAT_EQ(r.unscaledDeltaTime, kFrame) << "frame " << i + 1;
        EXPECT_FLOAT_EQ(r.fixedDeltaTime, 0.02f) << "frame " << i + 1;
        if (i < c.fixedInFirstFrames.size()) {
            EXPECT_EQ(r.fixedSteps, c.fixedInFirstFrames[i]) << "frame " << i + 1;
        }
    }
    EXPECT_EQ(fixedTotal, c.fixedInOneSecond);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::time(), c.scale, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Time, ClockUnderTimeScale,
                         ::testing::Values(ScaleCase{"Normal", 1.f, {0, 1, 1, 1, 1, 1}, 50},
                                           ScaleCase{"Double", 2.f, {1, 2, 2, 1, 2, 2}, 100},
                                           ScaleCase{"Paused", 0.f, {0, 0, 0, 0, 0, 0}, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// A pause holds scaled time exactly where it was, and it goes on from there at the new scale.
TEST_F(TimeTest, ScaledTimeHoldsThroughAPauseWhileUnscaledTimeGoesOn) {
    rt.StepFrames(30);
    const double before = Time::time();
    EXPECT_NEAR(before, 0.5, 1e-5);
    Time::SetTimeScale(0.f);
    rt.StepFrames(60);
    for (std::size_t i = 30; i < 90; ++i) {
        EXPECT_EQ(reader->readings[i].time, before) << "frame " << i + 1;
        EXPECT_EQ(reader->readings[i].deltaTime, 0.f) << "frame " << i + 1;
        EXPECT_EQ(reader->readings[i].fixedSteps, 0) << "frame " << i + 1;
    }
    Time::SetTimeScale(2.f);
    rt.StepFrames(30);
    EXPECT_EQ(Time::frameCount(), 120);
    EXPECT_NEAR(Time::time(), 1.5, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-5);
    EXPECT_EQ(fixedTotal, 25 + 50);
}

// A held pause stops scaled time whatever the scale is set to meanwhile; the scale last set comes back
// with the last release (here a pause and resume made under the hold, then a second pause left on).
TEST_F(TimeTest, AHeldPauseStopsTheClockUntilItsLastReleaseThenTheLastSetScaleRuns) {
    rt.StepFrames(30);
    const double before = Time::time();
    Time::HoldPause();
    Time::HoldPause();
    rt.StepFrames(10);
    EXPECT_EQ(Time::timeScale(), 0.f);
    Time::SetTimeScale(0.f);
    Time::SetTimeScale(1.f);
    rt.StepFrames(10);
    Time::ReleasePause();
    rt.StepFrames(10);
    EXPECT_EQ(Time::time(), before) << "one hold is still on";
    EXPECT_EQ(reader->readings.back().fixedSteps, 0);
    Time::SetTimeScale(2.f);
    Time::ReleasePause();
    Time::ReleasePause();  // one more release than holds changes nothing
    EXPECT_FALSE(Time::IsPauseHeld());
    EXPECT_EQ(Time::timeScale(), 2.f);
    rt.StepFrames(30);
    EXPECT_NEAR(Time::time(), before + 1.0, 1e-5);
    Time::HoldPause();
    Time::SetTimeScale(0.f);
    Time::ReleasePause();
    rt.StepFrames(10);
    EXPECT_NEAR(Time::time(), before + 1.0, 1e-5) << "the game's own pause stays after the hold";
}

// A stalled frame counts in full on the unscaled clock, but scaled time takes at most
// maximumDeltaTime of it (times the scale), so the game does not fast-forward.
TEST_F(TimeTest, ALongFrameIsCappedOnTheScaledClockOnly) {
    ASSERT_FLOAT_EQ(Time::maximumDeltaTime(), 1.f / 3.f);
    rt.Step(1.f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.f / 3.f);
    EXPECT_NEAR(Time::time(), 1.0 / 3.0, 1e-6);
    EXPECT_EQ(fixedTotal, 16);  // 0.333 s of 0.02 s steps
    Time::SetTimeScale(2.f);
    rt.Step(1.f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 2.f / 3.f);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-6);
    EXPECT_EQ(fixedTotal, 50);  // the 0.013 s left over plus 0.667 s: 34 more steps
    EXPECT_EQ(Time::frameCount(), 2);
}

}  // namespace

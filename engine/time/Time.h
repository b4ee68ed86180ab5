#pragma once
// Game time as the frame loop sees it. Scaled time stops when the time scale is 0 (the game's pause);
// unscaled time and real time go on, so interface animations and real-time waits keep running.

#include <cstdint>

namespace engine {

// The clock's values, advanced by the frame loop.
struct TimeState {
    float deltaTime = 0.f;
    float unscaledDeltaTime = 0.f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    float timeScale = 1.f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    int pauseHolds = 0;
};

class Time {
public:
    // Seconds of scaled game time this frame (the fixed step while FixedUpdate runs).
    static float deltaTime() { return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime; }
    static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
    // Scaled seconds since the game started.
    static double time() { return s.time; }
    static double unscaledTime() { return s.unscaledTime; }
    // Real seconds since start-up: the wall clock live, the sum of frame steps headless.
    static double realtimeSinceStartup() { return s.realtime; }
    // The scale the clock runs at: 0 while something holds the pause, else the scale last set.
    static float timeScale() { return s.pauseHolds > 0 ? 0.f : s.timeScale; }
    static void SetTimeScale(float scale) { s.timeScale = scale < 0.f ? 0.f : scale; }
    // A hold stops scaled time whatever the scale is set to, and the scale last set (by anyone, while
    // held too) comes back when the last hold is released. It is for a question asked over whatever is
    // running (the running game may pause and resume itself by the scale meanwhile without ending it).
    // Each HoldPause is answered by one ReleasePause.
    static void HoldPause() { ++s.pauseHolds; }
    static void ReleasePause() {
        if (s.pauseHolds > 0) --s.pauseHolds;
    }
    static bool IsPauseHeld() { return s.pauseHolds > 0; }
    static float fixedDeltaTime() { return s.fixedDeltaTime; }
    static void SetFixedDeltaTime(float step) { s.fixedDeltaTime = step > 0.f ? step : s.fixedDeltaTime; }
    // The longest frame the scaled clock will take in one step, so a stall does not fast-forward the game.
    static float maximumDeltaTime() { return s.maximumDeltaTime; }
    static std::int64_t frameCount() { return s.frameCount; }
    static bool inFixedTimeStep() { return s.inFixedStep; }

    // Back to the state of a fresh start (tests, a new world).
    static void Reset() { s = TimeState{}; }

    // Used by the frame loop only.
    using State = TimeState;
    static State& MutableState() { return s; }

private:
    static inline TimeState s{};
};

}  // namespace engine

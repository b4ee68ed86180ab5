#pragma once
// Vibration: haptic feedback as a pattern of steps, each a duration and a strength (a strength of 0
// is a pause). On the desktop a game controller rumbles, where one is attached.
//
// Every Play is recorded in the "vibrations" trace as {"durationsMs": [...], "strengths": [...]} (the
// pattern as played, see Play), whether or not any device vibrates, so the trace is the same on every
// machine. Current() is never null: the headless default only records. An implementation destroyed
// while current hands back to the headless one. Main thread only.

#include <atomic>
#include <vector>

namespace engine {

struct VibrationStep {
    int milliseconds = 0;
    float strength = 1.f;  // 0 (still) to 1 (the strongest the device has)

    friend bool operator==(const VibrationStep&, const VibrationStep&) = default;
};

class Vibration {
public:
    static constexpr int kMaxStepMilliseconds = 10000;

    Vibration() = default;
    virtual ~Vibration();
    Vibration(const Vibration&) = delete;
    Vibration& operator=(const Vibration&) = delete;

    static Vibration& Current();
    // Null puts the headless default back.
    static void SetCurrent(Vibration* vibration);

    // Plays the steps in order, replacing a pattern still playing. Durations are clamped to
    // [0, kMaxStepMilliseconds] and strengths to [0, 1] (NaN counts as 0); steps of no duration are
    // dropped, and a pattern left empty stops any vibration.
    void Play(std::vector<VibrationStep> pattern);
    // One step.
    void Play(int milliseconds, float strength = 1.f);
    // Stops at once (not recorded).
    void Cancel();

protected:
    // A cleaned, non-empty pattern.
    virtual void Vibrate(const std::vector<VibrationStep>& pattern) = 0;
    virtual void Stop() = 0;

private:
    static inline std::atomic<Vibration*> s_current = nullptr;
};

}  // namespace engine

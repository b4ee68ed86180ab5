/*
 * Cleans a pattern, traces it, then passes it to the installed vibration object. The one-step
 * overload of Play wraps its arguments and calls the other, so both get the same clamping. The
 * trace is written before the device call and holds the cleaned values, whichever object is
 * current.
 */
#include "engine/platform/Vibration.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace engine {

namespace {

class HeadlessVibration final : public Vibration {
protected:
    void Vibrate(const std::vector<VibrationStep>&) override {}
    void Stop() override {}
};

Vibration& Headless() {
    static HeadlessVibration* vibration = new HeadlessVibration;  // never destroyed
    return *vibration;
}

}  // namespace

Vibration::~Vibration() {
    Vibration* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

Vibration& Vibration::Current() {
    Vibration* current = s_current.load();
    return current ? *current : Headless();
}

void Vibration::SetCurrent(Vibration* vibration) {
    s_current.store(vibration);
}

void Vibration::Play(std::vector<VibrationStep> pattern) {
    for (VibrationStep& step : pattern) {
        step.milliseconds = std::clamp(step.milliseconds, 0, kMaxStepMilliseconds);
        // NaN is tested first because std::clamp would hand it back: comparisons with NaN are
        // false.
        step.strength = std::isnan(step.strength) ? 0.f : std::clamp(step.strength, 0.f, 1.f);
    }
    // Runs after clamping, so negative durations, now 0, go too: steps of -5 and 20 ms leave just
    // the 20 ms one.
    std::erase_if(pattern, [](const VibrationStep& s) { return s.milliseconds == 0; });

    nlohmann::json durations = nlohmann::json::array();
    nlohmann::json strengths = nlohmann::json::array();
    for (const VibrationStep& step : pattern) {
        durations.push_back(step.milliseconds);
        strengths.push_back(step.strength);
    }
    // An empty pattern is recorded as well, with two empty arrays, before it turns into a Stop.
    Trace::Record(Trace::kVibrations,
                  {{"durationsMs", std::move(durations)}, {"strengths", std::move(strengths)}});

    if (pattern.empty())
        Stop();
    else
        Vibrate(pattern);
}

void Vibration::Play(int milliseconds, float strength) {
    Play(std::vector<VibrationStep>{{milliseconds, strength}});
}

void Vibration::Cancel() {
    Stop();
}

}  // namespace engine

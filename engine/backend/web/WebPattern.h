#pragma once
// The browser's vibration call takes alternate durations of vibrating and pausing, with no strength: a
// cleaned pattern becomes that list, steps of some strength vibrating, steps of none pausing, and
// neighbours of the same kind joined. It always starts with a vibration (a leading pause is 0 long).

#include <vector>

#include "engine/platform/Vibration.h"

namespace engine {

inline std::vector<int> VibratePattern(const std::vector<VibrationStep>& pattern) {
    std::vector<int> out;
    for (const VibrationStep& step : pattern) {
        const bool on = step.strength > 0.f;
        const bool expectOn = out.size() % 2 == 0;
        if (on == expectOn) {
            out.push_back(step.milliseconds);
        } else if (out.empty()) {
            out.push_back(0);
            out.push_back(step.milliseconds);
        } else {
            out.back() += step.milliseconds;
        }
    }
    return out;
}

}  // namespace engine

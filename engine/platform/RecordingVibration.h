#pragma once
// RecordingVibration: a Vibration for tests that keeps every pattern that reached the device and
// counts the stops, so a test can see what would have been felt (the trace shows what was asked for).
// It makes itself current for its lifetime; when it goes the headless default is current again.

#include <vector>

#include "engine/platform/Vibration.h"

namespace engine {

class RecordingVibration final : public Vibration {
public:
    RecordingVibration();

    const std::vector<std::vector<VibrationStep>>& patterns() const { return _patterns; }
    int stops() const { return _stops; }

protected:
    void Vibrate(const std::vector<VibrationStep>& pattern) override;
    void Stop() override;

private:
    std::vector<std::vector<VibrationStep>> _patterns;
    int _stops = 0;
};

}  // namespace engine

/*
 * Stores patterns and counts stops in memory; an empty Play and a Cancel both add a stop.
 */
#include "engine/platform/RecordingVibration.h"

namespace engine {

RecordingVibration::RecordingVibration() {
    SetCurrent(this);
}

void RecordingVibration::Vibrate(const std::vector<VibrationStep>& pattern) {
    _patterns.push_back(pattern);
}

void RecordingVibration::Stop() {
    ++_stops;
}

}  // namespace engine

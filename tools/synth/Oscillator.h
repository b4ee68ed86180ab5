#pragma once
// Oscillator: one periodic wave (or noise) advanced a sample at a time. Saw and square edges are
// smoothed with polyBLEP so high notes at 22050 Hz do not fold back into audible aliasing.

#include "tools/synth/Instrument.h"
#include "tools/synth/Random.h"

namespace engine::synth {

class Oscillator {
public:
    Oscillator(Wave wave, double pulseWidth, double startPhase, std::uint64_t seed);

    // The next sample for a step of `increment` turns (frequency / rate), with the phase shifted by
    // `offset` turns (frequency modulation). Noise ignores the offset; with an increment above zero
    // it holds each random value for one period, without one it is white.
    double Next(double increment, double offset);

private:
    Wave _wave;
    double _pulseWidth;
    double _phase;
    double _held = 0.0;
    Random _random;
};

}  // namespace engine::synth

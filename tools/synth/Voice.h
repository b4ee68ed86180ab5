#pragma once
// Voice: renders one note of an instrument — oscillators, pitch movement, filters, distortion,
// loudness envelope and echo — into its own buffer, from its start to the end of its tail.

#include <cstdint>
#include <vector>

#include "tools/synth/Instrument.h"

namespace engine::synth {

class Voice {
public:
    // Samples a note of `gateSeconds` held length takes, tail included.
    static std::int64_t FrameCount(const Instrument& instrument, double gateSeconds, int rate);
    // `hz` is the note's pitch (0 for white noise); a moving `freq` ramp on the instrument glides it
    // by the ramp's ratio. `velocity` scales the level; `seed` picks the noise.
    static std::vector<double> Render(const Instrument& instrument, double hz, double gateSeconds,
                                      double velocity, int rate, std::uint64_t seed);
};

}  // namespace engine::synth

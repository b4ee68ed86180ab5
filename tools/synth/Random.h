#pragma once
// Random: the synthesizer's own noise source (SplitMix64). Written out here rather than taken from
// <random> so the sequence, and the conversion to a sample value, is fixed for every standard library.

#include <cstdint>

namespace engine::synth {

class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed) {}

    std::uint64_t Next();
    // Uniform in [-1, 1).
    double NextSigned();
    // A seed for a sub-stream (one per note), so adding a note does not shift every later note's noise.
    static std::uint64_t Mix(std::uint64_t seed, std::uint64_t salt);

private:
    std::uint64_t _state;
};

}  // namespace engine::synth

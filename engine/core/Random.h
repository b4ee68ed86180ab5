#pragma once
// Random: the engine's one random generator (xoshiro256**, seeded through splitmix64).
//
// The generator and every mapping to a range are our own code, so a seed gives the same numbers with
// any compiler and standard library. Until InitState is called the generator runs from kDefaultSeed
// (the game's own default seed), so every process draws the same numbers unless it picks a seed: a
// test or a headless run never depends on the machine, the hour or what ran beside it. Main thread
// only: it keeps no lock.

#include <cstdint>

namespace engine {

class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 1;

    // Restarts the sequence; the same seed always gives the same draws afterwards.
    static void InitState(std::uint64_t seed);

    // Uniform in [a, b], both ends included. Ends given the other way round (a > b) give exactly what
    // Range(b, a) would; equal ends return a. Every call draws once, whatever its ends.
    static float Range(float a, float b);

    // Uniform integer in [a, b): b itself is never returned. Range(a, a) returns a. With b < a the
    // range is mirrored to (b, a]: a can come up, b cannot. Unbiased for every span.
    static int Range(int a, int b);

    // Uniform in [0, 1], both ends included (one of 2^24 evenly spaced values).
    static float value();
};

}  // namespace engine

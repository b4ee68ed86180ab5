/*
 * Generates noise by stepping a 64-bit counter and scrambling each value, so equal seeds give
 * equal sequences.
 */
#include "tools/synth/Random.h"

namespace engine::synth {

std::uint64_t Random::Next() {
    _state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::NextSigned() {
    // 53 random bits make an exact double in [0, 1).
    const double unit = static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
    return unit * 2.0 - 1.0;
}

std::uint64_t Random::Mix(std::uint64_t seed, std::uint64_t salt) {
    // Multiplying spreads neighbouring salts over many bits; salt 0 leaves the seed as it is.
    Random r(seed ^ (salt * 0xD6E8FEB86659FD93ull));
    r.Next();
    return r.Next();
}

}  // namespace engine::synth

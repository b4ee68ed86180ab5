#include "engine/core/Random.h"

namespace engine {

namespace {

struct Generator {
    std::uint64_t s[4];

    explicit Generator(std::uint64_t seed) { Seed(seed); }

    static std::uint64_t SplitMix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // splitmix64 spreads any seed (0 included) over the whole state, which must never be all zero.
    void Seed(std::uint64_t seed) {
        for (std::uint64_t& word : s) word = SplitMix(seed);
    }

    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }

    // The high bits are the generator's best.
    std::uint32_t Next32() { return static_cast<std::uint32_t>(Next() >> 32); }

    // Uniform in [0, n) for n >= 1, without modulo bias (Lemire's multiply-and-reject).
    std::uint32_t Below(std::uint32_t n) {
        std::uint64_t m = std::uint64_t{Next32()} * n;
        std::uint32_t low = static_cast<std::uint32_t>(m);
        if (low < n) {
            const std::uint32_t threshold = (0u - n) % n;  // 2^32 mod n: the draws that would bias
            while (low < threshold) {
                m = std::uint64_t{Next32()} * n;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<std::uint32_t>(m >> 32);
    }
};

Generator& Gen() {
    static Generator g(Random::kDefaultSeed);
    return g;
}

}  // namespace

void Random::InitState(std::uint64_t seed) {
    Gen().Seed(seed);
}

float Random::Range(float a, float b) {
    // 53 bits mapped onto [0, 1] with both ends reachable.
    const double t = static_cast<double>(Gen().Next() >> 11) / 9007199254740991.0;  // 2^53 - 1
    if (a == b) return a;
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    // Worked in double so that hi - lo cannot overflow, in separate steps so that no compiler fuses
    // them into one multiply-add (which would round differently on some machines).
    const double span = static_cast<double>(hi) - static_cast<double>(lo);
    const double offset = span * t;
    const double exact = static_cast<double>(lo) + offset;
    const float r = static_cast<float>(exact);
    if (r < lo) return lo;
    if (r > hi) return hi;
    return r;
}

int Random::Range(int a, int b) {
    Generator& g = Gen();
    if (a == b) {
        g.Next();
        return a;
    }
    const std::int64_t wideA = a;
    const std::int64_t wideB = b;
    // At most 2^32 - 1, so the span and the offset fit in 32 unsigned bits.
    if (a < b) return static_cast<int>(wideA + g.Below(static_cast<std::uint32_t>(wideB - wideA)));
    return static_cast<int>(wideA - g.Below(static_cast<std::uint32_t>(wideA - wideB)));
}

float Random::value() {
    const std::uint32_t k = static_cast<std::uint32_t>(Gen().Next() >> 40);  // 24 bits
    return static_cast<float>(k) / 16777215.0f;                              // 2^24 - 1: k max gives 1
}

}  // namespace engine

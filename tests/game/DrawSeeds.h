#pragma once
// Seeds that make a chance draw land exactly on a value: the only way a test sees the difference
// between "50 or less" and "below 50", or between 85 and 86, is a draw of that very number.

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace draw_seeds {

// The first seed after which `before` (the draws the code makes first, in its order) is followed by an
// integer draw in [lo, hi) equal to `value`. Fails the test when no seed below 100000 gives it.
inline std::uint64_t SeedGiving(int value, int lo = 0, int hi = 100, const std::function<void()>& before = {}) {
    for (std::uint64_t seed = 1; seed < 100000; ++seed) {
        engine::Random::InitState(seed);
        if (before) before();
        if (engine::Random::Range(lo, hi) == value) return seed;
    }
    ADD_FAILURE() << "no seed draws " << value << " in [" << lo << ", " << hi << ")";
    return 1;
}

}  // namespace draw_seeds

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

using engine::Random;

namespace {

// Draws for seed 20240601 worked out independently from the published xoshiro256** and splitmix64
// algorithms. Saved replays depend on these never changing, whatever the compiler or library.
TEST(RandomTest, SeedGivesTheReferenceSequence) {
    Random::InitState(20240601);
    const int expectedInts[] = {34, 49, 90, 57, 69, 34, 6, 42, 90, 38};
    for (int e : expectedInts) EXPECT_EQ(Random::Range(0, 100), e);

    Random::InitState(20240601);
    const float expectedValues[] = {5862928.f, 8274784.f, 15115551.f, 9668617.f, 11617122.f};
    for (float e : expectedValues) EXPECT_EQ(Random::value(), e / 16777215.f);
}

// A process that never picks a seed draws the default seed's numbers, so a test's stage comes out the
// same on every run. Checked in a fresh copy of this program (a death test re-runs it from the start).
TEST(RandomTest, AnUnseededProcessDrawsTheDefaultSeedsNumbers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<int> first;
            for (int i = 0; i < 8; ++i) first.push_back(Random::Range(0, 1 << 30));
            Random::InitState(Random::kDefaultSeed);
            std::vector<int> seeded;
            for (int i = 0; i < 8; ++i) seeded.push_back(Random::Range(0, 1 << 30));
            std::exit(first == seeded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RandomTest, SameSeedSameSequenceAndOtherSeedsDiffer) {
    auto draw = [](std::uint64_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 300; ++i) {
            out.push_back(Random::value());
            out.push_back(Random::Range(-10.f, 10.f));
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
        }
        return out;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_EQ(draw(0), draw(0));
    EXPECT_NE(draw(7), draw(8));
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
    struct Case {
        float a, b;
    };
    const Case cases[] = {{0.f, 1.f},     {-5.f, 5.f},         {5.f, -5.f},
                          {1e-6f, 2e-6f}, {-3.4e38f, 3.4e38f}, {100.f, 100.5f}};
    Random::InitState(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        const float lo = std::fmin(c.a, c.b), hi = std::fmax(c.a, c.b);
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 20000; ++i) {
            const float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::fmin(seenLo, v);
            seenHi = std::fmax(seenHi, v);
        }
        // Spread over the whole range, not bunched at one end.
        const double width = static_cast<double>(hi) - lo;
        EXPECT_LT(seenLo, lo + width * 0.01);
        EXPECT_GT(seenHi, hi - width * 0.01);
    }
}

TEST(RandomTest, FloatRangeWithEqualEndsReturnsThatValue) {
    Random::InitState(2);
    for (float v : {0.f, -0.f, 3.25f, -1e30f}) EXPECT_EQ(Random::Range(v, v), v);
}

TEST(RandomTest, SwappedFloatEndsGiveTheSameDraws) {
    std::vector<float> forward, backward;
    Random::InitState(3);
    for (int i = 0; i < 200; ++i) forward.push_back(Random::Range(1.f, 5.f));
    Random::InitState(3);
    for (int i = 0; i < 200; ++i) backward.push_back(Random::Range(5.f, 1.f));
    EXPECT_EQ(forward, backward);
}

TEST(RandomTest, ValueStaysInZeroToOne) {
    Random::InitState(4);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        sum += v;
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

// Small ranges: every allowed value comes up, the excluded end never does.
TEST(RandomTest, IntRangeCoversExactlyItsValues) {
    struct Case {
        int a, b;
        std::set<int> expected;
    };
    const Case cases[] = {
        {0, 1, {0}},
        {0, 2, {0, 1}},
        {-3, 3, {-3, -2, -1, 0, 1, 2}},
        {5, 5, {5}},
        {3, -3, {-2, -1, 0, 1, 2, 3}},  // mirrored: (b, a]
        {1, 0, {1}},
    };
    Random::InitState(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(c.a, c.b));
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(RandomTest, IntRangeHandlesTheWholeIntSpan) {
    Random::InitState(6);
    bool negative = false, positive = false;
    for (int i = 0; i < 10000; ++i) {
        const int up = Random::Range(INT_MIN, INT_MAX);
        ASSERT_NE(up, INT_MAX);
        const int down = Random::Range(INT_MAX, INT_MIN);
        ASSERT_NE(down, INT_MIN);
        negative = negative || up < 0;
        positive = positive || up > 0;
    }
    EXPECT_TRUE(negative && positive);
}

// A span of 3 * 2^30 is where a plain modulo (or multiply without rejection) shows: some values would
// come up twice as often as others. Each third of the range, and each residue mod 3, gets 1/3.
TEST(RandomTest, IntRangeIsUnbiasedForAwkwardSpans) {
    Random::InitState(7);
    constexpr int kDraws = 30000;
    const long long a = INT_MIN;
    const long long span = 3LL << 30;
    int thirds[3] = {0, 0, 0};
    int residues[3] = {0, 0, 0};
    for (int i = 0; i < kDraws; ++i) {
        const long long offset = static_cast<long long>(Random::Range(INT_MIN, 1 << 30)) - a;
        ASSERT_GE(offset, 0);
        ASSERT_LT(offset, span);
        ++thirds[offset / (1LL << 30)];
        ++residues[offset % 3];
    }
    // Expected 10000 each, standard deviation about 82; a biased draw is off by thousands.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(thirds[i], kDraws / 3, 500) << "third " << i;
        EXPECT_NEAR(residues[i], kDraws / 3, 500) << "residue " << i;
    }
}

TEST(RandomTest, IntRangeIsEvenOverASmallRange) {
    Random::InitState(8);
    std::map<int, int> counts;
    for (int i = 0; i < 70000; ++i) ++counts[Random::Range(10, 17)];
    ASSERT_EQ(counts.size(), 7u);
    for (const auto& [v, n] : counts) EXPECT_NEAR(n, 10000, 500) << v;
}

}  // namespace

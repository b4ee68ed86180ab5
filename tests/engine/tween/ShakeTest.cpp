/*
 * Checks position shakes run by the tween manager: how far they stray, how many points they draw,
 * how those points turn and fade, and that a seed repeats them. The Shake helper starts a tween on
 * a local vector with its own random source, Step advances the manager, and PointsOf reads the
 * drawn points back out of the tween. Points exist only once a shake has started, so the tests
 * step a little before reading them. The vectors are captured by reference and must outlive any
 * further step of their tween.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "TweenTestSupport.h"
#include "engine/core/Random.h"

using namespace engine::tween;

namespace {

class ShakeTest : public tweentest::TweenFixture {
protected:
    // A shake of `pos`, drawing from a seeded generator of its own.
    TweenHandle Shake(glm::vec3& pos, float duration, glm::vec3 strength, int vibrato, float randomness,
                      bool fadeOut, unsigned seed) {
        // Held by shared pointer so that copies of the range lambda go on drawing from one
        // sequence; a generator captured by value would be duplicated with its state.
        auto gen = std::make_shared<std::mt19937>(seed);
        RangeFunction range = [gen](float a, float b) {
            return std::uniform_real_distribution<float>(a, b)(*gen);
        };
        return manager.ShakePosition([&pos] { return pos; }, [&pos](glm::vec3 p) { pos = p; }, duration,
                                     strength, vibrato, randomness, fadeOut, range);
    }
    // The points a shake has drawn (it must have started).
    static std::vector<glm::vec3> PointsOf(const TweenHandle& h) {
        // The cast yields null if Get returns null or another kind of tweener, and the caller then
        // sees an empty list.
        auto shake = std::dynamic_pointer_cast<ShakeTweener>(h.Get());
        return shake ? shake->Points() : std::vector<glm::vec3>{};
    }
};

struct ShakeCase {
    const char* name;
    glm::vec3 strength;
    int vibrato;
    float randomness;
    bool fadeOut;
};
// Listed by its name, not by its bytes (which change from build to build).
void PrintTo(const ShakeCase& c, std::ostream* os) { *os << c.name; }

class ShakeBoundsTest : public ShakeTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeBoundsTest, StaysWithinStrengthAndEndsExactlyOnTheStart) {
    const ShakeCase& c = GetParam();
    const glm::vec3 start{3.f, -2.f, 0.5f};
    glm::vec3 pos = start;
    int completes = 0;
    Shake(pos, 0.8f, c.strength, c.vibrato, c.randomness, c.fadeOut, 7).OnComplete([&] { ++completes; });
    float farthest = 0.f;
    // 0.8 s at 60 steps per second is about 48 frames; the cap of 60 leaves room for rounding and
    // still ends the loop if the shake never completes.
    for (int frame = 0; frame < 60 && completes == 0; ++frame) {
        Step(1.f / 60.f);
        const glm::vec3 off = pos - start;
        // Each axis is held to its own strength, so one with strength 0 may not move beyond the
        // tolerance.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::abs(off[axis]), c.strength[axis] + 1e-5f) << frame;
        farthest = std::max(farthest, glm::length(off));
    }
    EXPECT_EQ(completes, 1);
    // Compared exactly: offsets that merely sum to nearly zero would let an object drift a little
    // with every shake.
    EXPECT_EQ(pos, start);
    EXPECT_GT(farthest, 0.3f * glm::length(c.strength));  // it did shake
}

INSTANTIATE_TEST_SUITE_P(Settings, ShakeBoundsTest,
                         ::testing::Values(ShakeCase{"Flat", {1.f, 0.5f, 0.f}, 10, 90.f, true},
                                           ShakeCase{"FlatNoFade", {1.f, 0.5f, 0.f}, 10, 90.f, false},
                                           ShakeCase{"OnALine", {2.f, 2.f, 0.f}, 20, 0.f, true},
                                           ShakeCase{"AnyDirection", {1.f, 1.f, 0.f}, 15, 180.f, false},
                                           ShakeCase{"Space", {1.f, 0.5f, 0.25f}, 10, 90.f, false},
                                           ShakeCase{"OneAxis", {0.f, 1.f, 0.f}, 5, 45.f, true}),
                         [](const ::testing::TestParamInfo<ShakeCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(ShakeTest, VibratoSetsTheTurnsAndRandomnessTheirSpread) {
    glm::vec3 pos{0.f};
    for (float randomness : {0.f, 30.f, 90.f}) {
        SCOPED_TRACE(randomness);
        TweenHandle h = Shake(pos, 2.f, glm::vec3(1.f, 1.f, 0.f), 10, randomness, false, 3);
        // A short step is enough to start the tween, which is when its points are drawn.
        Step(0.01f);
        const std::vector<glm::vec3> points = PointsOf(h);
        ASSERT_EQ(points.size(), 22u);  // start, 20 turns, start
        EXPECT_EQ(points.front(), glm::vec3(0.f));
        EXPECT_EQ(points.back(), glm::vec3(0.f));
        // Neighbouring turns point in opposite directions, give or take the randomness in degrees.
        // The angle between them is at least 180 - randomness, so its cosine is at most -1 for 0,
        // about -0.866 for 30 and 0 for 90.
        const float limit = std::cos((180.f - randomness) * std::numbers::pi_v<float> / 180.f) + 1e-4f;
        // Stops at the pair (19, 20): point 21 is the zero end point, which cannot be normalized.
        for (std::size_t i = 1; i + 2 < points.size(); ++i) {
            // Full strength without fade-out, on the unit circle scaled by the strength.
            EXPECT_NEAR(glm::length(points[i]), 1.f, 1e-4f);
            const float cosine = glm::dot(glm::normalize(points[i]), glm::normalize(points[i + 1]));
            EXPECT_LE(cosine, limit) << i;
        }
        // The next round shakes the same pos, so the old tween must not keep writing to it.
        h.Kill();
    }
}

TEST_F(ShakeTest, FadeOutShrinksTheTurns) {
    glm::vec3 pos{0.f};
    TweenHandle h = Shake(pos, 1.f, glm::vec3(2.f, 1.f, 0.f), 8, 90.f, true, 11);
    Step(0.01f);
    const std::vector<glm::vec3> points = PointsOf(h);
    ASSERT_EQ(points.size(), 10u);
    float previous = 2.f;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        // Dividing by the strength turns the ellipse back into a unit circle. The z divisor is 1
        // because the z strength is 0.
        const float reach = glm::length(points[i] / glm::vec3(2.f, 1.f, 1.f));
        // Ten points make nine intervals, so the reach falls by a ninth each time: 8/9 at the
        // first turn, 1/9 at the eighth.
        EXPECT_NEAR(reach, 1.f - static_cast<float>(i) / 9.f, 1e-4f);
        EXPECT_LT(reach, previous);
        previous = reach;
    }
}

TEST_F(ShakeTest, SameSeedSameShake) {
    glm::vec3 a{0.f}, b{0.f};
    TweenHandle ha = Shake(a, 1.f, glm::vec3(1.f, 1.f, 0.f), 10, 90.f, true, 5);
    TweenHandle hb = Shake(b, 1.f, glm::vec3(1.f, 1.f, 0.f), 10, 90.f, true, 5);
    for (int i = 0; i < 30; ++i) {
        Step(1.f / 60.f);
        ASSERT_EQ(a, b) << i;
    }
    // The default source is the engine's Random, which a seed makes repeatable too.
    auto points = [&] {
        // Seeding inside the lambda gives both calls the same sequence, whichever of them runs
        // first.
        engine::Random::InitState(99);
        glm::vec3 p{0.f};
        TweenHandle h =
            manager.ShakePosition([&] { return p; }, [&](glm::vec3 v) { p = v; }, 1.f, glm::vec3(1.f));
        Step(0.01f);
        auto copy = PointsOf(h);
        // The tween refers to the local p, so it has to be gone before the lambda returns.
        h.Kill();
        return copy;
    };
    EXPECT_EQ(points(), points());
}

TEST_F(ShakeTest, ZeroDurationShakeStaysPut) {
    glm::vec3 pos{1.f, 2.f, 3.f};
    int completes = 0;
    Shake(pos, 0.f, glm::vec3(1.f), 10, 90.f, true, 1).OnComplete([&] { ++completes; });
    Step(0.1f);
    EXPECT_EQ(pos, glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(completes, 1);
}

}  // namespace

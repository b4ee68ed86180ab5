/*
 * Checks the easing curves and the name lookups for eases and loop types. Evaluate is compared
 * with fixed points, then with properties that hold across curves: the end values, the halfway
 * point, the symmetry inside a family and the size of the Back overshoot. Loops over the whole
 * enum go through At and kEaseCount, and failures are labelled with EaseName.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenBase.h"

using namespace engine::tween;

namespace {

// One sample of a curve: Evaluate(ease, t) should give expected, within 2e-6.
struct Point {
    Ease ease;
    float t;
    float expected;
};

// Values worked out by hand from the curves' definitions.
const Point kPoints[] = {
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::InSine, 0.5f, 0.2928932f},
    {Ease::OutSine, 0.5f, 0.7071068f},
    {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InOutQuart, 0.25f, 0.03125f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},
    {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::InElastic, 0.5f, -0.015625f},
    {Ease::OutElastic, 0.5f, 1.015625f},
    {Ease::InOutElastic, 0.25f, 0.0119694f},
    {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::OutBounce, 0.25f, 0.47265625f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 0.9f, 0.988125f},
    {Ease::InOutBounce, 0.25f, 0.1171875f},
};

// Turns a loop index into an Ease; this relies on the enumerators running from 0 to kEaseCount - 1
// without gaps.
Ease At(int i) {
    return static_cast<Ease>(i);
}

TEST(EaseTest, KnownValues) {
    for (const Point& p : kPoints)
        EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 2e-6f) << EaseName(p.ease) << " at " << p.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClampsOutside) {
    for (int i = 0; i < kEaseCount; ++i) {
        SCOPED_TRACE(std::string(EaseName(At(i))));
        // The ends are compared exactly, not within a tolerance, so a finished tween lands on its
        // end value without a rounding error.
        EXPECT_EQ(Evaluate(At(i), 0.f), 0.f);
        EXPECT_EQ(Evaluate(At(i), 1.f), 1.f);
        EXPECT_EQ(Evaluate(At(i), -0.5f), 0.f);
        EXPECT_EQ(Evaluate(At(i), 2.f), 1.f);
        // NaN fails every ordered comparison, so an ordinary range clamp may let it through; the
        // result has to be 0, the start of the curve.
        EXPECT_EQ(Evaluate(At(i), std::nanf("")), 0.f);
    }
}

TEST(EaseTest, InOutCurvesPassHalfwayAtHalfTime) {
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutExpo,
                   Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce})
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-6f) << EaseName(e);
}

// Each family's Out curve is its In curve turned half a turn, and (where the family has no separate
// in-out constant) the InOut curve is the In curve at double speed, halved.
TEST(EaseTest, FamiliesAreConsistent) {
    struct Family {
        Ease in, out, inOut;
        bool inOutIsScaledIn;
    };
    // Back and Elastic are false because their InOut curves are not the halved In curve: InOutBack
    // at 0.25 is -0.0997, while InBack at 0.5, halved, is about -0.0438.
    const Family families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
    };
    for (const Family& f : families) {
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            SCOPED_TRACE(std::string(EaseName(f.in)) + " at " + std::to_string(t));
            // For InQuad at t = 0.3: 1 - 0.7 x 0.7 = 0.51, which is OutQuad at 0.3.
            EXPECT_NEAR(Evaluate(f.out, t), 1.f - Evaluate(f.in, 1.f - t), 1e-5f);
            if (t < 0.5f) {
                if (f.inOutIsScaledIn) {
                    // Holds for the first half only, since 2t must stay within 0 to 1: InOutQuad
                    // at 0.3 is 0.6 x 0.6 / 2 = 0.18.
                    EXPECT_NEAR(Evaluate(f.inOut, t), Evaluate(f.in, 2.f * t) / 2.f, 1e-5f);
                }
                // The second half is the first turned about (0.5, 0.5), so InOutQuad at 0.7 is 1 -
                // 0.18 = 0.82.
                EXPECT_NEAR(Evaluate(f.inOut, 1.f - t), 1.f - Evaluate(f.inOut, t), 1e-5f);
            }
        }
    }
}

// The 1.70158 constant is the one that makes Back overshoot by 10 %.
TEST(EaseTest, BackOvershootsByTenPercent) {
    // Each starts at the far end of the curve's range, so the first samples replace it.
    float low = 1.f, high = 0.f;
    for (int i = 0; i <= 10000; ++i) {
        const float t = static_cast<float>(i) / 10000.f;
        low = std::min(low, Evaluate(Ease::InBack, t));
        high = std::max(high, Evaluate(Ease::OutBack, t));
    }
    EXPECT_NEAR(low, -0.1f, 1e-4f);
    EXPECT_NEAR(high, 1.1f, 1e-4f);
}

TEST(EaseTest, NamesRoundTripAndIgnoreCase) {
    for (int i = 0; i < kEaseCount; ++i) {
        const std::string_view name = EaseName(At(i));
        // Stops the test here, because an empty name cannot be looked up again: EaseFromName gives
        // nullopt for it.
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(EaseFromName(name), At(i)) << name;
    }
    EXPECT_EQ(EaseName(Ease::OutBack), "OutBack");
    EXPECT_EQ(EaseFromName("outback"), Ease::OutBack);
    EXPECT_EQ(EaseFromName("INOUTELASTIC"), Ease::InOutElastic);
    EXPECT_EQ(EaseFromName("OutBak"), std::nullopt);
    EXPECT_EQ(EaseFromName(""), std::nullopt);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);

    EXPECT_EQ(LoopTypeFromName("yoyo"), LoopType::Yoyo);
    EXPECT_EQ(LoopTypeFromName(LoopTypeName(LoopType::Restart)), LoopType::Restart);
    EXPECT_EQ(LoopTypeFromName("PingPong"), std::nullopt);
}

}  // namespace

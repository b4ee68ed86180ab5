/*
 * Maps a tween's progress to an eased value through a switch over the curves, and converts between
 * curves and their names. Evaluate settles both ends and NaN first, so the formulas only see t
 * strictly between 0 and 1. The power curves share three small helpers, and the three Bounce
 * curves are all built from OutBounce. The name table is indexed by the enumerator's value, so its
 * order must follow the enum or both name lookups go wrong.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine::tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four pieces of the same parabola, shifted so that they meet at 1. n is d squared, so at t = 1/d
// the first piece reaches 1 and the second gives 0.25 + 0.75 = 1 as well.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Pow(float base, int n) {
    float r = 1.f;
    for (int i = 0; i < n; ++i) r *= base;
    return r;
}

// The polynomial families differ only in their power.
float In(float t, int n) {
    return Pow(t, n);
}
float Out(float t, int n) {
    return 1.f - Pow(1.f - t, n);
}
// Two halves that meet at 0.5. For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 1 -
// 0.25 / 2 = 0.875.
float InOut(float t, int n) {
    return t < 0.5f ? Pow(2.f, n - 1) * Pow(t, n) : 1.f - Pow(-2.f * t + 2.f, n) / 2.f;
}

// One family to a line, as in the enum.
// clang-format off
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InExpo", "OutExpo", "InOutExpo",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
// clang-format on

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are exact for every curve, whatever rounding the formulas would give there.
    if (!(t > 0.f)) return 0.f;  // also catches NaN
    if (t >= 1.f) return 1.f;

    constexpr float c1 = kBackOvershoot;
    constexpr float c2 = c1 * 1.525f;  // the in-out Back overshoot, scaled for its half-length legs
    constexpr float c3 = c1 + 1.f;
    constexpr float c4 = 2.f * kPi / 3.f;   // Elastic period 0.3
    constexpr float c5 = 2.f * kPi / 4.5f;  // in-out Elastic period 0.45

    // clang-format off
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine: return std::sin(t * kPi / 2.f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad: return In(t, 2);
        case Ease::OutQuad: return Out(t, 2);
        case Ease::InOutQuad: return InOut(t, 2);
        case Ease::InCubic: return In(t, 3);
        case Ease::OutCubic: return Out(t, 3);
        case Ease::InOutCubic: return InOut(t, 3);
        case Ease::InQuart: return In(t, 4);
        case Ease::OutQuart: return Out(t, 4);
        case Ease::InOutQuart: return InOut(t, 4);
        case Ease::InExpo: return std::exp2(10.f * t - 10.f);
        case Ease::OutExpo: return 1.f - std::exp2(-10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20.f * t - 10.f) / 2.f : (2.f - std::exp2(-20.f * t + 10.f)) / 2.f;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            const float u = t - 1.f;
            return 1.f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack: {
            // The legs meet at 0.5: u = 1 turns the first into (c2 + 1 - c2) / 2, and u = -1 turns
            // the second into (-1 + 2) / 2.
            if (t < 0.5f) {
                const float u = 2.f * t;
                return u * u * ((c2 + 1.f) * u - c2) / 2.f;
            }
            const float u = 2.f * t - 2.f;
            return (u * u * ((c2 + 1.f) * u + c2) + 2.f) / 2.f;
        }
        // The phase shift puts the wave on its peak at the end: at t = 1 the angle is -0.75 * c4 =
        // -pi / 2, which makes the result 1.
        case Ease::InElastic: return -std::exp2(10.f * t - 10.f) * std::sin((10.f * t - 10.75f) * c4);
        case Ease::OutElastic: return std::exp2(-10.f * t) * std::sin((10.f * t - 0.75f) * c4) + 1.f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::exp2(20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f
                            : (std::exp2(-20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f + 1.f;
        case Ease::InBounce: return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half holds a whole bounce at half the time and half the height. At t = 0.25
            // this is (1 - OutBounce(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // clang-format on
    return t;  // an out-of-range enumerator value: behave as Linear rather than read garbage
}

std::string_view EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    // A value outside the enum gives an empty view instead of reading past the table.
    return (i >= 0 && i < kEaseCount) ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i)
        if (EqualsIgnoringCase(kNames[static_cast<std::size_t>(i)], name)) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace engine::tween

#pragma once
// Easing curves: how a tween's progress in [0, 1] maps to the fraction of the way to its end value.
//
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1, so a tween always starts and ends on its
// values. Back and Elastic overshoot in between; that is their point.

#include <optional>
#include <string_view>

namespace engine::tween {

// One family to a line.
// clang-format off
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The number of curves, for tables and loops over every ease.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The ease a new value tween gets unless SetEase says otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// How far the Back curves pull past their ends.
inline constexpr float kBackOvershoot = 1.70158f;

// The curve at t; t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t);

// "OutBack" and the like, exactly the enumerator's name.
std::string_view EaseName(Ease ease);

// The ease named `name`, ignoring letter case ("outback" works); nullopt for an unknown name, so that
// scene data with a typo is reported instead of silently animating with some other curve.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine::tween

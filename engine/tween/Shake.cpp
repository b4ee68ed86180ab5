/*
 * Shakes a vector value around its start by moving along a list of random offsets. OnFirstStart
 * reads the start value and draws the list, which begins and ends with a zero offset. Rendering
 * turns the leg's progress into a place on that list, blends the two offsets around it and sets
 * the start plus the result. Rendering draws nothing itself, so the same progress gives the same
 * offset in either direction.
 */
#include "engine/tween/Shake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/Random.h"

namespace engine::tween {

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;

// Turns unit vector `v` by `angle` radians about unit axis `k`, which is perpendicular to it.
glm::vec3 Turn(glm::vec3 v, glm::vec3 k, float angle) {
    // Rodrigues' rotation formula without its third term, which is zero because k is perpendicular
    // to v.
    return v * std::cos(angle) + glm::cross(k, v) * std::sin(angle);
}

}  // namespace

ShakeTweener::ShakeTweener(Getter get, Setter set, float duration, const ShakeSettings& settings,
                           RangeFunction random)
    : TweenBase(duration, Ease::Linear),
      _get(std::move(get)),
      _set(std::move(set)),
      _settings(settings),
      _random(std::move(random)) {}

// A supplied function replaces the engine's generator for every draw, so the caller controls the
// whole pattern.
float ShakeTweener::Draw(float a, float b) {
    return _random ? _random(a, b) : Random::Range(a, b);
}

void ShakeTweener::OnFirstStart() {
    if (_get) _start = _get();
    const float seconds = Duration(false);
    // Vibrato counts offsets per second: 0.5 s at 10 gives 5. There is at least one, even for a
    // very short shake.
    const int turns =
        std::max(1, static_cast<int>(std::lround(seconds * static_cast<float>(_settings.vibrato))));
    const float spread = std::clamp(_settings.randomness, 0.f, 180.f) * kDegrees;
    // Without z strength the directions stay in the XY plane; a 3D direction would lose its z
    // share and shake less.
    const bool flat = _settings.strength.z == 0.f;

    _points.clear();
    _points.reserve(static_cast<std::size_t>(turns) + 2);
    _points.emplace_back(0.f);
    glm::vec3 dir{1.f, 0.f, 0.f};
    float angle = 0.f;
    for (int i = 1; i <= turns; ++i) {
        if (flat) {
            // Angles in the plane: the first anywhere, then about the opposite of the last.
            angle = i == 1 ? Draw(0.f, 360.f) * kDegrees
                           : angle + std::numbers::pi_v<float> + Draw(-spread, spread);
            dir = {std::cos(angle), std::sin(angle), 0.f};
        } else if (i == 1) {
            // An even draw of z and of the angle around it covers the sphere evenly; the max keeps
            // rounding from handing sqrt a negative number.
            const float z = Draw(-1.f, 1.f);
            const float around = Draw(0.f, 360.f) * kDegrees;
            const float r = std::sqrt(std::max(0.f, 1.f - z * z));
            dir = {r * std::cos(around), r * std::sin(around), z};
        } else {
            const glm::vec3 back = -dir;
            // Any axis perpendicular to `back`, chosen at random, then a turn about it within the spread.
            glm::vec3 side = glm::cross(back, glm::vec3(Draw(-1.f, 1.f), Draw(-1.f, 1.f), Draw(-1.f, 1.f)));
            // A draw nearly parallel to `back` leaves almost no cross product to normalize, so an
            // axis that is clearly not parallel takes its place.
            if (glm::dot(side, side) < 1e-8f)
                side = glm::cross(back, std::abs(back.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
            dir = Turn(back, glm::normalize(side), Draw(-spread, spread));
        }
        // With 4 turns the fading amplitudes are 0.8, 0.6, 0.4 and 0.2.
        const float amplitude =
            _settings.fadeOut ? 1.f - static_cast<float>(i) / static_cast<float>(turns + 1) : 1.f;
        // Clamped per axis: rounding must not carry an offset past the strength.
        glm::vec3 offset = dir * _settings.strength * amplitude;
        offset = glm::clamp(offset, -glm::abs(_settings.strength), glm::abs(_settings.strength));
        _points.push_back(offset);
    }
    _points.emplace_back(0.f);
}

void ShakeTweener::RenderSegment(std::int64_t leg, double /*from*/, double to, bool forward, bool /*fresh*/) {
    Apply(LegFraction(leg, to, forward));
}

void ShakeTweener::RenderSilently(bool atEnd) {
    Apply(LegFraction(CurrentLeg(), CurrentLegTime(), atEnd));
}

void ShakeTweener::Apply(float progress) {
    if (!TargetAlive()) {
        KillNow();
        return;
    }
    // The list is empty until the first start, and the subtraction of 2 below would wrap around on
    // a shorter one.
    if (!_set || _points.size() < 2) return;
    const float e = std::clamp(Evaluate(GetEase(), progress), 0.f, 1.f);
    const auto segments = static_cast<float>(_points.size() - 1);
    const float s = e * segments;
    // With 6 points, e = 0.5 gives s = 2.5, halfway between points 2 and 3. The min keeps i + 1
    // inside the list when e is 1.
    const auto i = std::min(static_cast<std::size_t>(s), _points.size() - 2);
    const float f = std::clamp(s - static_cast<float>(i), 0.f, 1.f);
    glm::vec3 offset{0.f};
    // At the very end the offset stays exactly zero, so the value lands back on its start.
    if (e < 1.f) {
        const glm::vec3 limit = glm::abs(_settings.strength);
        offset = glm::clamp(_points[i] * (1.f - f) + _points[i + 1] * f, -limit, limit);
    }
    _set(_start + offset);
}

}  // namespace engine::tween

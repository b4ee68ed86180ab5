#pragma once
// ShakeTweener: a camera-shake style tween of a position.
//
// The position jumps between random points around where it was when the shake started: `vibrato`
// changes of direction per second, each new direction within `randomness` degrees of the opposite of
// the previous one (0 shakes back and forth on one line, 180 anywhere). Offsets stay within `strength`
// on each axis, shrink to nothing over the shake with `fadeOut`, and the shake ends exactly on its start
// position. A strength with z = 0 shakes in the xy plane.
//
// The points are drawn when the shake starts, from `random` (a function giving a uniform float in
// [a, b]); without one, from engine::Random, so Random::InitState makes shakes repeatable.
// Shakes play linearly unless given an ease (the ease then warps the progress along the points).

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/tween/TweenBase.h"

namespace engine::tween {

using RangeFunction = std::function<float(float, float)>;

struct ShakeSettings {
    glm::vec3 strength{1.f, 1.f, 0.f};
    int vibrato = 10;
    float randomness = 90.f;
    bool fadeOut = true;
};

class ShakeTweener final : public TweenBase {
public:
    using Getter = std::function<glm::vec3()>;
    using Setter = std::function<void(glm::vec3)>;

    ShakeTweener(Getter get, Setter set, float duration, const ShakeSettings& settings,
                 RangeFunction random = {});

    glm::vec3 StartValue() const { return _start; }
    // The offsets from the start the shake passes through, first and last zero (empty until it starts).
    const std::vector<glm::vec3>& Points() const { return _points; }

private:
    void OnFirstStart() override;
    void RenderSegment(std::int64_t leg, double from, double to, bool forward, bool fresh) override;
    void RenderSilently(bool atEnd) override;
    void Apply(float progress);
    float Draw(float a, float b);

    Getter _get;
    Setter _set;
    ShakeSettings _settings;
    RangeFunction _random;
    glm::vec3 _start{0.f};
    std::vector<glm::vec3> _points;
};

}  // namespace engine::tween

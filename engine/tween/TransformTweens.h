#pragma once
// Tweens of a Transform, on the current tween manager. Each one targets the transform, so it is killed
// with it, and tween::Kill(&transform) stops them all. The end values are absolute.

#include <glm/vec3.hpp>

#include "engine/tween/Shake.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Transform;
}

namespace engine::tween {

// World position.
TweenHandle Move(Transform& transform, glm::vec3 end, float duration);
TweenHandle MoveX(Transform& transform, float endX, float duration);
TweenHandle MoveY(Transform& transform, float endY, float duration);
// Position relative to the parent.
TweenHandle LocalMove(Transform& transform, glm::vec3 end, float duration);
TweenHandle LocalMoveX(Transform& transform, float endX, float duration);
TweenHandle LocalMoveY(Transform& transform, float endY, float duration);
// Local scale; the float form scales all three axes alike.
TweenHandle Scale(Transform& transform, glm::vec3 end, float duration);
TweenHandle Scale(Transform& transform, float end, float duration);
TweenHandle ScaleX(Transform& transform, float endX, float duration);
TweenHandle ScaleY(Transform& transform, float endY, float duration);
// Local rotation about z, in degrees, taken literally: from 0 to 360 is one full turn.
TweenHandle Rotate(Transform& transform, float endEulerZ, float duration);
// Shakes the local position (so a shaken child keeps following its parent); see ShakeTweener.
TweenHandle ShakePosition(Transform& transform, float duration, glm::vec3 strength, int vibrato = 10,
                          float randomness = 90.f, bool fadeOut = true, RangeFunction random = {});

}  // namespace engine::tween

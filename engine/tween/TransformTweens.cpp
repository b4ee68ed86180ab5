/*
 * Turns changes of a transform's position, scale or rotation into tweens on the current
 * TweenManager. A function here hands the manager a getter, a setter, the end value and a
 * duration, then names the transform as the target and returns the handle. Nothing is written to
 * the transform during the call: the value tween reads its start through the getter once its delay
 * is over and calls the setter from then on. The tweens share no state except the transform
 * itself, so two that write the same component overwrite each other.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

// The lambdas keep a plain pointer: the tween targets the transform, and a tween whose target is gone
// is killed before it would call them again.

TweenHandle Move(Transform& transform, glm::vec3 end, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, end, duration)
        .SetTarget(t);
}

// Tweens one float, so the other axes stay free for other tweens: MoveX and MoveY can run together
// on one transform.
TweenHandle MoveX(Transform& transform, float endX, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->position().x; },
            [t](float x) {
                // Read afresh at each step, not captured at the start; a stored copy would undo
                // what other code did to y and z since then.
                glm::vec3 p = t->position();
                p.x = x;
                t->SetPosition(p);
            },
            endX, duration)
        .SetTarget(t);
}

TweenHandle MoveY(Transform& transform, float endY, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->position().y; },
            [t](float y) {
                glm::vec3 p = t->position();
                p.y = y;
                t->SetPosition(p);
            },
            endY, duration)
        .SetTarget(t);
}

TweenHandle LocalMove(Transform& transform, glm::vec3 end, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->localPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); }, end, duration)
        .SetTarget(t);
}

// Works like MoveX, but in the parent's space, so the parent may move meanwhile without disturbing
// the tween.
TweenHandle LocalMoveX(Transform& transform, float endX, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->localPosition().x; },
            [t](float x) {
                glm::vec3 p = t->localPosition();
                p.x = x;
                t->SetLocalPosition(p);
            },
            endX, duration)
        .SetTarget(t);
}

TweenHandle LocalMoveY(Transform& transform, float endY, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->localPosition().y; },
            [t](float y) {
                glm::vec3 p = t->localPosition();
                p.y = y;
                t->SetLocalPosition(p);
            },
            endY, duration)
        .SetTarget(t);
}

TweenHandle Scale(Transform& transform, glm::vec3 end, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->localScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); }, end, duration)
        .SetTarget(t);
}

// Spreads the number over three components, z included: 2 becomes (2, 2, 2). The explicit
// glm::vec3 selects the other overload.
TweenHandle Scale(Transform& transform, float end, float duration) {
    return Scale(transform, glm::vec3(end), duration);
}

TweenHandle ScaleX(Transform& transform, float endX, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->localScale().x; },
            [t](float x) {
                glm::vec3 s = t->localScale();
                s.x = x;
                t->SetLocalScale(s);
            },
            endX, duration)
        .SetTarget(t);
}

TweenHandle ScaleY(Transform& transform, float endY, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->localScale().y; },
            [t](float y) {
                glm::vec3 s = t->localScale();
                s.y = y;
                t->SetLocalScale(s);
            },
            endY, duration)
        .SetTarget(t);
}

// Interpolates the plain number without seeking the shorter way round: from 350 to 10 it passes
// 180 at half progress, turning back by 340 degrees.
TweenHandle Rotate(Transform& transform, float endEulerZ, float duration) {
    Transform* t = &transform;
    return TweenManager::Current()
        .To([t] { return t->localEulerZ(); }, [t](float z) { t->SetLocalEulerZ(z); }, endEulerZ, duration)
        .SetTarget(t);
}

// The setter replaces the whole local position, so a LocalMove or LocalMoveX running at the same
// time competes with the shake instead of adding to it.
TweenHandle ShakePosition(Transform& transform, float duration, glm::vec3 strength, int vibrato,
                          float randomness, bool fadeOut, RangeFunction random) {
    Transform* t = &transform;
    return TweenManager::Current()
        .ShakePosition([t] { return t->localPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); },
                       duration, strength, vibrato, randomness, fadeOut, std::move(random))
        .SetTarget(t);
}

}  // namespace engine::tween

#pragma once
// SpringPosition: eases its object's local position towards `target` with a spring of `strength`
// (UIMath::SpringLerp), on real time by default so it keeps moving while the game is paused. It stops
// itself once it is within a thousandth of the distance it started from, puts the object exactly on the
// target, and calls onFinished.
//
//   SpringPosition::Begin(knob, restPosition, 10.f)->onFinished = [this] { ... };
//
// Begin reuses the object's SpringPosition (adding one if needed) and (re)starts it; disabling the
// component stops the movement where it is.

#include <functional>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

template <class T>
class TypeInfo;
class GameObject;

class SpringPosition : public Behaviour {
public:
    static void Reflect(TypeInfo<SpringPosition>& t);

    glm::vec3 target{0.f};
    float strength = 10.f;
    // Real time (true) or game time, which stops while the time scale is 0.
    bool ignoreTimeScale = true;
    // Called once each time the target is reached; cleared by nothing, so set it after Begin.
    std::function<void()> onFinished;

    static SpringPosition* Begin(GameObject& go, glm::vec3 position, float strength);

    void OnEnable() override { _threshold = 0.f; }
    void Update() override;

private:
    float _threshold = 0.f;  // the snap distance, taken from the distance at the first step
};

}  // namespace engine

#pragma once
// TweenPosition: animates its object's local position on real time. See UITweener for timing and callbacks.
//
//   TweenPosition::Begin(panel, 0.3f, {0.f, -40.f, 0.f});

#include <glm/vec3.hpp>

#include "engine/ui/UITweener.h"

namespace engine {

template <class T>
class TypeInfo;
class GameObject;

class TweenPosition : public UITweener {
public:
    static void Reflect(TypeInfo<TweenPosition>& t);

    glm::vec3 from{0.f};
    glm::vec3 to{0.f};

    glm::vec3 value() const;
    void SetValue(glm::vec3 v);

    // From the current local position to `position` over `duration` real seconds, playing at once; 0 or less
    // sets it now.
    static TweenPosition* Begin(GameObject& go, float duration, glm::vec3 position);

protected:
    void OnSample(float t) override { SetValue(from + (to - from) * t); }
};

}  // namespace engine

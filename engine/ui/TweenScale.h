#pragma once
// TweenScale: animates its object's local scale on real time. See UITweener for timing and callbacks.
//
//   TweenScale::Begin(body, 0.2f, glm::vec3(0.7f));

#include <glm/vec3.hpp>

#include "engine/ui/UITweener.h"

namespace engine {

template <class T>
class TypeInfo;
class GameObject;

class TweenScale : public UITweener {
public:
    static void Reflect(TypeInfo<TweenScale>& t);

    glm::vec3 from{1.f};
    glm::vec3 to{1.f};

    glm::vec3 value() const;
    void SetValue(glm::vec3 v);

    // From the current local scale to `scale` over `duration` real seconds, playing at once; 0 or less sets
    // it now.
    static TweenScale* Begin(GameObject& go, float duration, glm::vec3 scale);

protected:
    void OnSample(float t) override { SetValue(from + (to - from) * t); }
};

}  // namespace engine

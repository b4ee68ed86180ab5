/*
 * Moves an object's local position between two points, with Begin as the one-call way to start or
 * redirect the motion.
 */
#include "engine/ui/TweenPosition.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

void TweenPosition::Reflect(TypeInfo<TweenPosition>& t) {
    t.Base<UITweener>()
        .Field("from", &TweenPosition::from)
        .Field("to", &TweenPosition::to)
        .Property("value", &TweenPosition::value, &TweenPosition::SetValue);
}
FINBITE_REGISTER_COMPONENT(TweenPosition)

glm::vec3 TweenPosition::value() const {
    return transform().localPosition();
}

void TweenPosition::SetValue(glm::vec3 v) {
    transform().SetLocalPosition(v);
}

TweenPosition* TweenPosition::Begin(GameObject& go, float duration, glm::vec3 position) {
    auto* tw = go.GetComponent<TweenPosition>();
    if (!tw) tw = go.AddComponent<TweenPosition>();
    // Reading the live position lets a tween started mid-flight continue without a jump; both ends
    // are set before Restart starts playback.
    tw->from = tw->value();
    tw->to = position;
    tw->Restart(duration);
    return tw;
}

}  // namespace engine

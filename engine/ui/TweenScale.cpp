/*
 * Animates an object's local scale between two values, with Begin reusing the object's existing
 * tween or adding one.
 */
#include "engine/ui/TweenScale.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

void TweenScale::Reflect(TypeInfo<TweenScale>& t) {
    t.Base<UITweener>()
        .Field("from", &TweenScale::from)
        .Field("to", &TweenScale::to)
        .Property("value", &TweenScale::value, &TweenScale::SetValue);
}
FINBITE_REGISTER_COMPONENT(TweenScale)

glm::vec3 TweenScale::value() const {
    return transform().localScale();
}

void TweenScale::SetValue(glm::vec3 v) {
    transform().SetLocalScale(v);
}

TweenScale* TweenScale::Begin(GameObject& go, float duration, glm::vec3 scale) {
    auto* tw = go.GetComponent<TweenScale>();
    if (!tw) tw = go.AddComponent<TweenScale>();
    // The start is the scale at this moment, so an interrupted tween turns towards the new goal
    // from where it stands.
    tw->from = tw->value();
    tw->to = scale;
    tw->Restart(duration);
    return tw;
}

}  // namespace engine

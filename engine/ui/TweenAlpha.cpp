/*
 * Fades an object by giving UITweener's from and to a value that reads and writes the alpha of its
 * panel or, failing that, its widget.
 */
#include "engine/ui/TweenAlpha.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void TweenAlpha::Reflect(TypeInfo<TweenAlpha>& t) {
    t.Base<UITweener>()
        .Field("from", &TweenAlpha::from)
        .Field("to", &TweenAlpha::to)
        .Property("value", &TweenAlpha::value, &TweenAlpha::SetValue);
}
FINBITE_REGISTER_COMPONENT(TweenAlpha)

// A panel first: fading it fades everything it holds, a widget on its own object included.
float TweenAlpha::value() const {
    if (const UIPanel* p = GetComponent<UIPanel>()) return p->alpha;
    if (const UIWidget* w = GetComponent<UIWidget>()) return w->alpha();
    return 1.f;
}

void TweenAlpha::SetValue(float alpha) {
    // Must pick its target in the same order as value(), or a tween would read one alpha and
    // change another.
    if (UIPanel* p = GetComponent<UIPanel>()) {
        p->alpha = alpha;
    } else if (UIWidget* w = GetComponent<UIWidget>()) {
        w->SetAlpha(alpha);
    }
}

TweenAlpha* TweenAlpha::Begin(GameObject& go, float duration, float alpha) {
    auto* tw = go.GetComponent<TweenAlpha>();
    if (!tw) tw = go.AddComponent<TweenAlpha>();
    if (!go.GetComponent<UIWidget>() && !go.GetComponent<UIPanel>())
        Debug::LogWarning("TweenAlpha: '" + go.path() + "' has neither a widget nor a panel to fade");
    // Starting from the present alpha avoids a jump when a fade is interrupted. With nothing to
    // fade this is 1. Both ends are set before Restart.
    tw->from = tw->value();
    tw->to = alpha;
    tw->Restart(duration);
    return tw;
}

}  // namespace engine

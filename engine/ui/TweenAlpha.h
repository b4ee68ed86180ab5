#pragma once
// TweenAlpha: fades its object's panel (UIPanel alpha, so everything in the panel fades) or, without one,
// its widget (UIWidget alpha), on real time. See UITweener for timing and callbacks.
//
//   TweenAlpha::Begin(popup, 0.25f, 1.f)->SetOnFinished([this] { _canTouch = true; });

#include "engine/ui/UITweener.h"

namespace engine {

template <class T>
class TypeInfo;
class GameObject;

class TweenAlpha : public UITweener {
public:
    static void Reflect(TypeInfo<TweenAlpha>& t);

    float from = 1.f;
    float to = 1.f;

    // The alpha it animates now (1 when the object has neither a panel nor a widget).
    float value() const;
    void SetValue(float alpha);

    // From the current alpha to `alpha` over `duration` real seconds, playing at once; 0 or less sets it now.
    static TweenAlpha* Begin(GameObject& go, float duration, float alpha);

protected:
    void OnSample(float t) override { SetValue(from + (to - from) * t); }
};

}  // namespace engine

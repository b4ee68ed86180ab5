#pragma once
// PopupAnimation: a popup's standard entrance and exit. Entering, the dimming backdrop fades in and then
// the body pops up from slightly smaller than its size with an overshoot; leaving, the body shrinks away,
// the backdrop fades out and the popup switches itself off. The entrance plays every time the popup is
// enabled. Everything runs on real time, so popups open and close while the game is paused.
//
// The backdrop's opacity is that of its own widget (1 when it has none), never a panel's above it, so
// fading the backdrop never fades the popup it sits in. Its configured opacity and the body's
// configured scale are the popup's resting state: they are measured when an animation starts from rest
// and are what every animation returns to, so a popup closed in the middle of its entrance, or switched
// off in the middle of either, opens next time at its own size over its own dimming.

#include <functional>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenHandle.h"

namespace game {

class PopupAnimation : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<PopupAnimation>& t);

    static constexpr float BackdropStartAlpha = 0.01f;
    static constexpr float BackdropInSeconds = 0.15f;
    static constexpr float BodyStartScale = 0.9f;
    static constexpr float BodyInSeconds = 0.39f;
    static constexpr float BodyEndScale = 0.7f;
    static constexpr float BodyOutSeconds = 0.2f;
    static constexpr float BackdropOutSeconds = 0.1f;

    using Callback = std::function<void()>;

    // ---- fields, in declaration order ----
    engine::Ref<engine::GameObject> _BlackFrame;  // optional
    engine::Ref<engine::Transform> _Content;

    // The exit, then `callBackDone` (optional); the popup ends switched off.
    void HideContentWithAnimation(Callback callBackDone = nullptr);
    void DeactivatedAnim(Callback callBackDone = nullptr);
    // Shows or hides the body at once.
    void ShowContent(bool value);

    // An entrance or an exit is under way.
    bool IsAnimating() const { return _animating; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ActiveAnim();
    engine::Routine ExitAnim(Callback callBackDone);
    // Takes the resting scale and opacity, unless an animation is already under way (then they were
    // taken when it began).
    void MeasureRest();
    // Stops what is moving and puts the body and the backdrop back to rest.
    void Settle();
    float BackdropAlpha() const;
    void SetBackdropAlpha(float alpha);
    engine::tween::TweenHandle FadeBackdrop(float alpha, float seconds);

    bool _animating = false;
    glm::vec3 _restScale{1.f};
    float _restAlpha = 1.f;
    engine::Coroutine _running;
    engine::tween::TweenHandle _backdropFade;
    engine::tween::TweenHandle _bodyScale;
};

}  // namespace game

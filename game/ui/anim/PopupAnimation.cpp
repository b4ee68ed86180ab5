/*
 * Plays a popup's entrance and exit as coroutines, with _running holding the current one so that a
 * new exit or a disable can stop it. OnEnable starts the entrance; the exit ends by deactivating
 * the object. While _animating is set, _restScale and _restAlpha hold the resting state and must
 * not be measured again, because the live values are then somewhere between start and end. Each
 * wait lasts as long as the tween started before it, so the two constants have to stay shared.
 */
#include "game/ui/anim/PopupAnimation.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/UIWidget.h"

namespace game {

using engine::tween::Ease;

float PopupAnimation::BackdropAlpha() const {
    if (!_BlackFrame.IsAlive()) return 1.f;
    const auto* widget = _BlackFrame->GetComponent<engine::UIWidget>();
    return widget ? widget->alpha() : 1.f;
}

void PopupAnimation::SetBackdropAlpha(float alpha) {
    if (!_BlackFrame.IsAlive()) return;
    if (auto* widget = _BlackFrame->GetComponent<engine::UIWidget>()) widget->SetAlpha(alpha);
}

engine::tween::TweenHandle PopupAnimation::FadeBackdrop(float alpha, float seconds) {
    // The earlier fade goes first, or two tweens would write the same alpha.
    _backdropFade.Kill();
    auto* widget = _BlackFrame.IsAlive() ? _BlackFrame->GetComponent<engine::UIWidget>() : nullptr;
    if (!widget) return {};
    // The widget can be destroyed while the fade runs, so the closures hold a Ref and test it at
    // each use.
    engine::Ref<engine::UIWidget> ref = widget;
    _backdropFade = engine::tween::To([ref] { return ref.IsAlive() ? ref->alpha() : 0.f; },
                                      [ref](float a) {
                                          if (ref.IsAlive()) ref->SetAlpha(a);
                                      },
                                      alpha, seconds)
                        .SetEase(Ease::Linear)
                        .SetUpdate(true)
                        .SetTarget(widget);
    return _backdropFade;
}

void PopupAnimation::MeasureRest() {
    // An exit that interrupts an entrance with the body at 0.95 of its size would otherwise take
    // 0.95 as the resting scale, and the popup would come back smaller.
    if (_animating) return;
    _animating = true;
    if (_Content.IsAlive()) _restScale = _Content->localScale();
    _restAlpha = BackdropAlpha();
}

void PopupAnimation::Settle() {
    // The coroutine stops before the tweens are killed and the values restored, so it cannot start
    // another tween over them.
    if (_running.IsRunning()) StopCoroutine(_running);
    _running = {};
    _backdropFade.Kill();
    _bodyScale.Kill();
    // At rest nothing is written back, so a scale or opacity set from outside between animations
    // is kept.
    if (_animating) {
        if (_Content.IsAlive()) {
            engine::tween::Kill(_Content.get());
            _Content->SetLocalScale(_restScale);
        }
        SetBackdropAlpha(_restAlpha);
    }
    _animating = false;
}

void PopupAnimation::OnEnable() { _running = StartCoroutine(ActiveAnim()); }

void PopupAnimation::OnDisable() { Settle(); }

engine::Routine PopupAnimation::ActiveAnim() {
    MeasureRest();
    if (_BlackFrame.IsAlive()) {
        // The body stays hidden until the backdrop is in; without a backdrop it pops up at once.
        ShowContent(false);
        SetBackdropAlpha(BackdropStartAlpha);
        FadeBackdrop(_restAlpha, BackdropInSeconds);
        co_await engine::WaitForSecondsRealtime(BackdropInSeconds);
    }
    ShowContent(true);
    if (_Content.IsAlive()) {
        // Relative to the resting scale: a body configured at 2 starts at 1.8 and settles at 2.
        _Content->SetLocalScale(_restScale * BodyStartScale);
        _bodyScale = engine::tween::Scale(*_Content, _restScale, BodyInSeconds).SetEase(Ease::OutBack).SetUpdate(true);
        co_await engine::WaitForSecondsRealtime(BodyInSeconds);
    }
    _animating = false;
}

void PopupAnimation::DeactivatedAnim(Callback callBackDone) {
    // An exit takes over from an entrance still under way, from the resting state it began with.
    if (_running.IsRunning()) StopCoroutine(_running);
    // A second call during an exit starts the exit over, and the first call's callback is never
    // run.
    _running = StartCoroutine(ExitAnim(std::move(callBackDone)));
}

void PopupAnimation::HideContentWithAnimation(Callback callBackDone) { DeactivatedAnim(std::move(callBackDone)); }

engine::Routine PopupAnimation::ExitAnim(Callback callBackDone) {
    MeasureRest();
    _backdropFade.Kill();
    // If the entrance was still fading in, the backdrop jumps to its full resting opacity here.
    SetBackdropAlpha(_restAlpha);
    if (_Content.IsAlive()) {
        engine::tween::Kill(_Content.get());
        _bodyScale = engine::tween::Scale(*_Content, _restScale * BodyEndScale, BodyOutSeconds)
                         .SetEase(Ease::InBack)
                         .SetUpdate(true);
    }
    co_await engine::WaitForSecondsRealtime(BodyOutSeconds);
    // Hidden before its scale is restored, so the body is not seen jumping back to full size.
    ShowContent(false);
    if (_Content.IsAlive()) {
        engine::tween::Kill(_Content.get());
        _Content->SetLocalScale(_restScale);
    }
    if (_BlackFrame.IsAlive()) {
        FadeBackdrop(0.f, BackdropOutSeconds);
        co_await engine::WaitForSecondsRealtime(BackdropOutSeconds);
        _backdropFade.Kill();
        // No wait follows before SetActive(false), so the restored dimming does not last into
        // another frame.
        SetBackdropAlpha(_restAlpha);
    }
    _animating = false;
    // Cleared before the object is switched off, so that Settle, reached through OnDisable, does
    // not try to stop the coroutine it is being called from.
    _running = {};
    if (callBackDone) callBackDone();
    gameObject().SetActive(false);
}

void PopupAnimation::ShowContent(bool value) {
    if (_Content.IsAlive()) _Content->gameObject().SetActive(value);
}

void PopupAnimation::Reflect(engine::TypeInfo<PopupAnimation>& t) {
    using T = PopupAnimation;
    t.Field("_BlackFrame", &T::_BlackFrame)
        .Field("_Content", &T::_Content)
        .Property("IsAnimating", &T::IsAnimating)
        .Method("HideContentWithAnimation", [](T& p) { p.HideContentWithAnimation(); })
        .Method("DeactivatedAnim", [](T& p) { p.DeactivatedAnim(); })
        .Method("ShowContent", &T::ShowContent)
        .Optional("_BlackFrame")
        .Optional("_Content");
}

FINBITE_REGISTER_COMPONENT(PopupAnimation)

}  // namespace game

#include "engine/ui/UITweener.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
UITweener* g_current = nullptr;
}  // namespace

void UITweener::Reflect(TypeInfo<UITweener>& t) {
    using tween::Ease;
    // The tween library's curves, by the names it gives them (EaseName), for scene data.
    RegisterEnum<Ease>("Ease", {{"Linear", Ease::Linear},          {"InSine", Ease::InSine},
                                {"OutSine", Ease::OutSine},        {"InOutSine", Ease::InOutSine},
                                {"InQuad", Ease::InQuad},          {"OutQuad", Ease::OutQuad},
                                {"InOutQuad", Ease::InOutQuad},    {"InCubic", Ease::InCubic},
                                {"OutCubic", Ease::OutCubic},      {"InOutCubic", Ease::InOutCubic},
                                {"InQuart", Ease::InQuart},        {"OutQuart", Ease::OutQuart},
                                {"InOutQuart", Ease::InOutQuart},  {"InExpo", Ease::InExpo},
                                {"OutExpo", Ease::OutExpo},        {"InOutExpo", Ease::InOutExpo},
                                {"InBack", Ease::InBack},          {"OutBack", Ease::OutBack},
                                {"InOutBack", Ease::InOutBack},    {"InElastic", Ease::InElastic},
                                {"OutElastic", Ease::OutElastic},  {"InOutElastic", Ease::InOutElastic},
                                {"InBounce", Ease::InBounce},      {"OutBounce", Ease::OutBounce},
                                {"InOutBounce", Ease::InOutBounce}});
    RegisterEnum<UITweenStyle>(
        "UITweenStyle",
        {{"Once", UITweenStyle::Once}, {"Loop", UITweenStyle::Loop}, {"PingPong", UITweenStyle::PingPong}});
    t.Field("duration", &UITweener::duration)
        .Field("delay", &UITweener::delay)
        .Field("style", &UITweener::style)
        .Field("ease", &UITweener::ease)
        .Field("ignoreTimeScale", &UITweener::ignoreTimeScale)
        .Field("onFinished", &UITweener::onFinished)
        .Property("tweenFactor", &UITweener::tweenFactor)
        .Property("isPlaying", &UITweener::isPlaying)
        .Method("PlayForward", &UITweener::PlayForward)
        .Method("PlayReverse", &UITweener::PlayReverse)
        .Method("Play", &UITweener::Play)
        .Method("ResetToBeginning", &UITweener::ResetToBeginning);
}
FINBITE_REGISTER_COMPONENT(UITweener)

UITweener* UITweener::current() {
    return g_current;
}

bool UITweener::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    if (style != UITweenStyle::Once) return true;
    return _forward ? _factor < 1.f : _factor > 0.f;
}

void UITweener::Play(bool forward) {
    _forward = forward;
    _delayLeft = delay;
    _started = true;
    SetEnabled(true);
}

void UITweener::ResetToBeginning() {
    _factor = _forward ? 0.f : 1.f;
    _delayLeft = delay;
    Sample(_factor);
}

void UITweener::Sample(float factor) {
    OnSample(tween::Evaluate(ease, factor));
}

void UITweener::Restart(float newDuration) {
    duration = newDuration;
    delay = 0.f;
    style = UITweenStyle::Once;
    _forward = true;
    _factor = 0.f;
    _delayLeft = 0.f;
    _started = true;
    _onFinishedOnce = nullptr;
    SetEnabled(true);
    if (newDuration <= 0.f) {
        // The end value shows at once; the end itself (its callbacks) comes at the next step, so a
        // callback set on what Begin returns still runs.
        _factor = 1.f;
        Sample(1.f);
    }
}

void UITweener::Awake() {
    if (IsAttached()) EventDelegate::Validate(onFinished, gameObject().path() + " (tween)");
}

void UITweener::Update() {
    if (!_started) {
        // Enabled by scene data: play from the beginning.
        _started = true;
        _factor = _forward ? 0.f : 1.f;
        _delayLeft = delay;
    }
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (_delayLeft > 0.f) {
        _delayLeft -= dt;
        if (_delayLeft > 0.f) return;
        dt = -_delayLeft;  // the part of this frame after the delay
        _delayLeft = 0.f;
    }
    const float step = duration > 0.f ? dt / duration : 2.f;
    _factor += _forward ? step : -step;
    switch (style) {
        case UITweenStyle::Once:
            // The end is the one it is heading for: a step of no time (a paused game tween) ends nothing.
            if (_forward ? _factor >= 1.f : _factor <= 0.f) {
                _factor = _forward ? 1.f : 0.f;
                Sample(_factor);
                Finish();
                return;
            }
            break;
        case UITweenStyle::Loop:
            _factor -= std::floor(_factor);
            break;
        case UITweenStyle::PingPong:
            // Reflect off either end as often as the step crossed one.
            _factor = std::fmod(_factor, 2.f);
            if (_factor < 0.f) _factor += 2.f;
            if (_factor > 1.f) {
                _factor = 2.f - _factor;
                _forward = !_forward;
            }
            break;
    }
    Sample(_factor);
}

void UITweener::Finish() {
    SetEnabled(false);
    UITweener* before = g_current;
    g_current = this;
    // Taken out first, so the callback may set a new one for a next run.
    std::function<void()> once = std::move(_onFinishedOnce);
    _onFinishedOnce = nullptr;
    if (once) once();
    EventDelegate::Execute(onFinished, IsAttached() ? gameObject().path() + " (tween)" : "tween");
    finished.Raise();
    g_current = before;
}

}  // namespace engine

/*
 * Drives a button's look and its clicks from press, click and enable changes. Awake records the
 * resting colour and scale, which later states are computed from. OnPress, SetIsEnabled and the
 * enable hooks choose a state, SetState sets up a blend towards it, and Update advances that blend
 * until it is done. OnClick runs separately from the blend and publishes the button through
 * g_current while its listeners run.
 */
#include "engine/ui/UIButton.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/time/Time.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {
UIButton* g_current = nullptr;

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
}  // namespace

void UIButton::Reflect(TypeInfo<UIButton>& t) {
    t.Field("tweenTarget", &UIButton::tweenTarget)
        .Field("pressedColor", &UIButton::pressedColor)
        .Field("disabledColor", &UIButton::disabledColor)
        .Field("pressedScale", &UIButton::pressedScale)
        .Field("duration", &UIButton::duration)
        .Field("onClick", &UIButton::onClick)
        .Field("isEnabled", &UIButton::_isEnabled)
        .Property("isPressed", &UIButton::isPressed)
        .Method("SetIsEnabled", &UIButton::SetIsEnabled)
        .Method("Click", [](UIButton& b) { b.OnClick(); });
}
FINBITE_REGISTER_COMPONENT(UIButton)

UIButton* UIButton::current() {
    return g_current;
}

GameObject* UIButton::Target() const {
    GameObject* t = tweenTarget.get();
    return t ? t : &gameObject();
}

void UIButton::Awake() {
    GameObject* target = Target();
    if (const UIWidget* w = target->GetComponent<UIWidget>()) _defaultColor = w->color;
    _defaultScale = target->transform().localScale();
    // Until this is set, SetState does nothing, because the resting colour and scale would still
    // be the field defaults.
    _captured = true;
    EventDelegate::Validate(onClick, "UIButton '" + gameObject().path() + "'");
}

void UIButton::OnEnable() {
    _pressed = false;
    // Instant, so the button appears in its proper look instead of blending into it.
    SetState(_isEnabled ? State::Normal : State::Disabled, true);
}

void UIButton::OnDisable() {
    // A button switched off while held must not come back looking pressed.
    if (_pressed || _blending) {
        _pressed = false;
        SetState(_isEnabled ? State::Normal : State::Disabled, true);
    }
}

void UIButton::SetIsEnabled(bool value) {
    if (_isEnabled == value) return;
    _isEnabled = value;
    // Cleared here because OnPress ignores the later lift once the button is disabled.
    if (!value) _pressed = false;
    if (isActiveAndEnabled()) SetState(value ? State::Normal : State::Disabled, false);
}

void UIButton::SetDefaultColor(Color c) {
    _defaultColor = c;
    // While the button is held or disabled the colour is just stored, and it shows at the next
    // return to Normal.
    if (isActiveAndEnabled() && _isEnabled && !_pressed) SetState(State::Normal, true);
}

void UIButton::SetState(State state, bool instant) {
    if (!_captured) return;
    GameObject* target = Target();
    UIWidget* w = target->GetComponent<UIWidget>();
    const Color goal = state == State::Pressed    ? pressedColor
                       : state == State::Disabled ? disabledColor
                                                  : _defaultColor;
    const glm::vec3 scale = state == State::Pressed ? _defaultScale * pressedScale : _defaultScale;
    // Blends start from what is shown now, so letting go halfway through a press turns back
    // without a jump. Without a widget only the scale is animated.
    _fromColor = w ? w->color : goal;
    _toColor = goal;
    _fromScale = target->transform().localScale();
    _toScale = scale;
    _elapsed = 0.f;
    _blending = true;
    if (instant || duration <= 0.f) {
        // Update adds the frame time to this and clamps the fraction to 1, so a single call
        // reaches the goal and ends the blend.
        _elapsed = duration;
        Update();
    }
}

void UIButton::Update() {
    if (!_blending) return;
    _elapsed += Time::unscaledDeltaTime();
    // With a duration of 0.2 and 0.05 seconds elapsed, f is 0.25, so a scale going from 1 to 0.9
    // stands at 0.975. The test on duration avoids dividing by zero.
    const float f = duration > 0.f ? std::clamp(_elapsed / duration, 0.f, 1.f) : 1.f;
    GameObject* target = Target();
    if (UIWidget* w = target->GetComponent<UIWidget>())
        w->color = WithAlpha(Color::Lerp(_fromColor, _toColor, f), w->color.a);
    target->transform().SetLocalScale(_fromScale + (_toScale - _fromScale) * f);
    if (f >= 1.f) _blending = false;
}

void UIButton::OnPress(bool pressed) {
    if (!_isEnabled) return;
    _pressed = pressed;
    SetState(pressed ? State::Pressed : State::Normal, false);
}

void UIButton::OnClick() {
    if (!_isEnabled || !isActiveAndEnabled()) return;
    // Saved and restored so that a click raised from inside another button's handler leaves
    // current() correct for the outer one.
    UIButton* before = g_current;
    g_current = this;
    EventDelegate::Execute(onClick, "UIButton '" + gameObject().path() + "'");
    clicked.Raise();
    g_current = before;
}

}  // namespace engine

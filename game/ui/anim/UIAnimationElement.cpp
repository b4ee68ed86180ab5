/*
 * Takes one interface object between a hidden and a shown state, either as a slide of its local
 * position or as a change of its opacity. The type chosen decides which of the two a method uses,
 * and which part of the stored vectors it reads. Each movement and each jump first passes through
 * StopMoving, so an earlier slide or a pending switch-off cannot interfere. Going out ends in
 * DeActive, which is also the way to hide the piece at once. The editing methods read the present
 * state through CurrentValue and write it through Apply.
 */
#include "game/ui/anim/UIAnimationElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"

namespace game {

namespace {

// DeActive and Apply pass a duration of 0 to set the opacity without a visible fade.
engine::TweenAlpha* Fade(engine::GameObject& go, float duration, float alpha) {
    return engine::TweenAlpha::Begin(go, duration, alpha);
}

}  // namespace

void UIAnimationElement::StopMoving() {
    _slide.Kill();
    _slide = {};
    // A fade under way is replaced by the next Begin, which also drops its switch-off; one that is
    // stopped here must not switch the piece off later either.
    if (auto* fade = GetComponent<engine::TweenAlpha>()) fade->SetOnFinished(nullptr);
}

void UIAnimationElement::Excute() {
    StopMoving();
    // A piece that went out earlier was switched off by DeActive, so it has to be switched on
    // before it can move. Only the goal is given to the slide: a piece caught half way out turns
    // back from where it stands.
    gameObject().SetActive(true);
    if (_Type == AnimType::MoveTo) {
        _slide = engine::tween::LocalMove(transform(), _ToPos, _Duration).SetEase(_EaseIN).SetUpdate(true);
    } else {
        Fade(gameObject(), _Duration, _ToPos.x);
    }
}

void UIAnimationElement::DoRevert() {
    StopMoving();
    if (_Type == AnimType::MoveTo) {
        _slide = engine::tween::LocalMove(transform(), _FromPos, _DurationOut)
                     .SetEase(_EaseOUT)
                     .SetUpdate(true)
                     .OnComplete([this] { DeActive(); });
    } else {
        // Attached after StopMoving and Begin, since both clear the finish callback. The two
        // easing fields shape slides only; a fade does not use them.
        Fade(gameObject(), _DurationOut, _FromPos.x)->SetOnFinished([this] { DeActive(); });
    }
}

void UIAnimationElement::DeActive() {
    // This also runs as the finish callback of a slide or fade, in which case it clears away the
    // movement that has just ended.
    StopMoving();
    gameObject().SetActive(false);
    if (_Type == AnimType::MoveTo) {
        transform().SetLocalPosition(_FromPos);
    } else {
        Fade(gameObject(), 0.f, _FromPos.x);
    }
}

glm::vec3 UIAnimationElement::CurrentValue() const {
    if (_Type == AnimType::MoveTo) return transform().localPosition();
    // The opacity the toolkit's fade works on: the object's panel, else its widget.
    if (const auto* panel = GetComponent<engine::UIPanel>()) return {panel->alpha, 0.f, 0.f};
    if (const auto* widget = GetComponent<engine::UIWidget>()) return {widget->alpha(), 0.f, 0.f};
    // With neither a panel nor a widget the piece counts as fully opaque.
    return {1.f, 0.f, 0.f};
}

void UIAnimationElement::Apply(glm::vec3 value) {
    StopMoving();
    if (_Type == AnimType::MoveTo) {
        transform().SetLocalPosition(value);
    } else {
        Fade(gameObject(), 0.f, value.x);
    }
}

void UIAnimationElement::SetFromValue() { _FromPos = CurrentValue(); }
void UIAnimationElement::SetToValue() { _ToPos = CurrentValue(); }
void UIAnimationElement::AssignFromValue() { Apply(_FromPos); }
void UIAnimationElement::AssignToValue() { Apply(_ToPos); }
void UIAnimationElement::Reset() { _ToPos = transform().localPosition(); }

void UIAnimationElement::Reflect(engine::TypeInfo<UIAnimationElement>& t) {
    using T = UIAnimationElement;
    engine::RegisterEnum<AnimType>("AnimType", {{"MoveTo", AnimType::MoveTo}, {"Fade", AnimType::Fade}});
    t.Field("_Duration", &T::_Duration)
        .Field("_DurationOut", &T::_DurationOut)
        .Field("_Type", &T::_Type)
        .Field("_EaseIN", &T::_EaseIN)
        .Field("_EaseOUT", &T::_EaseOUT)
        .Field("_FromPos", &T::_FromPos)
        .Field("_ToPos", &T::_ToPos)
        .Method("Excute", &T::Excute)
        .Method("DoRevert", &T::DoRevert)
        .Method("DeActive", &T::DeActive)
        .Method("SetFromValue", &T::SetFromValue)
        .Method("SetToValue", &T::SetToValue)
        .Method("AssignFromValue", &T::AssignFromValue)
        .Method("AssignToValue", &T::AssignToValue)
        .Method("Reset", &T::Reset);
}

FINBITE_REGISTER_COMPONENT(UIAnimationElement)

}  // namespace game

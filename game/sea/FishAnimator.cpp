/*
 * Builds animation state names from a prefix and the species index and plays them on the Animator
 * of the same object. Each RunAnimation method only supplies a prefix; PlayState joins it to the
 * index and looks the animator up at the moment of the call. Nothing is remembered about the state
 * being played.
 */
#include "game/sea/FishAnimator.h"

#include <cstdio>

namespace game {

void FishAnimator::Awake() { FindAnimator(); }

void FishAnimator::Start() { RunAnimationMove(); }

// Looks the component up again whenever the cached reference is dead, so a request that comes
// before Awake still finds it. Callers must expect null.
engine::Animator* FishAnimator::FindAnimator() {
    if (!_animator.IsAlive()) _animator = GetComponent<engine::Animator>();
    return _animator.IsAlive() ? _animator.get() : nullptr;
}

std::string FishAnimator::StateName(std::string_view prefix) const {
    // Two digits at least, like the art's own numbering ("Move_07", "Move_12").
    char digits[16];
    // The width pads but does not cut: 7 gives "07", 123 gives "123".
    std::snprintf(digits, sizeof digits, "%02d", _fishIndex);
    std::string name(prefix);
    name += '_';
    name += digits;
    return name;
}

void FishAnimator::PlayState(std::string_view prefix) {
    // Without an animator the request is dropped, not kept for later.
    if (engine::Animator* animator = FindAnimator()) animator->Play(StateName(prefix), -1, 0.f);
}

void FishAnimator::RunAnimationMove() { PlayState("Move"); }
void FishAnimator::RunAnimatonTurn() { PlayState("Turn"); }
void FishAnimator::RunAnimationDefense() { PlayState("Defense"); }
void FishAnimator::RunAnimationFromDefenseToNormal() { PlayState("BackToNormal"); }
void FishAnimator::RunAnimationEat() { PlayState("Eat"); }

// A fixed number per species, not read from the animation, so a turn of another length needs a
// change here too.
float FishAnimator::GetFlipDuration() const { return _fishIndex == 2 ? 0.18f : 0.1f; }

void FishAnimator::Reflect(engine::TypeInfo<FishAnimator>& t) {
    t.Field("_animator", &FishAnimator::_animator)
        .Field("_fishIndex", &FishAnimator::_fishIndex)
        .Method("RunAnimationMove", &FishAnimator::RunAnimationMove)
        .Method("RunAnimatonTurn", &FishAnimator::RunAnimatonTurn)
        .Method("RunAnimationDefense", &FishAnimator::RunAnimationDefense)
        .Method("RunAnimationFromDefenseToNormal", &FishAnimator::RunAnimationFromDefenseToNormal)
        .Method("RunAnimationEat", &FishAnimator::RunAnimationEat)
        .Method("GetFlipDuration", &FishAnimator::GetFlipDuration)
        .Optional("_animator");
}

FINBITE_REGISTER_COMPONENT(FishAnimator)

}  // namespace game

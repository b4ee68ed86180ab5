#pragma once
// FishAnimator: plays a fish's animation states by name. Every species shares the state names, told apart
// by a two-digit art number ("Move_07" for index 7), and every state starts from its beginning on every
// layer, so a turn or a bite always shows in full even when it interrupts itself.

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/Animator.h"

namespace game {

class FishAnimator : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FishAnimator>& t);

    // The state name for `prefix` and this species ("Turn" -> "Turn_07").
    std::string StateName(std::string_view prefix) const;

    void RunAnimationMove();
    void RunAnimatonTurn();
    void RunAnimationDefense();
    void RunAnimationFromDefenseToNormal();
    void RunAnimationEat();
    // How long the species' turn lasts.
    float GetFlipDuration() const;

    int FishIndex() const { return _fishIndex; }
    void SetFishIndex(int value) { _fishIndex = value; }

protected:
    void Awake() override;
    void Start() override;

private:
    void PlayState(std::string_view prefix);
    engine::Animator* FindAnimator();

    engine::Ref<engine::Animator> _animator;
    int _fishIndex = 1;
};

}  // namespace game

#pragma once
// UIAnimationElement: one piece of a panel that builds itself up (a button sliding in, a title fading
// in). It knows its hidden state (_FromPos) and its shown state (_ToPos): for MoveTo they are local
// positions, for Fade the opacity is their x. Excute brings the piece in, DoRevert takes it out and then
// switches it off, DeActive switches it off in its hidden state at once. The panel's UIAnimation plays
// the pieces in timed groups.
//
// Everything runs on real time, so a panel builds itself while the game is paused. A piece runs one
// movement at a time: starting a new one stops the one under way, so a piece that was going out when
// its panel is shown again comes in instead of switching itself off half way.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace game {

enum class AnimType { MoveTo = 0, Fade = 1 };

class UIAnimationElement : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<UIAnimationElement>& t);

    // ---- fields, in declaration order ----
    float _Duration = 0.3f;
    float _DurationOut = 0.2f;
    AnimType _Type = AnimType::MoveTo;
    engine::tween::Ease _EaseIN = engine::tween::Ease::OutSine;
    engine::tween::Ease _EaseOUT = engine::tween::Ease::InSine;
    // Hidden and shown state: local positions for MoveTo, the opacity in x for Fade.
    glm::vec3 _FromPos{0.f};
    glm::vec3 _ToPos{0.f};

    // Come in.
    void Excute();
    // Go out, then switch off.
    void DoRevert();
    // Switch off and jump to the hidden state.
    void DeActive();

    // Authoring: take the piece's current local position (MoveTo) or opacity (Fade) as the hidden or the
    // shown state, or put the piece in one of them.
    void SetFromValue();
    void SetToValue();
    void AssignFromValue();
    void AssignToValue();
    // What adding the component in an editor does: the shown state is where the piece stands.
    void Reset();

private:
    glm::vec3 CurrentValue() const;
    void Apply(glm::vec3 value);
    // Stops the movement under way: a slide, or a fade with its switch-off.
    void StopMoving();

    engine::tween::TweenHandle _slide;
};

}  // namespace game

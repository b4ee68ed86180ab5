#pragma once
// BtnSelectLevel: one stage button of the stage select. Cleared stages carry their mark, the next stage
// to play blinks, and stages beyond it are locked: the button is switched off and takes no touches.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/tween/SequenceHandle.h"

namespace game {

class SelectManager;

class BtnSelectLevel : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<BtnSelectLevel>& t);

    static constexpr float BlinkSeconds = 0.3f;

    // ---- fields, in declaration order ----
    int _levelIndex = 1;
    engine::Ref<engine::GameObject> _spriteSelect;
    engine::Ref<engine::GameObject> _spriteActive;
    engine::Ref<SelectManager> _selectManager;
    // The lock shown over a stage not yet playable (optional).
    engine::Ref<engine::GameObject> _spriteLock;

    void OnClick();

    bool IsLocked() const;

protected:
    void Start() override;

private:
    engine::tween::SequenceHandle _blink;
};

}  // namespace game

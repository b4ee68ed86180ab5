#pragma once
// LabelCoin: the coin counter. While enabled it shows the saved coin total and follows every change of
// it; each change bumps the label (it swells to 1.5 and back in 0.1 s, on real time). A change during a
// bump starts the bump again from the resting size instead of stacking on it.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/tween/TweenHandle.h"

namespace game {

class LabelCoin : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<LabelCoin>& t);

    static constexpr float BumpScale = 1.5f;
    static constexpr float BumpSeconds = 0.05f;

    // ---- fields, in declaration order ----
    bool ShouldRunActionWhenChange = true;
    glm::vec3 baseScale{1.f};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCoinChange(int value);
    void Show(int value);

    engine::tween::TweenHandle _bump;
};

}  // namespace game

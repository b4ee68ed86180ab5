/*
 * Keeps a text label equal to the coin total: enabling subscribes to the change event and then
 * reads the current total, disabling unsubscribes, and each event rewrites the text and, if the
 * flag allows, restarts a scale tween.
 */
#include "game/ui/ingame/LabelCoin.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UILabel.h"
#include "game/state/CommonDefine.h"

namespace game {

void LabelCoin::OnEnable() {
    baseScale = glm::vec3(1.f);
    CommonDefine::OnCoinChange.Add(this, &LabelCoin::OnCoinChange);
    Show(CommonDefine::Coin());
}

void LabelCoin::OnDisable() { CommonDefine::OnCoinChange.Remove(this, &LabelCoin::OnCoinChange); }

void LabelCoin::Show(int value) {
    if (auto* label = GetComponent<engine::UILabel>()) label->SetText(std::to_string(value));
}

void LabelCoin::OnCoinChange(int value) {
    Show(value);
    if (!ShouldRunActionWhenChange) return;
    _bump.Kill();
    // Killing the tween can leave the label part-way, say at 1.3, so the scale is put back before
    // the next bump starts.
    transform().SetLocalScale(baseScale);
    _bump = engine::tween::Scale(transform(), BumpScale, BumpSeconds)
                .SetLoops(2, engine::tween::LoopType::Yoyo)
                .SetUpdate(true);
}

void LabelCoin::Reflect(engine::TypeInfo<LabelCoin>& t) {
    using T = LabelCoin;
    t.Field("ShouldRunActionWhenChange", &T::ShouldRunActionWhenChange).Field("baseScale", &T::baseScale);
}

FINBITE_REGISTER_COMPONENT(LabelCoin)

}  // namespace game

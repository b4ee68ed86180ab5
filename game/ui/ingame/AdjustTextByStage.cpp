#include "game/ui/ingame/AdjustTextByStage.h"

#include "engine/core/GameObject.h"
#include "game/stage/GameManager.h"
#include "game/stage/SceneSingleton.h"
#include "game/state/CommonDefine.h"

namespace game {

void AdjustTextByStage::Start() {
    _label = GetComponent<engine::UILabel>();
    if (!_label.IsAlive()) return;
    // The interface starts a frame before the stage's content (and its manager) is loaded: until then
    // the stage being played is the saved current one, which is what the manager reads at its start.
    const GameManager* stage = SceneSingleton<GameManager>::Instance();
    const int s = stage && stage->CurrentStage() > 0 ? stage->CurrentStage() : CommonDefine::GetCurrentStage();
    if (s >= 1 && static_cast<std::size_t>(s) <= _listTexts.size())
        _label->SetKeyOrText(_listTexts[static_cast<std::size_t>(s - 1)]);
}

void AdjustTextByStage::Reflect(engine::TypeInfo<AdjustTextByStage>& t) {
    t.Field("_listTexts", &AdjustTextByStage::_listTexts)
        .Field("_label", &AdjustTextByStage::_label)
        .Optional("_label");
}

FINBITE_REGISTER_COMPONENT(AdjustTextByStage)

}  // namespace game

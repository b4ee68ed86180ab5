/*
 * Reduces a list of per-stage icons to the current stage's one when the slot starts. FindFishs and
 * SetTargetPos prepare the list and the position that Start later uses, so they must run before
 * it.
 */
#include "game/goals/FishOnHub.h"

#include <string>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/goals/Counter.h"
#include "game/state/CommonDefine.h"

namespace game {

void FishOnHub::Start() {
    const int stage = CommonDefine::GetCurrentStage();
    _mainFish = nullptr;
    for (int i = 1; i <= static_cast<int>(_listFishs.size()); ++i) {
        const engine::Ref<engine::GameObject>& icon = _listFishs[static_cast<std::size_t>(i - 1)];
        if (!icon.IsAlive()) continue;
        // With stage 3, the icon at index 2 stays. A stage beyond the list matches nothing, so all
        // icons go and MainFish stays null.
        if (i == stage) {
            _mainFish = icon;
            icon->SetActive(true);
        } else {
            engine::Destroy(icon.get());
        }
    }
    // The kept icon is now held by _mainFish alone.
    _listFishs.clear();
    if (ShouldSetPosition && Counter::HasFourKindsOfFish(stage)) transform().SetLocalPosition(_desiredPositon);
}

// Child order decides the stage: the first icon found belongs to stage 1. Clearing first keeps
// repeated calls from adding duplicates.
void FishOnHub::FindFishs() {
    _listFishs.clear();
    engine::Transform& t = transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        engine::GameObject& child = t.GetChild(i)->gameObject();
        // The slot's bubble behind the icons is not an icon.
        if (child.name.find("Bubble") == std::string::npos) _listFishs.emplace_back(&child);
    }
}

void FishOnHub::SetTargetPos() { _desiredPositon = transform().localPosition(); }

void FishOnHub::Reflect(engine::TypeInfo<FishOnHub>& t) {
    using F = FishOnHub;
    t.Field("_listFishs", &F::_listFishs)
        .Field("ShouldSetPosition", &F::ShouldSetPosition)
        .Field("_desiredPositon", &F::_desiredPositon)
        .Property("MainFish", &F::MainFish, &F::SetMainFish);
    t.Method("FindFishs", &F::FindFishs).Method("SetTargetPos", &F::SetTargetPos);
}

FINBITE_REGISTER_COMPONENT(FishOnHub)

}  // namespace game

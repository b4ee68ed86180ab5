/*
 * Moves its object once, at Start, when the counter reports four kinds of fish for the current
 * stage. The target position is a reflected field, which SetTargetPos fills from where the object
 * stands.
 */
#include "game/ui/ingame/AdjustPosittion4FishType.h"

#include "engine/core/Transform.h"
#include "game/goals/Counter.h"
#include "game/state/CommonDefine.h"

namespace game {

void AdjustPosittion4FishType::Start() {
    if (Counter::HasFourKindsOfFish(CommonDefine::GetCurrentStage())) transform().SetLocalPosition(_targetPosition);
}

void AdjustPosittion4FishType::SetTargetPos() { _targetPosition = transform().localPosition(); }

void AdjustPosittion4FishType::Reflect(engine::TypeInfo<AdjustPosittion4FishType>& t) {
    t.Field("_targetPosition", &AdjustPosittion4FishType::_targetPosition);
    t.Method("SetTargetPos", &AdjustPosittion4FishType::SetTargetPos);
}

FINBITE_REGISTER_COMPONENT(AdjustPosittion4FishType)

}  // namespace game

/*
 * Passes a rewarded video's result on to whoever subscribed to the component's event, which
 * carries only the completion flag.
 */
#include "game/services/RewardVideoListener.h"

namespace game {

void RewardVideoListener::RewaredCallBack(bool isComplete) {
    RewardVideoCallBack.Raise(isComplete);
}

void RewardVideoListener::Reflect(engine::TypeInfo<RewardVideoListener>& t) {
    using R = RewardVideoListener;
    // Reflection sees the event as its handler count.
    t.Property("RewardVideoCallBack", [](const R& r) { return static_cast<int>(r.RewardVideoCallBack.Count()); })
        .Property("TypeReward", &R::TypeReward, &R::SetTypeReward)
        .Method("RewaredCallBack", &R::RewaredCallBack);
}

FINBITE_REGISTER_COMPONENT(RewardVideoListener)

}  // namespace game

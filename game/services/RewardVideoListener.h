#pragma once
// RewardVideoListener: a small component a screen adds to one of its objects for one rewarded-video
// request (an item button's video route). The facade finds the first one in the loaded scenes when a
// video's result comes in and calls RewaredCallBack; the screen subscribed to RewardVideoCallBack reads
// TypeReward to know what the video was for, and removes the listener.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "game/stage/StageEnums.h"

namespace game {

class RewardVideoListener : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<RewardVideoListener>& t);

    engine::Event<bool> RewardVideoCallBack;

    RewardType TypeReward() const { return _typeReward; }
    void SetTypeReward(RewardType value) { _typeReward = value; }

    // Raises RewardVideoCallBack(isComplete).
    void RewaredCallBack(bool isComplete);

private:
    RewardType _typeReward = RewardType::Normal;
};

}  // namespace game

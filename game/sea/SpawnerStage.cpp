/*
 * Both queries look the stage manager up afresh on each call.
 */
#include "game/sea/SpawnerStage.h"

#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"

namespace game::spawner_stage {

bool IsGameEnd() {
    const GameManager* stage = SceneSingleton<GameManager>::Instance();
    return stage && stage->IsGameEnd;
}

PlayerController* Player() {
    const GameManager* stage = SceneSingleton<GameManager>::Instance();
    // A stage player of another type also gives null, through the cast.
    return stage ? dynamic_cast<PlayerController*>(stage->Player()) : nullptr;
}

}  // namespace game::spawner_stage

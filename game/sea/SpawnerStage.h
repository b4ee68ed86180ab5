#pragma once
// What every spawner of the sea asks of the stage: whether it is over (no new fish then, though the
// schedules keep running), and the player whose growth the balance records follow. A spawner outside
// a stage (the title screen, a test) finds no stage manager: the sea is then never over and no player
// grows.

namespace game {

class PlayerController;

namespace spawner_stage {

// The stage manager's IsGameEnd; false without a stage manager.
bool IsGameEnd();
// The stage's player, or null.
PlayerController* Player();

}  // namespace spawner_stage

}  // namespace game

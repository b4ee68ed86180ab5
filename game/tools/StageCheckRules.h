#pragma once
// The stage check's rules over one loaded stage: its stage manager, spawners, oysters, music, goal,
// HUD fish slots and stage text (StageCheck.h says what each asks). Internal to the stage check.

#include <vector>

#include "game/tools/StageCheck.h"

namespace engine {
class Scene;
class World;
}  // namespace engine

namespace game {

// Appends one problem per fault of the stage `stage`, whose content scene `content` is loaded in `world`
// beside the interface scene and has run for a few seconds.
void CheckStageContent(engine::World& world, const engine::Scene& content, int stage, std::vector<StageProblem>& out);

}  // namespace game

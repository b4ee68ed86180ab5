/*
 * Loads a small HUD on a range of stages and checks that the component puts its object at
 * _targetPosition on stages 25 and 30 and leaves it in place on the others tried.
 */
#include "game/ui/ingame/AdjustPosittion4FishType.h"

#include <gtest/gtest.h>

#include "tests/game/goals/GoalsFixture.h"

namespace {

using AdjustPosittion4FishTypeTest = finbite_test::GoalsFixture;

TEST_F(AdjustPosittion4FishTypeTest, MovesOnlyOnTheStagesWithFourKindsOfFish) {
    for (const int stage : {1, 2, 24, 25, 26, 30, 40}) {
        SCOPED_TRACE(stage);
        Load(stage, R"({"name": "Hud", "children": [{"name": "Markers", "transform": {"position": [5, 6]},
            "components": [{"type": "AdjustPosittion4FishType", "_targetPosition": [-30, 6, 0]}]}]})");
        // 24 and 26 pin the edges of 25, and 40 shows that not every multiple of five moves.
        const bool moves = stage == 25 || stage == 30;
        EXPECT_EQ(Hud("Markers").transform().localPosition(), moves ? glm::vec3(-30, 6, 0) : glm::vec3(5, 6, 0));
    }
}

}  // namespace

// The test doubles of the player's stage register once per test program.

#include "tests/game/player/PlayerFixture.h"

FINBITE_REGISTER_COMPONENT(player_test::PlayerTestHud)
FINBITE_REGISTER_COMPONENT(player_test::PlayerTestEffects)

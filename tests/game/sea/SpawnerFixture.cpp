/*
 * Registers the warning-mark recorder as a component, so references can name it.
 */
#include "tests/game/sea/SpawnerFixture.h"

namespace spawner_test {
FINBITE_REGISTER_COMPONENT(MarkRecorder)
}  // namespace spawner_test

/*
 * Only registers the component; its Reflect adds no fields.
 */
#include "game/ui/menus/PlayPopup.h"

namespace game {

FINBITE_REGISTER_COMPONENT(PlayPopup)

}  // namespace game

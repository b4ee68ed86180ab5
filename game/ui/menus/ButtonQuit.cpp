/*
 * Forwards a click to the platform's app lifecycle, which moves the app to the background.
 */
#include "game/ui/menus/ButtonQuit.h"

#include "engine/platform/AppLifecycle.h"

namespace game {

void ButtonQuit::OnClick() { engine::AppLifecycle::Current().MoveToBackground(); }

void ButtonQuit::Reflect(engine::TypeInfo<ButtonQuit>& t) { t.Method("OnClick", &ButtonQuit::OnClick); }

FINBITE_REGISTER_COMPONENT(ButtonQuit)

}  // namespace game

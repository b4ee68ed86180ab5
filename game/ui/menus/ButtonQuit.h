#pragma once
// ButtonQuit: a quit button that sends the app to the background instead of ending it, as phone players
// expect (on the desktop the window is minimised). A click on its object, or a binding to OnClick, does it.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIEventHandler.h"

namespace game {

class ButtonQuit : public engine::Behaviour, public engine::UIEventHandler {
public:
    static void Reflect(engine::TypeInfo<ButtonQuit>& t);

    void OnClick() override;
};

}  // namespace game

#pragma once
// TutorialManager: the first-stage tutorial panel. The HUD freezes the game and shows it once the player
// has dropped in on stage 1; here the player picks joystick or swipe and closes it to start playing. Its
// text tells only of what the fish being played can do.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "game/state/CommonDefine.h"

namespace game {

class TutorialManager : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<TutorialManager>& t);

    // ---- fields, in declaration order ----
    // Indexed by ControlType: JoySticks = 0, Swipe = 1.
    std::vector<engine::Ref<engine::UIButton>> _listToogle;
    engine::Ref<engine::GameObject> _imgCheck;
    engine::Ref<engine::GameObject> DesiredMenuText;
    engine::Ref<engine::GameObject> MenuText;
    // What MenuText's label says, for a skin with the inhale and for one without: the panel speaks only
    // of what the fish being played can do. Each is a localisation key, or a text shown as written.
    std::string TextWithInhale;
    std::string TextWithoutInhale;

    void UseJoystick();
    void UseSwipe();
    void ToggleJoystickSpeed(int value);
    void CloseTutorial();
    // Whether the stage's player fish has the inhale (true when there is no player to ask).
    bool SkinCanInhale() const;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void StoreControl(ControlType type);
    void ShowTextForTheSkin();
    // Lays the check mark over the button of the saved control type.
    void PlaceCheck();
};

}  // namespace game

#include "game/ui/menus/TutorialManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

void PlayButtonSound() {
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
}

}  // namespace

void TutorialManager::Start() {
    PlaceCheck();
    if (MenuText.IsAlive() && DesiredMenuText.IsAlive())
        MenuText->transform().SetPosition(DesiredMenuText->transform().position());
}

void TutorialManager::PlaceCheck() {
    if (!_imgCheck.IsAlive()) return;
    const auto index = static_cast<std::size_t>(CommonDefine::Control());
    // A saved value outside the buttons (an old or edited store) leaves the mark where it is.
    if (index >= _listToogle.size() || !_listToogle[index].IsAlive()) return;
    _imgCheck->transform().SetLocalPosition(_listToogle[index]->transform().localPosition());
}

void TutorialManager::StoreControl(ControlType type) {
    PlayButtonSound();
    CommonDefine::SetControlType(type);
    PlaceCheck();
}

void TutorialManager::UseJoystick() { StoreControl(ControlType::JoySticks); }

void TutorialManager::UseSwipe() { StoreControl(ControlType::Swipe); }

void TutorialManager::ToggleJoystickSpeed(int value) {
    // Only a real control type is stored: anything else would leave a setting no screen can show.
    if (value != static_cast<int>(ControlType::JoySticks) && value != static_cast<int>(ControlType::Swipe)) return;
    StoreControl(static_cast<ControlType>(value));
}

void TutorialManager::CloseTutorial() {
    engine::Time::SetTimeScale(1.f);
    gameObject().SetActive(false);
}

void TutorialManager::Reflect(engine::TypeInfo<TutorialManager>& t) {
    using T = TutorialManager;
    t.Field("_listToogle", &T::_listToogle)
        .Field("_imgCheck", &T::_imgCheck)
        .Field("DesiredMenuText", &T::DesiredMenuText)
        .Field("MenuText", &T::MenuText)
        .Method("UseJoystick", &T::UseJoystick)
        .Method("UseSwipe", &T::UseSwipe)
        .Method("ToggleJoystickSpeed", &T::ToggleJoystickSpeed)
        .Method("CloseTutorial", &T::CloseTutorial)
        .Optional("_imgCheck")
        .Optional("DesiredMenuText")
        .Optional("MenuText");
}

FINBITE_REGISTER_COMPONENT(TutorialManager)

}  // namespace game

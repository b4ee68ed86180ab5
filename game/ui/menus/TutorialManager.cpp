#include "game/ui/menus/TutorialManager.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/UILabel.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"
#include "game/stage/SceneSingleton.h"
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

// At each showing, before it is first drawn.
void TutorialManager::OnEnable() { ShowTextForTheSkin(); }

bool TutorialManager::SkinCanInhale() const {
    const GameManager* stage = SceneSingleton<GameManager>::Instance();
    const auto* player = stage ? dynamic_cast<const PlayerController*>(stage->Player()) : nullptr;
    // The first skin has no inhale (its controller refuses the double tap), nor has a fish without an
    // inhale zone. Without a player there is nothing to promise either way: the full text stays.
    if (!player) return true;
    return player->PlayerIndex() != 1 && player->PlayerInHale.IsAlive();
}

void TutorialManager::ShowTextForTheSkin() {
    engine::UILabel* label = MenuText.IsAlive() ? MenuText->GetComponent<engine::UILabel>() : nullptr;
    if (!label) return;
    const std::string& text = SkinCanInhale() ? TextWithInhale : TextWithoutInhale;
    // An empty text in the scene keeps the label's own; a key of the localisation table speaks the
    // language being played.
    if (!text.empty()) label->SetKeyOrText(text);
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
    PlayButtonSound();
    // Only a real control type is stored: anything else would leave a setting no screen can show.
    if (value != static_cast<int>(ControlType::JoySticks) && value != static_cast<int>(ControlType::Swipe)) {
        engine::Debug::LogWarning("TutorialManager: no control type " + std::to_string(value));
        return;
    }
    CommonDefine::SetControlType(static_cast<ControlType>(value));
    PlaceCheck();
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
        .Field("TextWithInhale", &T::TextWithInhale)
        .Field("TextWithoutInhale", &T::TextWithoutInhale)
        .Method("SkinCanInhale", &T::SkinCanInhale)
        .Method("UseJoystick", &T::UseJoystick)
        .Method("UseSwipe", &T::UseSwipe)
        .Method("ToggleJoystickSpeed", &T::ToggleJoystickSpeed)
        .Method("CloseTutorial", &T::CloseTutorial)
        .Optional("_imgCheck")
        .Optional("DesiredMenuText")
        .Optional("MenuText")
        .Optional("TextWithInhale")
        .Optional("TextWithoutInhale");
}

FINBITE_REGISTER_COMPONENT(TutorialManager)

}  // namespace game

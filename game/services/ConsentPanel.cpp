#include "game/services/ConsentPanel.h"

#include <utility>

#include "game/services/AdsvertMachine.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

void ConsentPanel::Awake() {
    if (_panel.IsAlive()) _panel->SetActive(false);
    SetCurrent(this);
}

void ConsentPanel::OnDestroy() {
    engine::ConsentPrompt* self = this;
    if (engine::ConsentPrompt::Current() == self) engine::ConsentPrompt::SetCurrent(nullptr);
}

bool ConsentPanel::Ask(std::function<void(bool)> answer) {
    if (_answer || !_panel.IsAlive() || !answer) return false;
    _answer = std::move(answer);
    _panel->SetActive(true);
    return true;
}

void ConsentPanel::AllowTouched() { Answer(true); }

void ConsentPanel::DeclineTouched() { Answer(false); }

void ConsentPanel::BackPressed() {
    if (IStageFacade* facade = AdsvertMachine::Find(); facade && _answer && _panel.IsAlive())
        facade->AddToBackQueue(_panel.get());
}

void ConsentPanel::Answer(bool allowed) {
    if (!_answer) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
    if (_panel.IsAlive()) _panel->SetActive(false);
    std::function<void(bool)> answer = std::move(_answer);
    _answer = {};
    answer(allowed);
}

void ConsentPanel::Reflect(engine::TypeInfo<ConsentPanel>& t) {
    using P = ConsentPanel;
    t.Field("_panel", &P::_panel)
        .Property("IsAsking", &P::IsAsking)
        .Method("AllowTouched", &P::AllowTouched)
        .Method("DeclineTouched", &P::DeclineTouched)
        .Method("BackPressed", &P::BackPressed);
}

FINBITE_REGISTER_COMPONENT(ConsentPanel)

}  // namespace game

/*
 * Puts up one yes-or-no question at a time and returns the answer through a stored callback, whose
 * presence is what counts as asking. Ask stores it and shows the panel; the buttons and the back
 * key all end in Answer, which hides the panel and then calls it. Meanwhile LateUpdate keeps the
 * pause and the back-key queue in step with the question.
 */
#include "game/services/ConsentPanel.h"

#include <utility>

#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/GameManager.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

void ConsentPanel::Awake() {
    if (_panel.IsAlive()) _panel->SetActive(false);
    SetCurrent(this);
}

// After every Update of the frame: a stage loaded under the question is held from its first frame on,
// and a panel of the stage that joined the back-key queue this frame goes back below the question.
void ConsentPanel::LateUpdate() {
    HoldStage(IsAsking() && IsOverAStage());
    if (!IsAsking() || !_panel.IsAlive()) return;
    IStageFacade* facade = AdsvertMachine::Find();
    // The queue is touched only when something else is last, so a settled queue is not reshuffled
    // each frame.
    if (!facade || facade->IsLastObjInQueue(_panel.get())) return;
    facade->RemoveFromBackQueue(_panel.get());
    facade->AddToBackQueue(_panel.get());
}

void ConsentPanel::OnDisable() { HoldStage(false); }

bool ConsentPanel::IsOverAStage() const {
    engine::World* world = engine::World::CurrentOrNull();
    return world && world->FindObjectOfType<GameManager>() != nullptr;
}

void ConsentPanel::HoldStage(bool hold) {
    // Called every frame, so only a change of state may pass: each HoldPause is then matched by
    // one ReleasePause.
    if (hold == _holdsPause) return;
    _holdsPause = hold;
    if (hold)
        engine::Time::HoldPause();
    else
        engine::Time::ReleasePause();
}

void ConsentPanel::OnDestroy() {
    HoldStage(false);
    engine::ConsentPrompt* self = this;
    if (engine::ConsentPrompt::Current() == self) engine::ConsentPrompt::SetCurrent(nullptr);
}

bool ConsentPanel::Ask(std::function<void(bool)> answer) {
    // A second question is refused while one is open. On false the given callback is dropped
    // without being called.
    if (_answer || !_panel.IsAlive() || !answer) return false;
    _answer = std::move(answer);
    _panel->SetActive(true);
    HoldStage(IsOverAStage());
    return true;
}

void ConsentPanel::AllowTouched() { Answer(true); }

void ConsentPanel::DeclineTouched() { Answer(false); }

void ConsentPanel::BackPressed() { Answer(false); }

void ConsentPanel::Answer(bool allowed) {
    // With no question open, a late tap or back key does nothing.
    if (!_answer) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
    if (_panel.IsAlive()) _panel->SetActive(false);
    HoldStage(false);
    std::function<void(bool)> answer = std::move(_answer);
    // Cleared before the call, so the callback may ask again at once; Ask would otherwise refuse.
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

/*
 * Wraps the app-wide services in free functions that look the service up on each call and do
 * nothing, or answer with a default, when it is absent. The analytics and game mode calls go
 * through Facade, the button sound through PlaySound, and the message of CheckNetwork through
 * Text.
 */
#include "game/ui/menus/MenuServices.h"

#include "engine/platform/MessageBox.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Localization.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/SceneTransition.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game::menus {

void PlaySound(std::string_view name) {
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(name);
}

void PlayButtonSound() { PlaySound(AudiosName::SE_BUTTON); }

IStageFacade* Facade() { return AdsvertMachine::Find(); }

void LogEvent(std::string_view name) {
    if (IStageFacade* facade = Facade()) facade->LogEvent(name);
}

void LogEvent(std::string_view name, std::string_view parameter, int value) {
    if (IStageFacade* facade = Facade()) facade->LogEvent(name, parameter, value);
}

GameMode CurrentGameMode() {
    const IStageFacade* facade = Facade();
    return facade ? facade->CurrentGameMode() : GameMode::Normal;
}

void SetGameMode(GameMode mode) {
    if (IStageFacade* facade = Facade()) facade->SetCurrentGameMode(mode);
}

void FadeTo(std::string_view scene, float duration) {
    if (IStageTransition* transition = SceneTransition::Find()) transition->TransitionFade(scene, duration);
}

void FadeTo(std::string_view scene, float duration, const engine::Object* caller, std::function<void()> onFailed) {
    IStageTransition* transition = SceneTransition::Find();
    if (!transition) return;
    // The failure text handed over by the transition is dropped. onFailed is tested first because
    // calling an empty std::function throws.
    transition->TransitionFade(scene, duration, caller,
                               [onFailed = std::move(onFailed)](const std::string&) {
                                   if (onFailed) onFailed();
                               });
}

bool CheckNetwork() {
    if (engine::NetworkReachability::Current().IsReachable()) return true;
    // Both texts are looked up when the message is shown, so they follow the language in use at
    // that moment.
    engine::MessageBox::Current().Show(Text(ConnectionErrorTitleKey, ConnectionErrorTitle),
                                       Text(ConnectionErrorTextKey, ConnectionErrorText));
    return false;
}

std::string Text(std::string_view key, std::string_view fallback) {
    // Existence is asked first, so a missing key yields the fallback rather than whatever Get
    // returns for it.
    return engine::Localization::Exists(key) ? engine::Localization::Get(key) : std::string(fallback);
}

}  // namespace game::menus

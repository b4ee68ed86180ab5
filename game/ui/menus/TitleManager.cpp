/*
 * Links the title screen's buttons and switches to the stored settings. Start copies the settings
 * into the switches without notifying; from then on each switch handler reads its switch and
 * writes the value back. Both play buttons go through Play, which stores the mode and the stage
 * before it fades to the stage select, since that scene reads them as it wakes. The sound manager
 * is looked up at each use and may be absent, in which case the sound and music steps are skipped.
 */
#include "game/ui/menus/TitleManager.h"

#include "engine/core/World.h"
#include "game/stage/IStageLeaderboard.h"
#include "game/stage/SceneName.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/CustomVibration.h"
#include "game/state/SoundManager.h"
#include "game/ui/anim/PopupAnimation.h"
#include "game/ui/menus/MenuServices.h"

namespace game {

namespace {

constexpr std::string_view TitleEvent = "Title";

SoundManager* Sound() { return Singleton<SoundManager>::Instance(); }

// Asking for the track already playing would risk starting it over, so the name is compared first.
void PlayTitleMusicUnlessPlaying() {
    SoundManager* sound = Sound();
    if (sound && sound->PlayingMusicName() != AudiosName::BGM_TITLE) sound->PlayMusic(AudiosName::BGM_TITLE);
}

// The fallback is the current setting, so a handler called without its switch writes back what was
// already stored instead of changing it.
bool ValueOf(const engine::Ref<engine::UIToggle>& toggle, bool otherwise) {
    return toggle.IsAlive() ? toggle->value() : otherwise;
}

}  // namespace

void TitleManager::Awake() {
    // Time attack is open to every player.
    CommonDefine::SetIsUnlockAttackMode(true);
}

void TitleManager::Start() {
    if (_optionPanel.IsAlive()) _optionPanel->SetActive(false);
    // Set quietly: the switches report only what the player changes.
    if (SoundManager* sound = Sound()) {
        // A notification here would run the handlers below, which log an event as if the player
        // had touched the switch and play the button sound.
        if (_musicToggle.IsAlive()) _musicToggle->Set(sound->canPlayMusic(), false);
        if (_soundToggle.IsAlive()) _soundToggle->Set(sound->canPlaySound(), false);
    }
    if (_vibrateToggle.IsAlive()) _vibrateToggle->Set(CommonDefine::IsVibrate(), false);
    _isFirstTime = true;
    PlayTitleMusicUnlessPlaying();
    CanTouch = true;
    // Awake has already set this flag, so it must stay ahead of this read; on a true value the
    // label is hidden and the button keeps its touch area.
    const bool timeAttack = CommonDefine::IsUnlockAttackMode();
    if (_lblClearAll.IsAlive()) _lblClearAll->SetActive(!timeAttack);
    if (!timeAttack && _btnTimeAttack.IsAlive()) _btnTimeAttack->raycastTarget = false;
}

void TitleManager::Play(GameMode mode, const char* eventParameter, int stage) {
    // Checked before CanTouch is cleared, so a failed check does not use up the tap.
    if (!menus::CheckNetwork()) return;
    if (!CanTouch) return;
    CanTouch = false;
    menus::LogEvent(TitleEvent, eventParameter, 1);
    // Mode and stage must be in place before the fade: SelectManager::Awake picks the unlocked
    // stage by the mode and reads the current stage.
    menus::SetGameMode(mode);
    CommonDefine::SetCurrentStage(stage);
    menus::PlayButtonSound();
    menus::FadeTo(SceneName::SELECTSCENE, FadeSeconds, this, [this] { CanTouch = true; });
}

void TitleManager::StartGameTouched() { Play(GameMode::Normal, "Normal_Touched", CommonDefine::GetUnlockedStage()); }

void TitleManager::TimeAttackTouched() {
    // Each mode keeps its own unlocked stage, so the number passed must belong to the mode passed
    // with it.
    Play(GameMode::TimeAttack, "Time_Attack_Touched", CommonDefine::GetUnlockStageAttackMode());
}

void TitleManager::GameOptionTouched() {
    menus::LogEvent(TitleEvent, "Option_Touched", 1);
    menus::PlayButtonSound();
    if (_optionPanel.IsAlive()) _optionPanel->SetActive(true);
}

void TitleManager::CloseOptionTouched() {
    menus::PlayButtonSound();
    if (!_optionPanel.IsAlive()) return;
    // A panel with its own exit leaves through it and ends hidden all the same.
    auto* popup = _optionPanel->GetComponent<PopupAnimation>();
    // A component that is switched off is passed over, and the panel is then hidden directly.
    if (popup && popup->isActiveAndEnabled()) {
        popup->DeactivatedAnim();
    } else {
        _optionPanel->SetActive(false);
    }
}

void TitleManager::RankingTouched() {
    menus::PlayButtonSound();
    engine::World* world = engine::World::CurrentOrNull();
    // Found by interface, so this screen does not depend on a particular leaderboard class. With
    // none in the world only the button sound plays.
    if (IStageLeaderboard* leaderboard = world ? world->FindObjectOfType<IStageLeaderboard>() : nullptr)
        leaderboard->ShowLeaderboard();
}

void TitleManager::MusicToggle(bool) {
    menus::LogEvent(TitleEvent, "Music_Touched", 1);
    SoundManager* sound = Sound();
    const bool on = ValueOf(_musicToggle, sound && sound->canPlayMusic());
    menus::PlayButtonSound();
    if (!sound) return;
    // Stored before the music is touched, so that PlayMusic is called with music already allowed.
    sound->setCanPlayMusic(on);
    if (on) {
        PlayTitleMusicUnlessPlaying();
    } else {
        sound->stopMusic();
    }
}

void TitleManager::SoundToggle(bool) {
    menus::LogEvent(TitleEvent, "Sound_Touched", 1);
    SoundManager* sound = Sound();
    const bool on = ValueOf(_soundToggle, sound && sound->canPlaySound());
    if (sound) sound->setCanPlaySound(on);
    // Heard only when the effects are on now.
    menus::PlayButtonSound();
}

void TitleManager::VibrateToggle(bool) {
    menus::LogEvent(TitleEvent, "Vibrate_Touched", 1);
    const bool on = ValueOf(_vibrateToggle, CommonDefine::IsVibrate());
    CommonDefine::setVibrate(on);
    if (on) {
        // The flag is cleared by the first report of "on", not by "off". From a start with
        // vibration on, switching off and on again stays still; the next off and on vibrates.
        if (!_isFirstTime) CustomVibration::Vibrate();
        _isFirstTime = false;
    }
    menus::PlayButtonSound();
}

// The three switch handlers are registered twice under one name, with and without an argument, so
// both kinds of binding find them. The true passed by the second kind is only a filler, as the
// handlers ignore it.
void TitleManager::Reflect(engine::TypeInfo<TitleManager>& t) {
    using T = TitleManager;
    t.Field("_optionPanel", &T::_optionPanel)
        .Field("_musicToggle", &T::_musicToggle)
        .Field("_soundToggle", &T::_soundToggle)
        .Field("_vibrateToggle", &T::_vibrateToggle)
        .Field("_btnTimeAttack", &T::_btnTimeAttack)
        .Field("_lblClearAll", &T::_lblClearAll)
        .Field("_isFirstTime", &T::_isFirstTime)
        .Field("CanTouch", &T::CanTouch)
        .Method("StartGameTouched", &T::StartGameTouched)
        .Method("TimeAttackTouched", &T::TimeAttackTouched)
        .Method("GameOptionTouched", &T::GameOptionTouched)
        .Method("CloseOptionTouched", &T::CloseOptionTouched)
        .Method("RankingTouched", &T::RankingTouched)
        .Method("MusicToggle", &T::MusicToggle)
        .Method("SoundToggle", &T::SoundToggle)
        .Method("VibrateToggle", &T::VibrateToggle)
        // The switches' bindings need not pass a value: it is read from the switch.
        .Method("MusicToggle", [](T& title) { title.MusicToggle(true); })
        .Method("SoundToggle", [](T& title) { title.SoundToggle(true); })
        .Method("VibrateToggle", [](T& title) { title.VibrateToggle(true); })
        .Optional("_optionPanel")
        .Optional("_musicToggle")
        .Optional("_soundToggle")
        .Optional("_vibrateToggle")
        .Optional("_btnTimeAttack")
        .Optional("_lblClearAll");
}

FINBITE_REGISTER_COMPONENT(TitleManager)

}  // namespace game

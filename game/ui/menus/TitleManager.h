#pragma once
// TitleManager: the title screen. Its two play buttons choose normal play or time attack, make the
// mode's unlocked stage the current one and fade to the stage select; it also opens the options (music,
// sound, vibration switches) and the leaderboard. The title music runs on unbroken when the player comes
// back from the stage select.
//
// Both play buttons need the network: without it they only show the "Connection error" message and stay
// usable. The first successful tap clears CanTouch, so a second quick tap starts no second scene change;
// should the stage select fail to load, the buttons take taps again.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"
#include "game/stage/StageEnums.h"

namespace game {

class TitleManager : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<TitleManager>& t);

    static constexpr float FadeSeconds = 0.2f;

    // ---- fields, in declaration order ----
    engine::Ref<engine::GameObject> _optionPanel;
    engine::Ref<engine::UIToggle> _musicToggle;
    engine::Ref<engine::UIToggle> _soundToggle;
    engine::Ref<engine::UIToggle> _vibrateToggle;
    // The time-attack button's touch area.
    engine::Ref<engine::UIWidget> _btnTimeAttack;
    // Shown while time attack is not available.
    engine::Ref<engine::GameObject> _lblClearAll;
    // Set at start: the first report of the vibrate switch being on does not vibrate.
    bool _isFirstTime = false;
    bool CanTouch = false;

    void StartGameTouched();
    void TimeAttackTouched();
    void GameOptionTouched();
    void CloseOptionTouched();
    void RankingTouched();
    // The switches' handlers read the switch; their argument is not looked at.
    void MusicToggle(bool value);
    void SoundToggle(bool value);
    void VibrateToggle(bool value);

protected:
    void Awake() override;
    void Start() override;

private:
    void Play(GameMode mode, const char* eventParameter, int stage);
};

}  // namespace game

#pragma once
// GameUIManager: the in-game interface of a stage. It lives in the stage's interface scene and, when it
// starts, loads the content scene of the saved current stage ("Game_{n}") additively on top of it. It
// drives the growth bar, the ability bar, the growth markers, the frenzy lines, the pause (options)
// panel with its switches, the first-stage tutorial panel, and switches the game-over and stage-clear
// canvases on and off. It also owns the in-game navigation: continue after a loss, retry, leave to the
// select screen or the title, and go on to the next stage.
//
// The stage manager finds it when the stage starts (it implements IStageHud) and drives it. The scene
// transition (SceneTransition::Find) and the ads/analytics facade (AdsvertMachine::Find) are looked up
// on each use: without a facade nothing is logged, no video is shown and the mode is normal; without a
// transition service a scene change loads the scene directly. A scene change that cannot happen (the
// scene is not built, or its file is damaged and the fade reports the failed load) leaves the stage as
// playable as before the tap.
//
// The continue is granted at once. ContinueGameOverByVideoTouched is the same continue behind a rewarded
// video, for a button the scene may bind to it: a watched video grants it, anything else shows the
// game-over panel again.
//
// Navigation buttons share the one-shot guard CanTouch: the first tap clears it and acts, later taps do
// nothing until Reward sets it again. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "game/stage/IStageHud.h"
#include "game/stage/StageEnums.h"
#include "game/state/CommonDefine.h"

namespace engine {
class Transform;
}

namespace game {

class GameUIManager : public engine::Behaviour, public IStageHud {
public:
    static void Reflect(engine::TypeInfo<GameUIManager>& t);

    // The frenzy word; each line shows it letter by letter, six steps per line.
    static constexpr std::string_view FrenzyWord = "MADNESS";
    static constexpr int FrenzyStepsPerLine = 6;
    // The content scene of stage n is "Game_{n}".
    static constexpr std::string_view StageSceneFormat = "Game_{0}";
    static constexpr std::string_view ContinueFormat = "x{0}";
    // Real seconds between a continue's answer and its effect (the game is paused meanwhile).
    static constexpr float RewardDelay = 0.25f;
    static constexpr float RetryFadeSeconds = 0.25f;
    static constexpr float LeaveFadeSeconds = 0.2f;
    static constexpr float NextStageFadeSeconds = 0.15f;

    // ---- fields, in declaration order ----
    engine::Ref<engine::GameObject> GameOverCanvas;
    engine::Ref<engine::GameObject> GameClearCanvas;
    engine::Ref<engine::GameObject> TopUI;

private:
    engine::Ref<engine::GameObject> _optionPanel;

public:
    engine::Ref<engine::UIToggle> SoundToggleObj;
    engine::Ref<engine::UIToggle> MusicToggleObj;
    engine::Ref<engine::UIToggle> VibrateToggleObj;

private:
    // Indexed by FishSize.
    std::vector<engine::Ref<engine::GameObject>> _listProcessBubbleOnHub;
    engine::Ref<engine::UISprite> _sliderGrownth;
    engine::Ref<engine::UISprite> _sliderAbility;

public:
    engine::Color StartAbilityColor{1.f, 1.f, 1.f, 1.f};
    // Top to bottom.
    std::vector<engine::Ref<engine::UILabel>> ListFrenzyText;
    engine::Ref<engine::UILabel> ScoreText;
    engine::Ref<engine::UILabel> LabelScore;
    engine::Ref<engine::UISprite> WarningText;
    engine::Ref<engine::GameObject> ArrowObj;
    engine::Ref<engine::UILabel> LblContinueTime;

private:
    int _currentTimeGameOver = 0;

public:
    bool CanTouch = true;
    engine::Ref<engine::Transform> TestObj;

private:
    // Indexed by ControlType (JoySticks = 0, Swipe = 1).
    std::vector<engine::Ref<engine::UIButton>> _listToogle;
    engine::Ref<engine::GameObject> _imgCheck;
    engine::Ref<engine::GameObject> _tutorialPanel;

public:
    int CurrentTimeGameOver() const { return _currentTimeGameOver; }

    // ---- IStageHud ----
    void AddListener() override;
    void ShowGameOver(bool value) override;
    void ShowGameClear() override;
    void CheckShowTutorial() override;
    void UpdateAbilityProcess(float value) override;
    void UpdateFrenzyText(int frenzyLevel, int currentLevel) override;
    engine::UILabel* GetLabelScore() const override { return LabelScore.get(); }
    engine::UILabel* GetScoreText() const override { return ScoreText.get(); }
    engine::UISprite* GetWarningText() const override { return WarningText.get(); }
    engine::GameObject* GetArrowObj() const override { return ArrowObj.get(); }
    engine::UISprite* GetSliderGrownth() const override { return _sliderGrownth.get(); }
    std::vector<glm::vec4> CoveredViewport() const override;

    // ---- bars and markers ----
    void UpdateGrownProcess(float value);
    void UpLevel(int fishSize);
    void CheckToogleList(ControlType type);

    // ---- pause panel ----
    void OptionsTouched();
    void ResumeTouched();
    void SelectTouched();
    void TitleTouched();
    void SoundToggle();
    void MusicToggle();
    void VibrateToggle();
    void UseJoyStickToggle();
    void UseSwipeToggle();
    void ToggleJoystickSpeed(int value);

    // ---- end of stage ----
    void ContinueGameOverTouched();
    void ContinueGameOverByVideoTouched();
    void Reward(bool isComplete);
    void RetryTouched();
    void QuitTouched();
    void ContinueGameClearTouched();
    void TestClear();
    // Places TestObj over the world point (x, y, z) as the interface shows it.
    void AssignDesiredPlayerPosPoint(float x, float y, float z);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnUplevel(FishSize size);
    engine::Routine RewardGranted();
    engine::Routine RewardRefused();
    // Leaves for `sceneName`: behind the fade of the transition service when there is one, else at once.
    // A scene that cannot be loaded changes nothing: a debug line names it, `stay` makes this screen
    // usable again, and false is answered.
    bool Transition(std::string_view sceneName, float seconds, const std::function<void()>& stay);
    // The frenzy word in the language being played (the table's "Madness"), split into its letters: a
    // letter keeps the marks written over or under it.
    static std::vector<std::string> FrenzyLetters();
    // The interface scene of the game mode: the one a retry reloads.
    std::string_view InterfaceScene() const;
    // After a scene change that did not happen: taps work again and a stage still running plays on.
    void PlayOn();
    void LogEvent(std::string_view eValue, std::string_view pValue = {}, int iValue = 0) const;
    void SetOptionPanelActive(bool value);

    // The player whose Uplevel this HUD follows (kept so the handler can be removed).
    engine::Ref<engine::Behaviour> _listenedPlayer;
    bool _subscribedControl = false;
};

}  // namespace game

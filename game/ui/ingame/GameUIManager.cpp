#include "game/ui/ingame/GameUIManager.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/UICamera.h"
#include "game/player/PlayerController.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/GameManager.h"
#include "game/stage/SceneTransition.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CustomVibration.h"
#include "game/state/SoundManager.h"
#include "game/ui/ingame/CoversPlayArea.h"

namespace game {

namespace {

constexpr std::string_view kGameScene = "GameScene";
constexpr std::string_view kGameSceneAttack = "GameScene_Attack";
constexpr std::string_view kSelectScene = "SelectScene";
constexpr std::string_view kTitleScene = "Title";

// The table's text for `key` in the language being played; `fallback` when the table lacks it.
std::string Localized(std::string_view key, std::string_view fallback) {
    return engine::Localization::Exists(key) ? engine::Localization::Get(key) : std::string(fallback);
}

// Null when the app is shutting down or no world runs: sounds are then skipped.
SoundManager* Sound() {
    return engine::World::CurrentOrNull() ? Singleton<SoundManager>::Instance() : nullptr;
}

void PlayButtonSound() {
    if (SoundManager* sound = Sound()) sound->PlaySound(AudiosName::SE_BUTTON);
}

void PauseMusic() {
    if (SoundManager* sound = Sound()) sound->PauseMusic();
}

void ResumeMusic() {
    if (SoundManager* sound = Sound()) sound->ResumeMusic();
}

GameManager* Stage() {
    return SceneSingleton<GameManager>::Instance();
}

void SetObjectActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (object.IsAlive()) object->SetActive(value);
}

}  // namespace

// ---- lifecycle ----

void GameUIManager::Start() {
    if (SoundManager* sound = Sound()) {
        // Shown without notifying: the switches only mirror the saved settings here, and a notification
        // would play the button sound and restart the music as if the player had tapped them.
        if (MusicToggleObj.IsAlive()) MusicToggleObj->Set(sound->canPlayMusic(), false);
        if (SoundToggleObj.IsAlive()) SoundToggleObj->Set(sound->canPlaySound(), false);
    }
    if (VibrateToggleObj.IsAlive()) VibrateToggleObj->Set(CommonDefine::IsVibrate(), false);

    SetOptionPanelActive(false);

    // The stage's content goes on top of this interface scene; both leave together at the next scene change.
    if (engine::SceneManager::Current())
        engine::SceneManager::LoadScene(
            engine::TextFormat::Format(StageSceneFormat, CommonDefine::GetCurrentStage()),
            engine::LoadSceneMode::Additive);
    else
        engine::Debug::LogWarning("GameUIManager: no scene manager, the stage content is not loaded");

    UpdateGrownProcess(0.f);
    UpdateAbilityProcess(0.f);
    if (_sliderAbility.IsAlive()) StartAbilityColor = _sliderAbility->color;

    _currentTimeGameOver = CommonDefine::Max_Time_Continue;
    if (LblContinueTime.IsAlive()) LblContinueTime->SetFormat(ContinueFormat, _currentTimeGameOver);

    CheckToogleList(CommonDefine::Control());
}

void GameUIManager::OnEnable() {
    if (_subscribedControl) return;
    CommonDefine::UpdateControl.Add(this, &GameUIManager::CheckToogleList);
    _subscribedControl = true;
}

void GameUIManager::OnDisable() {
    if (!_subscribedControl) return;
    CommonDefine::UpdateControl.Remove(this, &GameUIManager::CheckToogleList);
    _subscribedControl = false;
}

void GameUIManager::OnDestroy() {
    auto* player = dynamic_cast<PlayerController*>(_listenedPlayer.get());
    if (_listenedPlayer.IsAlive() && player) player->Uplevel.Remove(this, &GameUIManager::OnUplevel);
    _listenedPlayer = nullptr;
}

// ---- driven by the stage manager ----

void GameUIManager::AddListener() {
    GameManager* stage = Stage();
    auto* player = stage ? dynamic_cast<PlayerController*>(stage->Player()) : nullptr;
    if (!player) return;
    // Once per player: a second call must not hide the markers twice per growth.
    if (auto* previous = dynamic_cast<PlayerController*>(_listenedPlayer.get());
        previous && _listenedPlayer.IsAlive())
        previous->Uplevel.Remove(this, &GameUIManager::OnUplevel);
    player->Uplevel.Add(this, &GameUIManager::OnUplevel);
    _listenedPlayer = player;
}

void GameUIManager::OnUplevel(FishSize size) {
    UpLevel(static_cast<int>(size));
}

void GameUIManager::ShowGameOver(bool value) {
    SetObjectActive(GameOverCanvas, value);
}

std::vector<glm::vec4> GameUIManager::CoveredViewport() const {
    return CoversPlayArea::CoveredViewport(gameObject().world());
}

void GameUIManager::ShowGameClear() {
    SetObjectActive(GameClearCanvas, true);
}

void GameUIManager::CheckShowTutorial() {
    if (CommonDefine::GetCurrentStage() == 1) {
        // The panel's close button is what starts time again: without a panel there is nothing to
        // close, so the stage is not paused.
        if (!_tutorialPanel.IsAlive()) return;
        engine::Time::SetTimeScale(0.f);
        SetObjectActive(_tutorialPanel, true);
    } else {
        SetObjectActive(_tutorialPanel, false);
    }
}

void GameUIManager::UpdateGrownProcess(float value) {
    if (_sliderGrownth.IsAlive()) _sliderGrownth->SetFillAmount(value);
}

void GameUIManager::UpdateAbilityProcess(float value) {
    if (!_sliderAbility.IsAlive()) return;
    _sliderAbility->SetFillAmount(value);
    // Red when empty, blending to yellow, which it reaches at two thirds of a charge.
    const float t = std::clamp(1.5f * value, 0.f, 1.f);
    _sliderAbility->color = engine::Color{1.f, t * 235.f / 255.f, t * 4.f / 255.f, 1.f};
}

void GameUIManager::UpdateFrenzyText(int frenzyLevel, int currentLevel) {
    // One more letter per level, six steps per line. At level -1 (a hungry fish) the first line has no
    // letter yet: it shows empty, not wrapped round to a long word.
    const int step = currentLevel % FrenzyStepsPerLine;
    const std::size_t letters = step < 0 ? 0 : static_cast<std::size_t>(step) + 1;
    const std::vector<std::string> word = FrenzyLetters();
    std::string whole, first;
    for (std::size_t l = 0; l < word.size(); ++l) {
        whole += word[l];
        if (l < letters) first += word[l];
    }
    for (int i = 0; i < static_cast<int>(ListFrenzyText.size()); ++i) {
        const engine::Ref<engine::UILabel>& line = ListFrenzyText[static_cast<std::size_t>(i)];
        if (!line.IsAlive()) continue;
        if (i > frenzyLevel) {
            line->gameObject().SetActive(false);
            continue;
        }
        line->gameObject().SetActive(true);
        line->SetText(i < frenzyLevel ? whole : first);
    }
}

std::vector<std::string> GameUIManager::FrenzyLetters() {
    const std::string word = Localized("Madness", FrenzyWord);
    // Code points of UTF-8; a mark that sits over or under the letter before it (the combining
    // diacritics, Thai vowel and tone marks) stays with that letter.
    const auto isMark = [](char32_t c) {
        return (c >= 0x0300 && c <= 0x036F) || c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) ||
               (c >= 0x0E47 && c <= 0x0E4E);
    };
    std::vector<std::string> letters;
    for (std::size_t i = 0; i < word.size();) {
        const auto lead = static_cast<unsigned char>(word[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < word.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(word[i + k]) & 0x3F);
        std::string piece = word.substr(i, length);
        if (isMark(c) && !letters.empty())
            letters.back() += piece;
        else
            letters.push_back(std::move(piece));
        i += length;
    }
    return letters;
}

void GameUIManager::UpLevel(int fishSize) {
    if (fishSize >= 0 && fishSize < static_cast<int>(_listProcessBubbleOnHub.size()))
        SetObjectActive(_listProcessBubbleOnHub[static_cast<std::size_t>(fishSize)], false);
    if (fishSize == static_cast<int>(FishSize::Big))
        for (const engine::Ref<engine::GameObject>& marker : _listProcessBubbleOnHub)
            SetObjectActive(marker, false);
}

void GameUIManager::CheckToogleList(ControlType type) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(_listToogle.size())) return;
    const engine::Ref<engine::UIButton>& button = _listToogle[static_cast<std::size_t>(index)];
    if (!button.IsAlive() || !_imgCheck.IsAlive()) return;
    _imgCheck->transform().SetLocalPosition(button->transform().localPosition());
}

// ---- pause panel ----

void GameUIManager::SetOptionPanelActive(bool value) {
    SetObjectActive(_optionPanel, value);
}

void GameUIManager::OptionsTouched() {
    GameManager* stage = Stage();
    // The pause panel must not open over an end panel.
    if (stage && stage->IsGameEnd) return;
    LogEvent("Options_Touched");
    PlayButtonSound();
    PauseMusic();
    engine::Time::SetTimeScale(0.f);
    SetOptionPanelActive(true);
    if (stage) stage->IsPlayingGame = false;
}

void GameUIManager::ResumeTouched() {
    LogEvent("Options", "Resume", 1);
    ResumeMusic();
    PlayButtonSound();
    engine::Time::SetTimeScale(1.f);
    SetOptionPanelActive(false);
    if (GameManager* stage = Stage()) stage->IsPlayingGame = true;
}

void GameUIManager::SelectTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    LogEvent("Options", "Select", 1);
    SetOptionPanelActive(false);
    ResumeMusic();
    PlayButtonSound();
    engine::Time::SetTimeScale(1.f);
    Transition(kSelectScene, LeaveFadeSeconds, [this] { PlayOn(); });
}

void GameUIManager::TitleTouched() {
    LogEvent("Options", "Title", 1);
    ResumeMusic();
    PlayButtonSound();
    engine::Time::SetTimeScale(1.f);
    SetOptionPanelActive(false);
    Transition(kTitleScene, LeaveFadeSeconds, [this] { PlayOn(); });
}

void GameUIManager::SoundToggle() {
    if (SoundManager* sound = Sound(); sound && SoundToggleObj.IsAlive())
        sound->setCanPlaySound(SoundToggleObj->value());
    // After storing: turning sound on is heard, turning it off is not.
    PlayButtonSound();
}

void GameUIManager::MusicToggle() {
    PlayButtonSound();
    SoundManager* sound = Sound();
    if (!sound || !MusicToggleObj.IsAlive()) return;
    const bool on = MusicToggleObj->value();
    sound->setCanPlayMusic(on);
    if (on) {
        if (GameManager* stage = Stage()) stage->PlayBGMMusic();
    } else {
        sound->stopMusic();
    }
}

void GameUIManager::VibrateToggle() {
    PlayButtonSound();
    if (!VibrateToggleObj.IsAlive()) return;
    const bool on = VibrateToggleObj->value();
    CommonDefine::setVibrate(on);
    if (on) CustomVibration::Vibrate();
}

void GameUIManager::UseJoyStickToggle() {
    PlayButtonSound();
    CommonDefine::SetControlType(ControlType::JoySticks);
}

void GameUIManager::UseSwipeToggle() {
    PlayButtonSound();
    CommonDefine::SetControlType(ControlType::Swipe);
}

void GameUIManager::ToggleJoystickSpeed(int value) {
    PlayButtonSound();
    // Only a real control type is saved: any other number would leave the player with no steering.
    if (value != static_cast<int>(ControlType::JoySticks) && value != static_cast<int>(ControlType::Swipe)) {
        engine::Debug::LogWarning("GameUIManager: no control type " + std::to_string(value));
        return;
    }
    CommonDefine::SetControlType(static_cast<ControlType>(value));
}

// ---- end of stage ----

void GameUIManager::ContinueGameOverTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    ShowGameOver(false);
    // The continue is granted at once; no video stands in front of it.
    Reward(true);
}

void GameUIManager::ContinueGameOverByVideoTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    ShowGameOver(false);
    // The answer comes once, later from the video or at once when none can be shown; it reaches this
    // interface only while it still exists.
    auto answered = std::make_shared<bool>(false);
    IStageFacade* facade = AdsvertMachine::Find();
    const bool started =
        facade && facade->ShowRewardVideoAds([self = engine::Ref<GameUIManager>(this), answered](bool isComplete) {
            *answered = true;
            if (self.IsAlive()) self->Reward(isComplete);
        });
    if (started) return;
    engine::MessageBox::Current().Show(Localized("Notice", "Notice"),
                                       Localized("VideoUnavailable", "Video unavailable! Please check your connection!"));
    // Without the ad service nobody answers: the panel comes back all the same.
    if (!*answered) Reward(false);
}

void GameUIManager::Reward(bool isComplete) {
    CanTouch = true;
    if (isComplete) {
        // The game-over panel decides whether a continue is offered at all; here it is simply spent.
        --_currentTimeGameOver;
        if (LblContinueTime.IsAlive()) LblContinueTime->SetFormat(ContinueFormat, _currentTimeGameOver);
        LogEvent("Continue_GameOver", "Rewarded_Sucess_Stage", 1);
        StartCoroutine(RewardGranted());
    } else {
        StartCoroutine(RewardRefused());
    }
}

engine::Routine GameUIManager::RewardGranted() {
    // Real time: the game may be paused while the answer comes in.
    co_await engine::WaitForSecondsRealtime(RewardDelay);
    ResumeMusic();
    if (GameManager* stage = Stage()) stage->RevivePlayer();
}

engine::Routine GameUIManager::RewardRefused() {
    co_await engine::WaitForSecondsRealtime(RewardDelay);
    ShowGameOver(true);
    LogEvent("Continue_GameOver", "Rewarded_Failed_Stage", 1);
}

void GameUIManager::RetryTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    const bool gameOverShown = GameOverCanvas.IsAlive() && GameOverCanvas->activeSelf();
    ShowGameOver(false);
    Transition(InterfaceScene(), RetryFadeSeconds, [this, gameOverShown] {
        CanTouch = true;
        ShowGameOver(gameOverShown);
    });
}

void GameUIManager::QuitTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    LogEvent("Quit_Touched");
    Transition(kSelectScene, LeaveFadeSeconds, [this] { CanTouch = true; });
}

void GameUIManager::ContinueGameClearTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    LogEvent("GameClear_NextStage");
    const int current = CommonDefine::GetCurrentStage();
    const int next = current + 1;
    // Only a stage that can be played is stored: a stored stage whose scene is missing would open an
    // empty sea at the next start. From the last stage built the button still leaves, to the select
    // screen or the title.
    const bool nextExists = next <= CommonDefine::Max_Stage &&
                            engine::SceneManager::CanLoadScene(
                                engine::TextFormat::Format(StageSceneFormat, next));
    if (nextExists)
        CommonDefine::SetCurrentStage(next);
    else
        engine::Debug::Log("GameUIManager: stage " + std::to_string(next) +
                           " is not built; the next-stage button leaves without storing it");
    // The select screen when it is built. Without it: straight into the next stage; from the last stage
    // built, the title, and without a title this stage once more.
    const std::vector<std::string_view> destinations =
        nextExists ? std::vector<std::string_view>{kSelectScene, InterfaceScene()}
                   : std::vector<std::string_view>{kSelectScene, kTitleScene, InterfaceScene()};
    for (std::string_view scene : destinations)
        if (engine::SceneManager::CanLoadScene(std::string(scene))) {
            // Should the scene fail to load, the tap is undone: the next one stores the same stage again.
            Transition(scene, NextStageFadeSeconds, [this, current] {
                CommonDefine::SetCurrentStage(current);
                CanTouch = true;
            });
            return;
        }
    engine::Debug::LogWarning("GameUIManager: no scene to go on to after the clear");
    CanTouch = true;
}

void GameUIManager::TestClear() {
    if (GameManager* stage = Stage()) stage->GameClear();
}

void GameUIManager::AssignDesiredPlayerPosPoint(float x, float y, float z) {
    const engine::UICamera* camera = engine::UICamera::current();
    if (!TestObj.IsAlive() || !camera) return;
    // World to the interface's plane, then into the marker's parent.
    const glm::vec3 ui = camera->WorldToUI({x, y, z});
    const glm::vec3 onInterface = camera->UIToWorld({ui.x, ui.y, 0.f});
    const engine::Transform* parent = TestObj->parent();
    TestObj->SetLocalPosition(parent ? parent->InverseTransformPoint(onInterface) : onInterface);
}

// ---- seams ----

std::string_view GameUIManager::InterfaceScene() const {
    const IStageFacade* facade = AdsvertMachine::Find();
    return facade && facade->CurrentGameMode() == GameMode::TimeAttack ? kGameSceneAttack : kGameScene;
}

void GameUIManager::PlayOn() {
    CanTouch = true;
    if (GameManager* stage = Stage(); stage && !stage->IsGameEnd) stage->IsPlayingGame = true;
}

bool GameUIManager::Transition(std::string_view sceneName, float seconds, const std::function<void()>& stay) {
    const std::string name(sceneName);
    // A scene that is not built yet is not even faded to: the stage stays as it is, and playable.
    if (!engine::SceneManager::CanLoadScene(name)) {
        engine::Debug::LogWarning("GameUIManager: cannot go to \"" + name + "\": that scene is not built");
        if (stay) stay();
        return false;
    }
    if (IStageTransition* transition = SceneTransition::Find()) {
        // A damaged scene file is found out only by loading it: the fade then lightens back onto this
        // stage and tells us, and the stage is made usable again as for a scene that is not built.
        transition->TransitionFade(sceneName, seconds, this, [stay](const std::string&) {
            if (stay) stay();
        });
        return true;
    }
    // No transition service in this run: change scenes at once, without the fade.
    if (engine::SceneManager::LoadScene(name, engine::LoadSceneMode::Single)) return true;
    if (stay) stay();
    return false;
}

void GameUIManager::LogEvent(std::string_view eValue, std::string_view pValue, int iValue) const {
    // An empty parameter name stands for an event logged by its name alone.
    if (IStageFacade* facade = AdsvertMachine::Find()) facade->LogEvent(eValue, pValue, iValue);
}

// ---- reflection ----

void GameUIManager::Reflect(engine::TypeInfo<GameUIManager>& t) {
    using G = GameUIManager;
    t.Field("GameOverCanvas", &G::GameOverCanvas)
        .Field("GameClearCanvas", &G::GameClearCanvas)
        .Field("TopUI", &G::TopUI)
        .Field("_optionPanel", &G::_optionPanel)
        .Field("SoundToggleObj", &G::SoundToggleObj)
        .Field("MusicToggleObj", &G::MusicToggleObj)
        .Field("VibrateToggleObj", &G::VibrateToggleObj)
        .Field("_listProcessBubbleOnHub", &G::_listProcessBubbleOnHub)
        .Field("_sliderGrownth", &G::_sliderGrownth)
        .Field("_sliderAbility", &G::_sliderAbility)
        .Field("StartAbilityColor", &G::StartAbilityColor)
        .Field("ListFrenzyText", &G::ListFrenzyText)
        .Field("ScoreText", &G::ScoreText)
        .Field("LabelScore", &G::LabelScore)
        .Field("WarningText", &G::WarningText)
        .Field("ArrowObj", &G::ArrowObj)
        .Field("LblContinueTime", &G::LblContinueTime)
        .Field("_currentTimeGameOver", &G::_currentTimeGameOver)
        .Field("CanTouch", &G::CanTouch)
        .Field("TestObj", &G::TestObj)
        .Field("_listToogle", &G::_listToogle)
        .Field("_imgCheck", &G::_imgCheck)
        .Field("_tutorialPanel", &G::_tutorialPanel)
        .Optional("TestObj")
        .Optional("_tutorialPanel");

    t.Method("AddListener", &G::AddListener)
        .Method("ShowGameOver", &G::ShowGameOver)
        .Method("ShowGameClear", &G::ShowGameClear)
        .Method("CheckShowTutorial", &G::CheckShowTutorial)
        .Method("UpdateGrownProcess", &G::UpdateGrownProcess)
        .Method("UpdateAbilityProcess", &G::UpdateAbilityProcess)
        .Method("UpdateFrenzyText", &G::UpdateFrenzyText)
        .Method("UpLevel", &G::UpLevel)
        .Method("CheckToogleList", &G::CheckToogleList)
        .Method("OptionsTouched", &G::OptionsTouched)
        .Method("ResumeTouched", &G::ResumeTouched)
        .Method("SelectTouched", &G::SelectTouched)
        .Method("TitleTouched", &G::TitleTouched)
        .Method("SoundToggle", &G::SoundToggle)
        .Method("MusicToggle", &G::MusicToggle)
        .Method("VibrateToggle", &G::VibrateToggle)
        .Method("UseJoyStickToggle", &G::UseJoyStickToggle)
        .Method("UseSwipeToggle", &G::UseSwipeToggle)
        .Method("ToggleJoystickSpeed", &G::ToggleJoystickSpeed)
        .Method("ContinueGameOverTouched", &G::ContinueGameOverTouched)
        .Method("ContinueGameOverByVideoTouched", &G::ContinueGameOverByVideoTouched)
        .Method("Reward", &G::Reward)
        .Method("RetryTouched", &G::RetryTouched)
        .Method("QuitTouched", &G::QuitTouched)
        .Method("ContinueGameClearTouched", &G::ContinueGameClearTouched)
        .Method("TestClear", &G::TestClear)
        .Method("AssignDesiredPlayerPosPoint", &G::AssignDesiredPlayerPosPoint)
        .Property("GetLabelScore", [](const G& g) { return g.GetLabelScore(); })
        .Property("GetScoreText", [](const G& g) { return g.GetScoreText(); })
        .Property("GetWarningText", [](const G& g) { return g.GetWarningText(); })
        .Property("GetArrowObj", [](const G& g) { return g.GetArrowObj(); })
        .Property("GetSliderGrownth", [](const G& g) { return g.GetSliderGrownth(); });
}

FINBITE_REGISTER_COMPONENT(GameUIManager)

}  // namespace game

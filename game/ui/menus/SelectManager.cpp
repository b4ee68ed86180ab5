/*
 * Drives the stage select around one popup. Awake reads the stage numbers that Start and the
 * auto-open then use; every way of opening the popup passes through Choose, which writes the
 * chosen stage both to _currentStage and to CommonDefine, where the step and continue buttons read
 * it back. Two coroutines run beside the taps: one opens the popup after a delay, the other hides
 * it once its fade-out is over. Their handles are kept so that a tap can cancel either before it
 * acts on a popup the player has since changed.
 */
#include "game/ui/menus/SelectManager.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/ui/TweenAlpha.h"
#include "game/goals/CounterAttackMode.h"
#include "game/stage/SceneName.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"
#include "game/ui/menus/MenuServices.h"
#include "game/ui/menus/UIGlobalManager.h"
#include "game/ui/menus/UIShopManager.h"

namespace game {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object.IsAlive()) object->SetActive(shown);
}

// Minutes past the hour and seconds, as the time-attack clock shows them, in the label's own language.
void ShowClock(engine::UILabel& label, const char* key, float seconds) {
    // Fractions are cut off and zero or less shows as 0:00. Whole hours are dropped: 125.9 seconds
    // gives 2 and 5, and so does 3725, since 62 minutes leave 2 past the hour.
    const long long s = seconds > 0.f ? static_cast<long long>(seconds) : 0;
    label.SetKeyFormat(key, (s / 60) % 60, s % 60);
}

bool TimeAttack() { return menus::CurrentGameMode() == GameMode::TimeAttack; }

}  // namespace

// ---- creation and start ----

void SelectManager::Awake() {
    _currentStage = CommonDefine::GetCurrentStage();
    _unlockedStage = TimeAttack() ? CommonDefine::GetUnlockStageAttackMode() : CommonDefine::GetUnlockedStage();

    // The unlocked number is the next stage to play, so it passes Max_Stage once the last stage is
    // cleared.
    const bool allCleared = _unlockedStage > CommonDefine::Max_Stage;
    SetShown(_btnContinue, !allCleared);
    if (_lblCommingSoon.IsAlive()) _lblCommingSoon->gameObject().SetActive(allCleared);
    SetShown(_btnResetData, allCleared);
    SetShown(_panelResetData, false);
}

void SelectManager::Start() {
    // The list is rebuilt from the popup's children, replacing whatever the scene stored in it. A
    // preview is found by position, stage 1 at index 0, so the children must stand in stage order.
    _listContentPlayPopup.clear();
    if (_popupContent.IsAlive())
        for (const auto& child : _popupContent->children()) {
            child->SetActive(false);
            _listContentPlayPopup.emplace_back(child.get());
        }
    if (_playPopupPanel.IsAlive()) _playPopupPanel->gameObject().SetActive(false);

    _showPlayContentCoroutine = StartCoroutine(AutoOpen());

    // Only other music is cut off. Coming from the title its track is already playing, and
    // restarting it would be heard as a break.
    if (SoundManager* sound = Singleton<SoundManager>::Instance();
        sound && sound->PlayingMusicName() != AudiosName::BGM_TITLE) {
        sound->StopAllSounds();
        sound->stopMusic();
        sound->PlayMusic(AudiosName::BGM_TITLE);
    }

    CanTouch = false;

    if (_listMockFish.size() > MockFishThresholds.size())
        engine::Debug::LogWarning("SelectManager: only the first " + std::to_string(MockFishThresholds.size()) +
                                  " mock fish light up");
    for (std::size_t i = 0; i < _listMockFish.size() && i < MockFishThresholds.size(); ++i)
        if (MockFishThresholds[i] < _unlockedStage && _listMockFish[i].IsAlive())
            _listMockFish[i]->color = engine::Color::White();

    const bool timeAttack = TimeAttack();
    if (_lblTimeAdd.IsAlive()) _lblTimeAdd->gameObject().SetActive(timeAttack);
    if (_lblTimeRemain.IsAlive()) {
        _lblTimeRemain->gameObject().SetActive(timeAttack);
        if (timeAttack) ShowClock(*_lblTimeRemain, TimeRemainKey, CounterAttackMode::GetTimeRemain());
    }
}

engine::Routine SelectManager::AutoOpen() {
    co_await engine::WaitForSeconds(AutoOpenSeconds);
    // With all stages cleared the unlocked number lies beyond the last stage, so Choose refuses it
    // and the popup stays closed.
    if (!IsPopupOpen()) ShowPlayContent(_unlockedStage);
}

bool SelectManager::IsPopupOpen() const {
    // The panel stays active while it fades out, so a closing popup still counts as open.
    return _playPopupPanel.IsAlive() && _playPopupPanel->gameObject().activeSelf();
}

// ---- the popup ----

bool SelectManager::Choose(int levelIndex) {
    // Refused before anything changes: no sound plays, the stored stage stays, and a close in
    // progress runs on.
    if (levelIndex > CommonDefine::Max_Stage) return false;
    FinishClosing();
    menus::PlaySound(AudiosName::SE_PLAYPOPUP);
    _currentStage = levelIndex;
    CommonDefine::SetCurrentStage(levelIndex);
    return true;
}

// Stops HideAfterClose, which would otherwise switch off the panel just reopened. The previews are
// hidden here in its place, because ShowPlayContent relies on finding them hidden; the panel is
// left to the caller.
void SelectManager::FinishClosing() {
    if (!_closing.IsRunning()) return;
    StopCoroutine(_closing);
    _closing = {};
    for (auto& preview : _listContentPlayPopup) SetShown(preview, false);
}

void SelectManager::ShowPreviewOnly(int levelIndex) {
    for (auto& preview : _listContentPlayPopup) SetShown(preview, false);
    const auto i = static_cast<std::size_t>(levelIndex - 1);
    // Stage 0 would turn into a huge unsigned index, hence the test on levelIndex itself. A stage
    // without a preview simply shows none.
    if (levelIndex >= 1 && i < _listContentPlayPopup.size()) SetShown(_listContentPlayPopup[i], true);
}

void SelectManager::HidePageButtons() {
    SetShown(_buttonsPreviousPage, false);
    SetShown(_buttonsNextPage, false);
}

void SelectManager::ShowTimeAdded(int levelIndex) {
    if (_lblTimeAdd.IsAlive())
        ShowClock(*_lblTimeAdd, TimeAddKey, CounterAttackMode::GetAddTimeForStage(levelIndex));
}

void SelectManager::ShowPlayContent(int levelIndex) {
    if (!Choose(levelIndex)) return;
    if (_playPopupPanel.IsAlive()) {
        engine::GameObject& panel = _playPopupPanel->gameObject();
        // Made transparent before it is activated, so the panel is not seen at full strength ahead
        // of the fade. CanTouch turns true only when that fade has finished.
        _playPopupPanel->alpha = 0.f;
        panel.SetActive(true);
        engine::TweenAlpha::Begin(panel, PopupFadeSeconds, 1.f)->SetOnFinished([this] { CanTouch = true; });
    }
    const auto i = static_cast<std::size_t>(levelIndex - 1);
    // Adds one preview and hides none: it counts on Start or the last close having hidden them
    // all.
    if (levelIndex >= 1 && i < _listContentPlayPopup.size()) SetShown(_listContentPlayPopup[i], true);
    HidePageButtons();
    ShowTimeAdded(levelIndex);
}

// Used for stepping while the popup is open, so the panel goes straight to full alpha and the
// preview of the stage being left must be hidden. CanTouch is not changed.
void SelectManager::ShowPlayContentWithOutAnim(int levelIndex) {
    if (!Choose(levelIndex)) return;
    if (_playPopupPanel.IsAlive()) {
        _playPopupPanel->alpha = 1.f;
        _playPopupPanel->gameObject().SetActive(true);
    }
    ShowPreviewOnly(levelIndex);
    HidePageButtons();
    // The label tells what the stage on show adds, so it follows the steps too.
    ShowTimeAdded(levelIndex);
}

void SelectManager::SelectButtonTouched(int levelIndex) {
    menus::PlayButtonSound();
    ShowPlayContent(levelIndex);
    // Without this the popup could come back by itself: opened at 0.3 seconds and closed at 0.6,
    // it is hidden by 0.85, and the auto-open at 1.25 would find it closed and open it again.
    if (_showPlayContentCoroutine.IsRunning()) StopCoroutine(_showPlayContentCoroutine);
    _showPlayContentCoroutine = {};
}

void SelectManager::PreviousStageTouched() {
    menus::PlayButtonSound();
    // At stage 1 the result is 1 again, so the same stage is shown once more.
    ShowPlayContentWithOutAnim(std::max(CommonDefine::GetCurrentStage() - 1, 1));
}

void SelectManager::NextStageTouched() {
    menus::PlayButtonSound();
    // With stage 5 unlocked, a step from 5 stays on 5. When all stages are cleared the limit is
    // past the last one; Choose refuses that step and the last stage stays on show.
    ShowPlayContentWithOutAnim(std::min(CommonDefine::GetCurrentStage() + 1, _unlockedStage));
}

void SelectManager::ClosePlayPopup() {
    CanTouch = true;
    menus::PlayButtonSound();
    if (!_playPopupPanel.IsAlive()) return;
    engine::TweenAlpha::Begin(_playPopupPanel->gameObject(), PopupFadeSeconds, 0.f);
    // A second tap during the fade starts the wait anew, so no more than one hide is pending.
    if (_closing.IsRunning()) StopCoroutine(_closing);
    _closing = StartCoroutine(HideAfterClose());
}

engine::Routine SelectManager::HideAfterClose() {
    // Waits as long as the fade lasts, so the panel is not switched off while still visible. Real
    // time keeps the wait independent of the time scale.
    co_await engine::WaitForSecondsRealtime(PopupFadeSeconds);
    if (_playPopupPanel.IsAlive()) _playPopupPanel->gameObject().SetActive(false);
    for (auto& preview : _listContentPlayPopup) SetShown(preview, false);
    _closing = {};
}

void SelectManager::ContinueSelecTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    menus::PlayButtonSound();
    // Opening the popup gives CanTouch back at the end of its fade; until then further taps on
    // this button are ignored.
    ShowPlayContent(CommonDefine::GetCurrentStage());
}

void SelectManager::ContinueTouched() {
    if (!menus::CheckNetwork()) return;
    if (!CanTouch) return;
    CanTouch = false;
    // Taps stop with the fade itself; a stage that cannot load leaves the popup usable.
    CanTouch = true;
    menus::PlayButtonSound();
    // Only the scene depends on the mode. The stage is not passed along, as Choose has already
    // stored it.
    menus::FadeTo(TimeAttack() ? SceneName::GAMESCENE_ATTACK : SceneName::GAMESCENE, PlayFadeSeconds);
}

// ---- the other buttons ----

void SelectManager::BackToMenuTouched() {
    menus::PlayButtonSound();
    menus::FadeTo(SceneName::TITLE, MenuFadeSeconds);
}

void SelectManager::ResetDataTouched() {
    // CanTouch starts out false, and with all stages cleared no popup opens by itself to set it.
    // Without this line AcceptResetTouched would ignore the tap.
    CanTouch = true;
    menus::PlayButtonSound();
    SetShown(_panelResetData, true);
}

void SelectManager::AcceptResetTouched() {
    if (!CanTouch) return;
    CanTouch = false;
    menus::PlayButtonSound();
    // Only the stored number is reset, not _unlockedStage. The scene is loaded again so that Awake
    // and Start rebuild the buttons, fish and labels from it.
    if (TimeAttack()) {
        CommonDefine::SetUnlockStageAttackMode(1);
    } else {
        CommonDefine::SetUnlockedStage(1);
    }
    menus::FadeTo(SceneName::SELECTSCENE, MenuFadeSeconds, this, [this] { CanTouch = true; });
}

void SelectManager::DecineResetTouched() {
    menus::PlayButtonSound();
    SetShown(_panelResetData, false);
}

void SelectManager::ShopTouched() {
    menus::PlayButtonSound();
    UIGlobalManager* global = SceneSingleton<UIGlobalManager>::Instance();
    // Without a global UI manager or its shop the tap only makes the button sound.
    if (global && global->ShopManager.IsAlive()) global->ShopManager->ShowShop(SceneLocation::LevelSelect, [] {});
}

// The strings are the names under which members are registered, odd spellings included, so
// renaming a member here must not change its string unnoticed. The references marked Optional are
// ones the code tests with IsAlive before use. The two coroutine handles are left out, being
// runtime state.
void SelectManager::Reflect(engine::TypeInfo<SelectManager>& t) {
    using T = SelectManager;
    t.Field("_currentStage", &T::_currentStage)
        .Field("_unlockedStage", &T::_unlockedStage)
        .Field("_playPopupPanel", &T::_playPopupPanel)
        .Field("_popupContent", &T::_popupContent)
        .Field("_listContentPlayPopup", &T::_listContentPlayPopup)
        .Field("_buttonsPreviousPage", &T::_buttonsPreviousPage)
        .Field("_buttonsNextPage", &T::_buttonsNextPage)
        .Field("CanTouch", &T::CanTouch)
        .Field("_btnContinue", &T::_btnContinue)
        .Field("_lblCommingSoon", &T::_lblCommingSoon)
        .Field("_listMockFish", &T::_listMockFish)
        .Field("_lblTimeRemain", &T::_lblTimeRemain)
        .Field("_lblTimeAdd", &T::_lblTimeAdd)
        .Field("_btnResetData", &T::_btnResetData)
        .Field("_panelResetData", &T::_panelResetData)
        .Property("CurrentStage", &T::CurrentStage)
        .Property("UnlockedStage", &T::UnlockedStage)
        .Property("IsPopupOpen", &T::IsPopupOpen)
        .Property("IsAutoOpenPending", &T::IsAutoOpenPending)
        .Method("SelectButtonTouched", &T::SelectButtonTouched)
        .Method("ShowPlayContent", &T::ShowPlayContent)
        .Method("ShowPlayContentWithOutAnim", &T::ShowPlayContentWithOutAnim)
        .Method("ContinueTouched", &T::ContinueTouched)
        .Method("ClosePlayPopup", &T::ClosePlayPopup)
        .Method("PreviousStageTouched", &T::PreviousStageTouched)
        .Method("NextStageTouched", &T::NextStageTouched)
        .Method("ContinueSelecTouched", &T::ContinueSelecTouched)
        .Method("BackToMenuTouched", &T::BackToMenuTouched)
        .Method("ResetDataTouched", &T::ResetDataTouched)
        .Method("AcceptResetTouched", &T::AcceptResetTouched)
        .Method("DecineResetTouched", &T::DecineResetTouched)
        .Method("ShopTouched", &T::ShopTouched)
        .Optional("_playPopupPanel")
        .Optional("_popupContent")
        .Optional("_buttonsPreviousPage")
        .Optional("_buttonsNextPage")
        .Optional("_btnContinue")
        .Optional("_lblCommingSoon")
        .Optional("_lblTimeRemain")
        .Optional("_lblTimeAdd")
        .Optional("_btnResetData")
        .Optional("_panelResetData");
}

FINBITE_REGISTER_COMPONENT(SelectManager)

}  // namespace game

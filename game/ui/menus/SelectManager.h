#pragma once
// SelectManager: the stage select. One button per stage (BtnSelectLevel) marks the cleared stages and
// blinks the next one to play; a tap opens the play popup on that stage's preview, from where the player
// plays it, steps to the previous or next playable stage, or closes the popup. Shortly after the scene
// opens, the popup opens by itself on the highest playable stage, unless the player opened it first.
//
// The scene serves both modes (the facade's game mode); each has its own unlocked stage. With every stage
// cleared (unlocked 41), the continue button gives way to a coming-soon label and a reset that takes the
// current mode, and only it, back to stage 1. In time attack the carried clock and the time the shown
// stage adds are on screen.
//
// CanTouch guards the popup's play button and the continue button: false from the start until a popup
// has faded in (or was closed, or the reset panel opened). The play button needs the network.

#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"

namespace game {

class SelectManager : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<SelectManager>& t);

    static constexpr float AutoOpenSeconds = 1.25f;
    static constexpr float PopupFadeSeconds = 0.25f;
    static constexpr float PlayFadeSeconds = 0.25f;
    static constexpr float MenuFadeSeconds = 0.1f;
    // Mock fish i lights up once the unlocked stage passes threshold i.
    static constexpr std::array<int, 4> MockFishThresholds{8, 16, 24, 32};
    // The clock labels' texts in the localisation table, minutes and seconds in their placeholders:
    // "Total Time Clock: {0:00}:{1:00}" and "New Time Added: {0:00}:{1:00}" in English.
    static constexpr const char* TimeRemainKey = "TotalTimeClock";
    static constexpr const char* TimeAddKey = "NewTimeAdded";

    // ---- fields, in declaration order ----
    int _currentStage = 1;
    int _unlockedStage = 1;
    engine::Ref<engine::UIPanel> _playPopupPanel;
    engine::Ref<engine::GameObject> _popupContent;
    std::vector<engine::Ref<engine::GameObject>> _listContentPlayPopup;
    engine::Coroutine _showPlayContentCoroutine;
    engine::Ref<engine::GameObject> _buttonsPreviousPage;
    engine::Ref<engine::GameObject> _buttonsNextPage;
    bool CanTouch = false;
    engine::Ref<engine::GameObject> _btnContinue;
    engine::Ref<engine::UILabel> _lblCommingSoon;
    std::vector<engine::Ref<engine::UISprite>> _listMockFish;
    engine::Ref<engine::UILabel> _lblTimeRemain;
    engine::Ref<engine::UILabel> _lblTimeAdd;
    engine::Ref<engine::GameObject> _btnResetData;
    engine::Ref<engine::GameObject> _panelResetData;

    int CurrentStage() const { return _currentStage; }
    int UnlockedStage() const { return _unlockedStage; }
    bool IsPopupOpen() const;
    bool IsAutoOpenPending() const { return _showPlayContentCoroutine.IsRunning(); }

    void SelectButtonTouched(int levelIndex);
    void ShowPlayContent(int levelIndex);
    void ShowPlayContentWithOutAnim(int levelIndex);
    void ContinueTouched();
    void ClosePlayPopup();
    void PreviousStageTouched();
    void NextStageTouched();
    void ContinueSelecTouched();
    void BackToMenuTouched();
    void ResetDataTouched();
    void AcceptResetTouched();
    void DecineResetTouched();
    void ShopTouched();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine AutoOpen();
    engine::Routine HideAfterClose();
    // Stores the stage and plays the popup's sound; false for a stage beyond the last.
    bool Choose(int levelIndex);
    void ShowPreviewOnly(int levelIndex);
    void HidePageButtons();
    void ShowTimeAdded(int levelIndex);
    // A close still fading out is finished at once, so what opens next is not hidden by it.
    void FinishClosing();

    engine::Coroutine _closing;
};

}  // namespace game

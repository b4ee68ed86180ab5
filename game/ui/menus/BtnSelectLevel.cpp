/*
 * Dresses a stage button once, in Start, by comparing _levelIndex with the manager's
 * _unlockedStage, and hands clicks to the manager. _unlockedStage must therefore be set before
 * Start runs: a later change shows in IsLocked but does not restyle the button.
 */
#include "game/ui/menus/BtnSelectLevel.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIKeyNavigation.h"
#include "engine/ui/UIWidget.h"
#include "game/ui/menus/MenuServices.h"
#include "game/ui/menus/SelectManager.h"

namespace game {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object.IsAlive()) object->SetActive(shown);
}

}  // namespace

// Without a manager no stage counts as locked.
bool BtnSelectLevel::IsLocked() const {
    return _selectManager.IsAlive() && _levelIndex > _selectManager->_unlockedStage;
}

void BtnSelectLevel::Start() {
    // All marks are hidden first, so the branches below only switch on the one that applies. With
    // _unlockedStage at 5, stage 4 gets _spriteSelect, stage 5 blinks _spriteActive and stage 6
    // shows _spriteLock.
    SetShown(_spriteActive, false);
    SetShown(_spriteSelect, false);
    SetShown(_spriteLock, false);
    if (!_selectManager.IsAlive()) return;
    const int unlocked = _selectManager->_unlockedStage;

    if (_levelIndex == unlocked && _spriteActive.IsAlive()) {
        // The callbacks hold their own copy of the reference and test it on each run, so they
        // touch neither this component nor a mark that has been destroyed.
        engine::Ref<engine::GameObject> mark = _spriteActive;
        const auto show = [mark](bool shown) {
            return [mark, shown] {
                if (mark.IsAlive()) mark->SetActive(shown);
            };
        };
        // One round is 0.3 s shown and 0.3 s hidden, and -1 repeats it without end.
        _blink = engine::tween::Sequence()
                     .AppendCallback(show(true))
                     .AppendInterval(BlinkSeconds)
                     .AppendCallback(show(false))
                     .AppendInterval(BlinkSeconds)
                     .SetLoops(-1)
                     .SetTarget(this);
    }
    // The keys start on the stage to play next.
    if (auto* nav = GetComponent<engine::UIKeyNavigation>()) nav->startsSelected = _levelIndex == unlocked;
    if (_levelIndex < unlocked) SetShown(_spriteSelect, true);
    if (_levelIndex > unlocked) {
        // A locked stage loses both its button and its widget's raycast target; either component
        // may be absent.
        if (auto* button = GetComponent<engine::UIButton>()) button->SetIsEnabled(false);
        if (auto* area = GetComponent<engine::UIWidget>()) area->raycastTarget = false;
        SetShown(_spriteLock, true);
    }
}

void BtnSelectLevel::OnClick() {
    menus::PlayButtonSound();
    if (_selectManager.IsAlive()) _selectManager->SelectButtonTouched(_levelIndex);
}

void BtnSelectLevel::Reflect(engine::TypeInfo<BtnSelectLevel>& t) {
    using T = BtnSelectLevel;
    t.Field("_levelIndex", &T::_levelIndex)
        .Field("_spriteSelect", &T::_spriteSelect)
        .Field("_spriteActive", &T::_spriteActive)
        .Field("_selectManager", &T::_selectManager)
        .Field("_spriteLock", &T::_spriteLock)
        .Property("IsLocked", &T::IsLocked)
        .Method("OnClick", &T::OnClick)
        .Optional("_spriteSelect")
        .Optional("_spriteActive")
        .Optional("_spriteLock");
}

FINBITE_REGISTER_COMPONENT(BtnSelectLevel)

}  // namespace game

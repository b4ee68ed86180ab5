// The stage select as the game loads it: the buttons' marks, the popup opening by itself or on a tap,
// stepping inside it, the time-attack clock, the all-cleared state with its reset, and playing.

#include "game/ui/menus/SelectManager.h"

#include <string>
#include <vector>

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"
#include "game/ui/menus/BtnSelectLevel.h"
#include "tests/game/ui/menus/MenuSceneFixture.h"

using engine::GameObject;
using game::AudiosName;
using game::BtnSelectLevel;
using game::CommonDefine;
using game::GameMode;
using game::SelectManager;

namespace {

class SelectManagerTest : public finbite_test::MenuSceneFixture {
protected:
    // Each call loads the scene afresh, so a reference from an earlier call must not be used after
    // it. Load runs one frame, and the popup's delay is already counting when this returns.
    SelectManager& Select() {
        Load("SelectScene");
        auto* select = _rt->world.FindObjectOfType<SelectManager>();
        EXPECT_NE(select, nullptr);
        return *select;
    }
    BtnSelectLevel& Button(int stage) const { return *At("Grid/Stage_" + std::to_string(stage)).GetComponent<BtnSelectLevel>(); }
    bool Shown(int stage, const char* part) const {
        return At("Grid/Stage_" + std::to_string(stage) + "/" + part).activeSelf();
    }
    // Both halves are needed: the button has to be enabled and its sprite has to take part in hit
    // tests, or a tap would not start the stage.
    bool Playable(int stage) const {
        const GameObject& b = At("Grid/Stage_" + std::to_string(stage));
        return b.GetComponent<engine::UIButton>()->isEnabled() && b.GetComponent<engine::UISprite>()->raycastTarget;
    }
    // The previews on show in the popup, by stage.
    std::vector<int> PreviewsShown() const {
        // Walks through all the stages instead of stopping at the first hit, so a preview left on
        // beside the right one shows up as a second entry.
        std::vector<int> out;
        for (int s = 1; s <= CommonDefine::Max_Stage; ++s)
            if (At("PlayPopup/Body/Content/Preview_" + std::to_string(s)).activeSelf()) out.push_back(s);
        return out;
    }
    bool PopupShown() const { return At("PlayPopup").activeSelf(); }
    std::string Text(const std::string& path) const { return At(path).GetComponent<engine::UILabel>()->text; }
    // Looks at the mark after each frame and needs to see it both on and off, so a mark that is
    // steadily lit or steadily dark fails. The call also moves the game on by the given time,
    // which callers must count in their own timing.
    bool BlinksOver(int stage, float seconds) {
        bool on = false, off = false;
        for (int f = 0; f < static_cast<int>(seconds * 60.f); ++f) {
            Frames(1);
            (Shown(stage, "Active") ? on : off) = true;
        }
        return on && off;
    }
};

TEST_F(SelectManagerTest, AFreshProfileShowsStageOneToPlayAndOpensItsPopupByItself) {
    SelectManager& select = Select();
    EXPECT_EQ(select.UnlockedStage(), 1);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(select.CanTouch);
    EXPECT_TRUE(Playable(1));
    EXPECT_FALSE(Shown(1, "Cleared"));
    for (int s = 2; s <= 40; ++s) {
        EXPECT_FALSE(Playable(s)) << s;
        EXPECT_TRUE(Shown(s, "Lock")) << s;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(At("BottomLeft/MockFish/Fish_" + std::to_string(i)).GetComponent<engine::UISprite>()->color,
                  engine::Color::White())
            << "mock fish " << i << " stays dark";

    // One frame from Load and 60 from here make about 1.02 s, still short of 1.25 s. The 18 frames
    // that follow bring it to 79, about 1.32 s, and the popup is open.
    EXPECT_TRUE(BlinksOver(1, 1.f));
    EXPECT_FALSE(PopupShown()) << "not before 1.25 s";
    Seconds(0.3f);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PreviewsShown(), std::vector<int>{1});
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 1);
    // Load clears the trace after its first frame, so sounds from the scene's start are not in
    // this list and the popup's own sound stands alone.
    EXPECT_EQ(Sounds(), std::vector<std::string>{std::string(AudiosName::SE_PLAYPOPUP)});
    Seconds(0.3f);
    EXPECT_TRUE(select.CanTouch) << "once the popup has faded in";
    EXPECT_FLOAT_EQ(At("PlayPopup").GetComponent<engine::UIPanel>()->alpha, 1.f);
}

TEST_F(SelectManagerTest, ClearedStagesCarryTheirMarkAndTheMockFishFollowProgress) {
    // The stored number is the stage open to play, not the count of cleared ones: 17 means 1 to 16
    // are cleared, 17 blinks and 18 is locked.
    CommonDefine::SetUnlockedStage(17);
    Select();
    for (int s = 1; s <= 16; ++s) EXPECT_TRUE(Shown(s, "Cleared")) << s;
    EXPECT_FALSE(Shown(17, "Cleared"));
    EXPECT_TRUE(BlinksOver(17, 1.f));
    EXPECT_TRUE(Playable(16));
    EXPECT_TRUE(Playable(17));
    EXPECT_FALSE(Playable(18));
    const auto lit = [&](int i) {
        return At("BottomLeft/MockFish/Fish_" + std::to_string(i)).GetComponent<engine::UISprite>()->color ==
               engine::Color::White();
    };
    EXPECT_TRUE(lit(0));
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(2));
    EXPECT_FALSE(lit(3));
}

TEST_F(SelectManagerTest, ATapBeforeTheAutomaticOpeningCancelsIt) {
    CommonDefine::SetUnlockedStage(10);
    SelectManager& select = Select();
    // The tap comes after about 0.4 s and the close at about 0.7 s, both ahead of 1.25 s. The two
    // seconds at the end pass that moment, so an opening that was still pending would show the
    // popup again and move the current stage from 3 to 10.
    Seconds(0.4f);
    Button(3).OnClick();
    EXPECT_FALSE(select.IsAutoOpenPending());
    EXPECT_EQ(PreviewsShown(), std::vector<int>{3});
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 3);
    EXPECT_EQ(select.CurrentStage(), 3);
    Seconds(0.3f);
    select.ClosePlayPopup();  // closed again before the opening would have come
    Seconds(2.f);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 3);
}

TEST_F(SelectManagerTest, SteppingKeepsBetweenStageOneAndTheUnlockedStage) {
    CommonDefine::SetUnlockedStage(4);
    SelectManager& select = Select();
    Seconds(2.f);
    ASSERT_EQ(PreviewsShown(), std::vector<int>{4});
    struct Step {
        void (SelectManager::*touch)();
        int then;
    };
    // The first step pushes against the upper end, where 4 stays 4, and the fifth against the
    // lower end, where 1 stays 1. The last one shows that stepping up still works after that. No
    // frame runs between the steps, so stage and preview must change within the call.
    const Step steps[] = {{&SelectManager::NextStageTouched, 4},     {&SelectManager::PreviousStageTouched, 3},
                          {&SelectManager::PreviousStageTouched, 2}, {&SelectManager::PreviousStageTouched, 1},
                          {&SelectManager::PreviousStageTouched, 1}, {&SelectManager::NextStageTouched, 2}};
    for (const Step& s : steps) {
        (select.*s.touch)();
        EXPECT_EQ(CommonDefine::GetCurrentStage(), s.then);
        EXPECT_EQ(PreviewsShown(), std::vector<int>{s.then});
    }
}

TEST_F(SelectManagerTest, ClosingThePopupHidesItAndItsPreview) {
    SelectManager& select = Select();
    Seconds(2.f);
    select.ClosePlayPopup();
    // Touch comes back as soon as the closing starts, while the popup itself stays active until
    // its fade is over, at most 0.35 s later.
    EXPECT_TRUE(select.CanTouch);
    Seconds(0.1f);
    EXPECT_TRUE(PopupShown()) << "fading out";
    Seconds(0.25f);
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(PreviewsShown().empty());

    // Reopened at once while it fades: the new one stays.
    select.ShowPlayContent(1);
    Seconds(0.1f);
    select.ClosePlayPopup();
    // Two frames into the fade-out the popup is opened again. The hiding that the earlier close
    // would do at its end must not reach the reopened popup, and the second that follows is long
    // enough to show it if it did.
    Frames(2);
    select.ShowPlayContent(1);
    Seconds(1.f);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PreviewsShown(), std::vector<int>{1});
}

TEST_F(SelectManagerTest, WithEveryStageClearedTheResetTakesOnlyTheCurrentModeBack) {
    struct Case {
        GameMode mode;
        int normalAfter, attackAfter;
    };
    for (const Case c : {Case{GameMode::Normal, 1, 41}, Case{GameMode::TimeAttack, 41, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Both modes' progress is filled again for each case, because the case before has set one
        // of them back to 1. Coins and food bank get values other than zero, so a reset that
        // touched them would be seen.
        CommonDefine::SetUnlockedStage(41);
        CommonDefine::SetUnlockStageAttackMode(41);
        CommonDefine::SetCurrentStage(41);
        CommonDefine::SetCoin(70);
        CommonDefine::SetFoodBank(900);
        facade->mode = c.mode;
        transition->fades.clear();
        SelectManager& select = Select();
        EXPECT_FALSE(At("BottomRight/BtnContinue").activeSelf());
        EXPECT_TRUE(At("ComingSoon").activeSelf());
        EXPECT_TRUE(At("BottomRight/BtnReset").activeSelf());
        for (int s = 1; s <= 40; ++s) EXPECT_TRUE(Shown(s, "Cleared")) << s;
        Seconds(2.f);
        EXPECT_FALSE(PopupShown()) << "there is no stage 41 to open";

        select.ResetDataTouched();
        EXPECT_TRUE(At("ResetPanel").activeSelf());
        // Accepting twice stands for a double tap: it must still lead to a single fade that loads
        // the stage select again.
        select.AcceptResetTouched();
        select.AcceptResetTouched();
        EXPECT_EQ(CommonDefine::GetUnlockedStage(), c.normalAfter);
        EXPECT_EQ(CommonDefine::GetUnlockStageAttackMode(), c.attackAfter);
        EXPECT_EQ(CommonDefine::Coin(), 70);
        EXPECT_EQ(CommonDefine::GetFoodBank(), 900);
        ASSERT_EQ(transition->fades.size(), 1u);
        EXPECT_EQ(transition->fades[0].first, "SelectScene");
        EXPECT_FLOAT_EQ(transition->fades[0].second, 0.1f);
    }
}

TEST_F(SelectManagerTest, DecliningTheResetKeepsEverything) {
    CommonDefine::SetUnlockedStage(41);
    SelectManager& select = Select();
    select.ResetDataTouched();
    // No frame runs before the checks, so the panel has to be hidden within the call itself.
    select.DecineResetTouched();
    EXPECT_FALSE(At("ResetPanel").activeSelf());
    EXPECT_EQ(CommonDefine::GetUnlockedStage(), 41);
}

TEST_F(SelectManagerTest, TimeAttackShowsTheCarriedClockAndWhatEachStageAdds) {
    facade->mode = GameMode::TimeAttack;
    CommonDefine::SetUnlockStageAttackMode(6);
    // 125 s is shown as two minutes and five seconds, 02:05. Normal progress is left at its start,
    // so the 6 read below can come only from the time-attack store.
    engine::Prefs::SetFloat("Time_Attack_Mode_Remain", 125.f);
    SelectManager& select = Select();
    EXPECT_EQ(select.UnlockedStage(), 6);
    EXPECT_TRUE(At("TimeRemain").activeSelf());
    EXPECT_EQ(Text("TimeRemain"), "Total Time Clock: 02:05");
    Seconds(2.f);
    ASSERT_EQ(PreviewsShown(), std::vector<int>{6});
    EXPECT_TRUE(At("PlayPopup/Body/TimeAdd").activeSelf());
    EXPECT_EQ(Text("PlayPopup/Body/TimeAdd"), "New Time Added: 01:00");
    // Stage 6 adds 60 s, shown as 01:00, and stage 5 adds 75 s, shown as 01:15.
    select.PreviousStageTouched();
    EXPECT_EQ(Text("PlayPopup/Body/TimeAdd"), "New Time Added: 01:15") << "the label follows the stage on show";
}

TEST_F(SelectManagerTest, NormalPlayHidesTheClock) {
    // A remaining time is stored on purpose: the clock must be hidden because of the mode, not
    // because there is nothing to show.
    engine::Prefs::SetFloat("Time_Attack_Mode_Remain", 125.f);
    Select();
    EXPECT_FALSE(At("TimeRemain").activeSelf());
    EXPECT_FALSE(At("PlayPopup/Body/TimeAdd").activeSelf());
}

TEST_F(SelectManagerTest, PlayNeedsTheNetworkAndGoesToTheModesStageScene) {
    struct Case {
        GameMode mode;
        const char* scene;
    };
    for (const Case c : {Case{GameMode::Normal, "GameScene"}, Case{GameMode::TimeAttack, "GameScene_Attack"}}) {
        SCOPED_TRACE(c.scene);
        facade->mode = c.mode;
        transition->fades.clear();
        SelectManager& select = Select();
        // Right after the load the popup has not opened and touch is still off, so this tap must
        // do nothing.
        select.ContinueTouched();
        EXPECT_TRUE(transition->fades.empty()) << "not before the popup has faded in";
        Seconds(2.f);

        engine::NetworkReachability::SetOverride(false);
        // Clearing the trace leaves just the messages of the next tap to be counted.
        engine::Trace::Clear();
        select.ContinueTouched();
        EXPECT_EQ(engine::Trace::Take(engine::Trace::kMessages).size(), 1u);
        EXPECT_TRUE(transition->fades.empty());
        EXPECT_TRUE(PopupShown()) << "the popup stays open and usable";

        engine::NetworkReachability::SetOverride(true);
        // The same popup is used again after the refused tap, which shows that the refusal has not
        // locked the play button.
        select.ContinueTouched();
        ASSERT_EQ(transition->fades.size(), 1u);
        EXPECT_EQ(transition->fades[0].first, c.scene);
        EXPECT_FLOAT_EQ(transition->fades[0].second, 0.25f);
    }
}

TEST_F(SelectManagerTest, TheTitleMusicGoesOnFromTheTitleAndStartsOtherwise) {
    // The reference is used across both loads below, so the sound manager has to outlive the
    // scenes. The music is set before each load because the stage select decides at its start
    // whether to change it.
    game::SoundManager& sound = *game::Singleton<game::SoundManager>::Instance();
    Frames(1);
    sound.PlayMusic(AudiosName::BGM_TITLE);
    engine::Trace::Clear();
    Select();
    EXPECT_TRUE(Sounds().empty());

    sound.PlayMusic(AudiosName::BGM_GAME_2);
    Select();
    EXPECT_EQ(sound.PlayingMusicName(), AudiosName::BGM_TITLE);
}

TEST_F(SelectManagerTest, BackGoesToTheTitle) {
    SelectManager& select = Select();
    // Called one frame after the load, while CanTouch is still false: going back does not wait for
    // the popup.
    select.BackToMenuTouched();
    ASSERT_EQ(transition->fades.size(), 1u);
    EXPECT_EQ(transition->fades[0].first, "Title");
    EXPECT_FLOAT_EQ(transition->fades[0].second, 0.1f);
}

}  // namespace

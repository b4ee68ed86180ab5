#include "game/ui/menus/TutorialManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/UIButton.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/game/state/SavedStoreFixture.h"

using engine::GameObject;
using game::CommonDefine;
using game::ControlType;
using game::TutorialManager;

namespace {

class TutorialManagerTest : public finbite_test::SavedStoreFixture {
protected:
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        game::SingletonRegistry::ResetAll();
        SavedStoreFixture::TearDown();
    }

    // A panel with the two control buttons side by side and the check mark, started.
    TutorialManager& MakePanel() {
        GameObject* panel = GameObject::Create("Tutorial");
        GameObject* joystick = GameObject::Create("Joystick", &panel->transform());
        joystick->transform().SetLocalPosition({-120.f, -40.f, 0.f});
        GameObject* swipe = GameObject::Create("Swipe", &panel->transform());
        swipe->transform().SetLocalPosition({120.f, -40.f, 0.f});
        _check = GameObject::Create("Check", &panel->transform());
        auto* tutorial = panel->AddComponent<TutorialManager>();
        tutorial->_listToogle = {joystick->AddComponent<engine::UIButton>(), swipe->AddComponent<engine::UIButton>()};
        tutorial->_imgCheck = _check;
        _rt.StepFrames(1);
        return *tutorial;
    }

    engine::Runtime _rt;
    GameObject* _check = nullptr;
};

TEST_F(TutorialManagerTest, OpensWithTheCheckOnTheSavedTypeAndMovesItWithTheChoice) {
    // Nothing saved: the default control is the swipe.
    TutorialManager& tutorial = MakePanel();
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, 120.f);

    ControlType heard = ControlType::Swipe;
    CommonDefine::UpdateControl.Add([&](ControlType t) { heard = t; });
    tutorial.UseJoystick();
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_EQ(heard, ControlType::JoySticks);
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, -120.f);

    tutorial.UseSwipe();
    EXPECT_EQ(CommonDefine::Control(), ControlType::Swipe);
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, 120.f);
}

TEST_F(TutorialManagerTest, OnlyARealControlTypeIsStored) {
    TutorialManager& tutorial = MakePanel();
    tutorial.ToggleJoystickSpeed(0);
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, -120.f);
    tutorial.ToggleJoystickSpeed(5);
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, -120.f);
}

TEST_F(TutorialManagerTest, AStoredTypeNoButtonShowsLeavesTheCheckWhereItIs) {
    engine::Prefs::SetInt(CommonDefine::Key_Current_Control_Type, 7);
    MakePanel();
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, 0.f);
}

TEST_F(TutorialManagerTest, ClosingLetsTheGameRunAndHidesThePanel) {
    TutorialManager& tutorial = MakePanel();
    engine::Time::SetTimeScale(0.f);
    tutorial.CloseTutorial();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(tutorial.gameObject().activeSelf());
}

}  // namespace

/*
 * Checks the tutorial panel's control choice from the manager call to what the player sees. A test
 * builds a small panel, calls the manager directly, then reads the type held by CommonDefine and
 * the x of the check mark. Singletons and the time scale live outside the panel, so the fixture
 * resets them around each case. Sounds and log lines gather in engine buffers, which a test
 * empties before the call it wants to measure.
 */
#include "game/ui/menus/TutorialManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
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
    // The runtime of the case before went after its TearDown and took its kept services with it, which
    // leaves their accessors shut down: each case starts from a fresh app.
    void SetUp() override {
        SavedStoreFixture::SetUp();
        game::SingletonRegistry::ResetAll();
    }
    void TearDown() override {
        // Puts the scale back even if a case set it to 0 and the close under test did not restore
        // it.
        engine::Time::SetTimeScale(1.f);
        game::SingletonRegistry::ResetAll();
        SavedStoreFixture::TearDown();
    }

    // A panel with the two control buttons side by side and the check mark, started.
    TutorialManager& MakePanel() {
        GameObject* panel = GameObject::Create("Tutorial");
        GameObject* joystick = GameObject::Create("Joystick", &panel->transform());
        // The x values tell the outcomes apart: -120 is the joystick, 120 the swipe, and 0 means
        // the check was never moved.
        joystick->transform().SetLocalPosition({-120.f, -40.f, 0.f});
        GameObject* swipe = GameObject::Create("Swipe", &panel->transform());
        swipe->transform().SetLocalPosition({120.f, -40.f, 0.f});
        _check = GameObject::Create("Check", &panel->transform());
        auto* tutorial = panel->AddComponent<TutorialManager>();
        tutorial->_listToogle = {joystick->AddComponent<engine::UIButton>(), swipe->AddComponent<engine::UIButton>()};
        tutorial->_imgCheck = _check;
        // The list and the check must be filled before this frame, because the opening position is
        // set during it.
        _rt.StepFrames(1);
        return *tutorial;
    }

    // Button sounds asked for since the trace was last cleared (the trace is kept, not taken).
    static std::size_t ButtonSounds() {
        std::size_t n = 0;
        // The comparison adds 0 or 1 per record.
        for (const nlohmann::json& r : engine::Trace::Peek(engine::Trace::kSounds)) n += r.at("name") == "SE_Button";
        return n;
    }

    engine::Runtime _rt;
    GameObject* _check = nullptr;
};

TEST_F(TutorialManagerTest, OpensWithTheCheckOnTheSavedTypeAndMovesItWithTheChoice) {
    // Nothing saved: the default control is the swipe.
    TutorialManager& tutorial = MakePanel();
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, 120.f);

    // Starts as the opposite of the expected value, so the test passes only if the listener really
    // ran.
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

TEST_F(TutorialManagerTest, TheSpeedButtonSoundsFirstAndStoresOnlyARealControlType) {
    TutorialManager& tutorial = MakePanel();
    engine::Trace::Clear();
    std::size_t soundsBeforeTheStore = 0;
    // Samples the count at the moment the change is announced: 1 means the sound came first, 0
    // that it came later or not at all.
    CommonDefine::UpdateControl.Add([&](ControlType) { soundsBeforeTheStore = ButtonSounds(); });
    tutorial.ToggleJoystickSpeed(0);
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_EQ(soundsBeforeTheStore, 1u);
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, -120.f);

    // Drops earlier lines, so the single warning counted below belongs to the refused value 5.
    engine::Debug::TakeLines();
    tutorial.ToggleJoystickSpeed(5);
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, -120.f);
    EXPECT_EQ(ButtonSounds(), 2u) << "the tap is heard even when its value is refused";
    std::vector<std::string> warnings;
    for (const engine::Debug::Line& line : engine::Debug::TakeLines())
        if (line.level != engine::Debug::Level::Info) warnings.push_back(line.text);
    // An assertion rather than an expectation, since the next line indexes the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("5"), std::string::npos) << warnings[0];
}

TEST_F(TutorialManagerTest, AStoredTypeNoButtonShowsLeavesTheCheckWhereItIs) {
    // Must be stored before the panel starts, when the saved type is read; 7 matches neither
    // button.
    engine::Prefs::SetInt(CommonDefine::Key_Current_Control_Type, 7);
    MakePanel();
    EXPECT_FLOAT_EQ(_check->transform().localPosition().x, 0.f);
}

TEST_F(TutorialManagerTest, ClosingLetsTheGameRunAndHidesThePanel) {
    TutorialManager& tutorial = MakePanel();
    // Set after the panel's first frame, so only the close can bring the scale back to 1.
    engine::Time::SetTimeScale(0.f);
    tutorial.CloseTutorial();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(tutorial.gameObject().activeSelf());
}

}  // namespace

/*
 * Plays a thumb on an on-screen joystick by sending pointer events and stepping frames, then
 * checks where the knob goes, which direction comes out and where the dash button ends up. The
 * fixture builds a base picture with a knob below it and a separate dash button, and wires both
 * into the component. Drag tests press on the base's centre, move the finger, lift it and read the
 * knob's local position and MoveInput() between steps. Other tests call the component's methods
 * directly or go through its registered names. The time scale is global, so the fixture puts it
 * back to 1 before and after each test.
 */
#include "game/player/UIJoyStick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Reflection.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/UISprite.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "tests/engine/store/TempFolder.h"
#include "tests/engine/ui/UIFixture.h"

using game::UIJoyStick;

namespace {

class UIJoyStickTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        engine::Time::SetTimeScale(1.f);
        base = Widget<engine::UISprite>("JoyStick", nullptr, BaseX, BaseY, 400.f, 400.f);
        base->color = engine::Color{0.2f, 0.4f, 0.6f, 1.f};
        knob = Node("Knob", &base->gameObject());
        knob->AddComponent<engine::UISprite>()->SetDimensions(80.f, 80.f);
        dash = Widget<engine::UISprite>("Dash", nullptr, 500.f, -250.f, 120.f, 120.f, 1);
        joy = base->gameObject().AddComponent<UIJoyStick>();
        joy->target = &knob->transform();
        joy->ButtonDash = dash;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        UITest::TearDown();
    }

    // Presses on the base's centre and drags by (dx, dy) interface units.
    void PressAndDrag(float dx, float dy) {
        // The drag is added to the converted point without scaling, so it relies on one pointer
        // unit being one interface unit. The frame between press and move lets the joystick take
        // the press before the finger travels.
        const glm::vec2 at = Px(BaseX, BaseY);
        input.PointerDown(at.x, at.y);
        Frames();
        finger = {at.x + dx, at.y + dy};
        input.PointerMove(finger.x, finger.y);
        Frames();
    }
    // Lifts the finger where it is (lifting elsewhere would drag there first).
    void Release() {
        input.PointerUp(finger.x, finger.y);
        Frames();
    }
    // How far the stick is pushed: 0 at rest, 1 with the knob on the circle.
    float OutputLength() const { return glm::length(joy->MoveInput()); }

    // Both the base's starting place and the point PressAndDrag aims at. A test that moves the
    // base must not use PressAndDrag afterwards without allowing for this.
    static constexpr float BaseX = -300.f;
    static constexpr float BaseY = -150.f;
    engine::UISprite* base = nullptr;
    engine::GameObject* knob = nullptr;
    engine::UISprite* dash = nullptr;
    // The zero-radius test destroys this component and stores its replacement here, because
    // PressAndDrag's results are read through this pointer.
    UIJoyStick* joy = nullptr;
    // Last pointer position, kept so that Release lifts at the same point.
    glm::vec2 finger{0.f};
};

TEST_F(UIJoyStickTest, DragFollowsTheFingerInsideTheCircleAndStopsOnIt) {
    struct Case {
        float dx, dy;
        glm::vec3 knob;
    };
    // The expected places assume a radius of 100. The drag {300, 400} is 500 long, so it shrinks
    // by 100 / 500 to {60, 80}, which gives an output of {0.6, 0.8} with length 1.
    const Case cases[] = {
        {30.f, -40.f, {30.f, -40.f, 0.f}},  // inside: the knob is under the finger
        {300.f, 400.f, {60.f, 80.f, 0.f}},  // far outside: on the circle, same direction
        {-900.f, 0.f, {-100.f, 0.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        PressAndDrag(c.dx, c.dy);
        const glm::vec3 p = knob->transform().localPosition();
        EXPECT_NEAR(p.x, c.knob.x, 1e-3f);
        EXPECT_NEAR(p.y, c.knob.y, 1e-3f);
        EXPECT_EQ(p.z, 0.f);
        // The output is the knob's offset divided by the radius: {30, -40} gives {0.3, -0.4}, so a
        // half push steers at half strength.
        EXPECT_NEAR(joy->MoveInput().x, c.knob.x / 100.f, 1e-5f);
        EXPECT_NEAR(joy->MoveInput().y, c.knob.y / 100.f, 1e-5f);
        EXPECT_EQ(joy->MoveInput().z, 0.f);
        EXPECT_LE(OutputLength(), 1.f + 1e-5f);
        Release();
        // A new press leaves the knob where it stands, so the return has to finish first or the
        // next case would not start from the centre.
        Frames(120);
    }
    // Beyond the circle the output is exactly a unit vector.
    PressAndDrag(300.f, 400.f);
    EXPECT_NEAR(OutputLength(), 1.f, 1e-5f);
    EXPECT_TRUE(joy->IsPressed());
}

TEST_F(UIJoyStickTest, ReleaseSpringsBackOverSeveralFramesThenRestsExactly) {
    PressAndDrag(0.f, 500.f);
    ASSERT_NEAR(OutputLength(), 1.f, 1e-5f);
    Release();
    EXPECT_FALSE(joy->IsPressed());
    EXPECT_TRUE(joy->IsReturning());

    // The output shrinks frame by frame: the player still steers during the return.
    float last = OutputLength();
    // Release has already stepped a frame, so the knob must have left the circle without having
    // jumped to the centre.
    EXPECT_GT(last, 0.f);
    EXPECT_LT(last, 1.f);
    for (int i = 0; i < 5; ++i) {
        Frames();
        const float now = OutputLength();
        EXPECT_LT(now, last);
        EXPECT_GT(now, 0.f);
        last = now;
    }
    Frames(90);
    EXPECT_FALSE(joy->IsReturning());
    // Compared exactly, not within a tolerance: a spring that only crept closer would leave a
    // small output and a player that never quite stops.
    EXPECT_EQ(knob->transform().localPosition(), glm::vec3(0.f));
    EXPECT_EQ(joy->MoveInput(), glm::vec3(0.f));
}

TEST_F(UIJoyStickTest, PausedGameHoldsTheKnobUnlessTheReturnRunsOnRealTime) {
    for (const bool realTime : {false, true}) {
        SCOPED_TRACE(realTime ? "real time" : "game time");
        joy->ignoreTimeScale = realTime;
        PressAndDrag(100.f, 0.f);
        // Time stops after the drag but before the finger lifts, so the whole return happens under
        // a time scale of 0. The spring on game time then makes no progress, while the one on real
        // time finishes within the 60 frames.
        engine::Time::SetTimeScale(0.f);
        Release();
        Frames(60);
        if (realTime) {
            EXPECT_EQ(knob->transform().localPosition(), glm::vec3(0.f));
            EXPECT_EQ(OutputLength(), 0.f);
        } else {
            EXPECT_NEAR(knob->transform().localPosition().x, 100.f, 1e-3f);
            EXPECT_NEAR(OutputLength(), 1.f, 1e-5f);
            // The held return is not lost: it carries on once time runs again.
            engine::Time::SetTimeScale(1.f);
            Frames(120);
            EXPECT_EQ(knob->transform().localPosition(), glm::vec3(0.f));
            EXPECT_EQ(OutputLength(), 0.f);
        }
        // The next round presses and drags under normal time, so the pause must not leak into it.
        engine::Time::SetTimeScale(1.f);
    }
}

TEST_F(UIJoyStickTest, NewPressDuringTheReturnStopsItWhereTheKnobIs) {
    PressAndDrag(100.f, 0.f);
    Release();
    Frames(3);
    const glm::vec3 midway = knob->transform().localPosition();
    // The knob must be strictly between circle and centre here, otherwise the press below would
    // not interrupt anything.
    ASSERT_GT(midway.x, 0.f);
    ASSERT_LT(midway.x, 100.f);

    const glm::vec2 at = Px(BaseX, BaseY);
    finger = at;
    input.PointerDown(at.x, at.y);
    // Ten frames are ample for a spring that was still running to shift the knob, so an unchanged
    // position shows that the press ended it.
    Frames(10);
    EXPECT_FALSE(joy->IsReturning());
    EXPECT_EQ(knob->transform().localPosition(), midway);
    // The finger went down at the base's centre, not on the knob. A drag of 20 down from there
    // must still work after the interrupted return.
    finger = {at.x, at.y - 20.f};
    input.PointerMove(finger.x, finger.y);
    Frames();
    EXPECT_NEAR(knob->transform().localPosition().y, -20.f, 1e-3f);
}

TEST_F(UIJoyStickTest, WithoutAKnobOrWhileDisabledTouchesChangeNothing) {
    joy->SetEnabled(false);
    PressAndDrag(50.f, 0.f);
    EXPECT_FALSE(joy->IsPressed());
    EXPECT_EQ(knob->transform().localPosition(), glm::vec3(0.f));
    Release();

    joy->SetEnabled(true);
    // The component is enabled again but has nothing to move, so the press itself has to be
    // refused: IsPressed stays false, not just the output at zero.
    joy->target = nullptr;
    PressAndDrag(50.f, 0.f);
    EXPECT_FALSE(joy->IsPressed());
    EXPECT_EQ(joy->MoveInput(), glm::vec3(0.f));
    Release();
    Frames(5);
}

TEST_F(UIJoyStickTest, AZeroRadiusGivesNoInputRatherThanAnEndlessOne) {
    // The radius comes from the scene before the joystick wakes: give a fresh one a zero radius.
    engine::GameObject& owner = base->gameObject();
    // With the owner inactive, the new component does not wake when it is added, which leaves time
    // to set its radius and references. Switching the owner on then wakes it with those values in
    // place.
    owner.SetActive(false);
    engine::World::Current().DestroyImmediate(joy);
    joy = owner.AddComponent<UIJoyStick>();
    joy->ClampRadius = 0.f;
    joy->target = &knob->transform();
    joy->ButtonDash = dash;
    owner.SetActive(true);
    PressAndDrag(30.f, -40.f);
    // Dividing the knob's offset by a radius of 0 would give infinity or NaN, and NaN compares
    // unequal even to itself, so this check catches both.
    EXPECT_EQ(joy->MoveInput(), glm::vec3(0.f));
}

TEST_F(UIJoyStickTest, DashButtonGoesToTheSideAwayFromTheThumb) {
    struct Case {
        float joystickX;
        float expectedDashX;
    };
    // A touch on the right half places the joystick at x > 0 and the button on the left, and the reverse.
    for (const Case c : {Case{250.f, -500.f}, Case{-250.f, 500.f}, Case{0.f, 500.f}}) {
        SCOPED_TRACE(c.joystickX);
        base->transform().SetLocalPosition({c.joystickX, 0.f, 0.f});
        joy->SetActive(true);
        EXPECT_TRUE(joy->IsActive());
        EXPECT_EQ(dash->transform().localPosition().x, c.expectedDashX);
        EXPECT_EQ(dash->transform().localPosition().y, -250.f);
    }
    // Switching off leaves the button where it is.
    base->transform().SetLocalPosition({-250.f, 0.f, 0.f});
    joy->SetActive(false);
    EXPECT_FALSE(joy->IsActive());
    EXPECT_EQ(dash->transform().localPosition().x, 500.f);

    // The argument tells where the joystick is, not the button: true means a joystick on the left
    // and so a button at +500.
    for (const bool onLeft : {true, false, true}) {
        joy->AssignPositionButtonDash(onLeft);
        EXPECT_EQ(dash->transform().localPosition().x, onLeft ? 500.f : -500.f);
    }
}

TEST_F(UIJoyStickTest, AlphasOfTheStatesKeepTheColours) {
    joy->SetActive(true);
    EXPECT_FLOAT_EQ(base->alpha(), 0.49019608f);
    joy->SetActive(false);
    EXPECT_FLOAT_EQ(base->alpha(), 0.29411766f);

    // SetActiveJoyStick uses its own pair of alphas, 0.5 and 0.3, apart from the pair SetActive
    // uses. Only alpha may change, so the other channels must still hold the colour from SetUp.
    joy->SetActiveJoyStick(true);
    EXPECT_FLOAT_EQ(base->color.a, 0.5f);
    joy->SetActiveJoyStick(false);
    EXPECT_FLOAT_EQ(base->color.a, 0.3f);
    EXPECT_FLOAT_EQ(base->color.r, 0.2f);
    EXPECT_FLOAT_EQ(base->color.g, 0.4f);
    EXPECT_FLOAT_EQ(base->color.b, 0.6f);

    // As the stage lays it out: a bare touch area with the base and knob pictures below it, which fade
    // with it.
    engine::UIWidget* area = Widget<engine::UIWidget>("Pad", nullptr, 0.f, 0.f, 1200.f, 400.f);
    engine::GameObject* picture = Node("Base", &area->gameObject());
    auto* baseSprite = picture->AddComponent<engine::UISprite>();
    // This joystick gets neither a knob nor a dash button, so the fade must work without them. The
    // picture's finalAlpha is read because the area's alpha reaches it through the parent.
    auto* pad = area->gameObject().AddComponent<UIJoyStick>();
    pad->SetActiveJoyStick(false);
    EXPECT_FLOAT_EQ(baseSprite->finalAlpha(), 0.3f);
    pad->SetActiveJoyStick(true);
    EXPECT_FLOAT_EQ(baseSprite->finalAlpha(), 0.5f);

    joy->SetActiveBtnDash(true);
    EXPECT_FLOAT_EQ(dash->alpha(), 0.39215687f);
    joy->SetActiveBtnDash(false);
    EXPECT_FLOAT_EQ(dash->alpha(), 0.078431375f);
}

TEST_F(UIJoyStickTest, DashButtonMakesTheStagePlayerDash) {
    // Without a stage the button does nothing.
    joy->DashButtonTouched();
    EXPECT_EQ(joy->MoveInput(), glm::vec3(0.f));

    finbite_test::TempFolder folder;
    game::SingletonRegistry::ResetAll();
    ASSERT_TRUE(engine::Prefs::Open(folder / "prefs.db"));
    auto* player = engine::GameObject::Create("Player")->AddComponent<game::PlayerController>();
    auto* stage = engine::GameObject::Create("Stage")->AddComponent<game::GameManager>();
    const engine::ClassInfo* info = engine::TypeRegistry::Find("GameManager").value();
    // The reference is set as scene data would set it, by object name and component type, so the
    // player has to exist before this call.
    ASSERT_TRUE(info->SetMember(*stage, "_playerController", "Player:PlayerController"));
    ASSERT_EQ(stage->Player(), player);

    EXPECT_FALSE(player->IsDashing);
    joy->DashButtonTouched();
    EXPECT_TRUE(player->IsDashing);

    engine::Destroy(&stage->gameObject());
    engine::Destroy(&player->gameObject());
    // The frame lets the destroyed objects go while the store is still open. The store is closed
    // before the local folder holding its file leaves scope.
    Frames();
    game::SingletonRegistry::ResetAll();
    engine::Prefs::Close();
}

TEST_F(UIJoyStickTest, CallPressActsAsThePressNotification) {
    joy->CallPress(true);
    EXPECT_TRUE(joy->IsPressed());
    // The knob is moved by hand, without any pointer event, so the return has to start from
    // wherever the knob is when the press ends.
    knob->transform().SetLocalPosition({40.f, 0.f, 0.f});
    joy->CallPress(false);
    EXPECT_FALSE(joy->IsPressed());
    EXPECT_TRUE(joy->IsReturning());
    Frames(120);
    EXPECT_EQ(knob->transform().localPosition(), glm::vec3(0.f));
}

TEST_F(UIJoyStickTest, ScrollMomentumDriftsTheKnobInsideAPanel) {
    // The scroll wheel only moves a knob that sits in a panel.
    auto* panel = base->gameObject().AddComponent<engine::UIPanel>();
    ASSERT_NE(panel, nullptr);
    joy->scrollWheelFactor = 10.f;
    // Movement follows this vector, so with y at 0 the knob may only drift sideways. A positive
    // scroll drives it towards negative x.
    joy->scale = {1.f, 0.f, 0.f};
    joy->OnScroll(1.f);
    Frames(30);
    EXPECT_LT(knob->transform().localPosition().x, 0.f);
    EXPECT_EQ(knob->transform().localPosition().y, 0.f);

    // A scroll the other way first drops what was pending.
    joy->OnScroll(1.f);
    // If the two scrolls were simply added they would cancel and the knob would stay put. Moving
    // right shows that the second one replaced the first.
    joy->OnScroll(-1.f);
    const float before = knob->transform().localPosition().x;
    Frames(30);
    EXPECT_GT(knob->transform().localPosition().x, before);
}

TEST_F(UIJoyStickTest, SceneDataNamesAreRegistered) {
    const engine::ClassInfo* info = engine::TypeRegistry::Find("UIJoyStick").value();
    // Scene data finds members by these exact strings, odd spellings included, so renaming one in
    // the registration breaks the scenes that use it.
    for (const char* name : {"joyStickPosX", "joyStickPosY", "posDivision", "target", "scale", "scrollWheelFactor",
                             "restrictWithinPanel", "ClampRadius", "IsActive", "ButtonDash", "targetPosition",
                             "strength", "ignoreTimeScale", "mThreshold", "mPressed", "mMomentum", "mScroll", "mPlane", "mBounds",
                             "mLastPos", "mPanel", "_springUpdateCotourtine"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(info->GetMember(*joy, name));
    }
    ASSERT_TRUE(info->SetMember(*joy, "ClampRadius", 50.f));
    EXPECT_EQ(joy->ClampRadius, 50.f);
    ASSERT_TRUE(info->Invoke(*joy, "AssignPositionButtonDash", nlohmann::json::array({false})));
    EXPECT_EQ(dash->transform().localPosition().x, -500.f);
}

}  // namespace

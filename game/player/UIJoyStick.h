#pragma once
// UIJoyStick: the on-screen joystick of the JoySticks control type. The base is a large touch area of
// the in-game interface; the player moves it under a landing finger, and dragging then moves the knob
// (`target`) inside a circle of `ClampRadius`. The knob's offset divided by the radius is the steering
// input (MoveInput). On release the knob springs back to its rest position. It also owns the look of the
// dash button, which sits on the side of the screen opposite the thumb.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Bounds.h"
#include "engine/routine/Routine.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {
class UIPanel;
class UIWidget;
}  // namespace engine

namespace game {

class UIJoyStick : public engine::Behaviour, public engine::UIEventHandler {
public:
    static void Reflect(engine::TypeInfo<UIJoyStick>& t);

    // Widget alphas of the joystick while placed under a finger / while waiting.
    static constexpr float ActiveAlpha = 0.49019608f;
    static constexpr float InactiveAlpha = 0.29411766f;
    // Alpha of the joystick sprite's colour (SetActiveJoyStick).
    static constexpr float JoyStickOnAlpha = 0.5f;
    static constexpr float JoyStickOffAlpha = 0.3f;
    // Alpha of the dash button when ready / while not.
    static constexpr float DashReadyAlpha = 0.39215687f;
    static constexpr float DashWaitAlpha = 0.078431375f;

    // The drag plane: a point on it and its unit normal.
    struct DragPlane {
        glm::vec3 normal{0.f, 0.f, -1.f};
        glm::vec3 point{0.f};
    };

    // The output: knob offset from its rest origin divided by ClampRadius.
    float joyStickPosX = 0.f;
    float joyStickPosY = 0.f;
    float posDivision = 1.f / 100.f;
    engine::Ref<engine::Transform> target;
    glm::vec3 scale{1.f, 1.f, 1.f};
    float scrollWheelFactor = 0.f;
    bool restrictWithinPanel = false;
    float ClampRadius = 100.f;
    engine::Ref<engine::UIWidget> ButtonDash;
    glm::vec3 targetPosition{0.f};
    float strength = 10.f;
    bool ignoreTimeScale = false;

    glm::vec3 MoveInput() const;  // (joyStickPosX, joyStickPosY, 0)
    bool IsActive() const { return _isActive; }

    void SetActive(bool value);
    void SetActiveJoyStick(bool value);
    void SetActiveBtnDash(bool value);
    void AssignPositionButtonDash(bool isTapOnLeft);
    void DashButtonTouched();
    void CallPress(bool value);
    void ReleaseJoystickTouch();

    // UI toolkit notifications.
    void OnPress(bool pressed) override;
    void OnDrag(glm::vec2 delta) override;
    void OnScroll(float delta) override;

    bool IsPressed() const { return mPressed; }
    bool IsReturning() const { return _springUpdateCotourtine.IsRunning(); }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    bool CanHandle() const;
    engine::UIPanel* FindPanel();
    void UpdateOutput();
    engine::Routine SpringPositionUpdate();

    DragPlane mPlane;
    glm::vec3 mLastPos{0.f};
    engine::Ref<engine::UIPanel> mPanel;
    bool mPressed = false;
    glm::vec3 mMomentum{0.f};
    float mScroll = 0.f;
    engine::Bounds mBounds;
    bool _isActive = false;
    engine::Coroutine _springUpdateCotourtine;
    float mThreshold = 0.f;
};

}  // namespace game

/*
 * Turns a finger's press and drag into a steering vector. OnPress fixes a drag plane through the
 * touched point, OnDrag moves the knob to where the finger's ray meets that plane and clamps it to
 * the circle, and UpdateOutput turns the knob's local offset into the output. Releasing starts the
 * SpringPositionUpdate coroutine, which eases knob and output back to rest; the next press stops
 * it. LateUpdate handles a separate scroll drift that runs only while nothing is pressed. These
 * paths all move the same knob, so each press first cancels the others.
 */
#include "game/player/UIJoyStick.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/SpringPosition.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIMath.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIWidget.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"

namespace game {

namespace {

// A ray this close to parallel with the drag plane never meets it.
constexpr float ParallelEpsilon = 8.f * std::numeric_limits<float>::denorm_min();

// Scroll momentum: share of the pending scroll turned into drift per frame, and the springs.
constexpr float ScrollToMomentum = -0.05f;
constexpr float ScrollSpringStrength = 20.f;
constexpr float MomentumStrength = 9.f;
constexpr float MomentumEpsilon = 0.0001f;

// A knob without the spring component is left as it is. An enabled spring would move the knob
// against the finger.
void DisableSpring(engine::Transform& knob) {
    if (auto* spring = knob.gameObject().GetComponent<engine::SpringPosition>()) spring->SetEnabled(false);
}

}  // namespace

// Computed once, so a later change of ClampRadius does not reach the output scale. A radius of 100
// gives 0.01, and a knob 50 units to the right then reads as 0.5.
void UIJoyStick::Awake() {
    // A zero radius would make the output infinite; such a joystick gives no input instead.
    posDivision = ClampRadius > 0.f ? 1.f / ClampRadius : 0.f;
}

glm::vec3 UIJoyStick::MoveInput() const { return {joyStickPosX, joyStickPosY, 0.f}; }

void UIJoyStick::SetActive(bool value) {
    _isActive = value;
    if (auto* widget = gameObject().GetComponent<engine::UIWidget>())
        widget->SetAlpha(value ? ActiveAlpha : InactiveAlpha);
    // The dash button is moved only when the joystick becomes active; switching it off changes
    // just the alpha.
    if (value && ButtonDash.IsAlive()) {
        engine::Transform& button = ButtonDash->transform();
        // Only the sign of x changes, so the button keeps its distance from the middle: with the
        // joystick at x = 300 a button at 250 goes to -250, and with the joystick at -300 or 0 it
        // goes to 250.
        glm::vec3 p = button.localPosition();
        // The button goes to the side away from the thumb.
        p.x = transform().localPosition().x > 0.f ? -std::abs(p.x) : std::abs(p.x);
        button.SetLocalPosition(p);
    }
}

void UIJoyStick::SetActiveJoyStick(bool value) {
    // The joystick's own widget: a sprite drawing it, or a bare touch area whose base and knob sprites
    // below it take its alpha.
    if (auto* widget = gameObject().GetComponent<engine::UIWidget>())
        widget->SetAlpha(value ? JoyStickOnAlpha : JoyStickOffAlpha);
}

// Changes the look only: DashButtonTouched does not consult this alpha.
void UIJoyStick::SetActiveBtnDash(bool value) {
    if (ButtonDash.IsAlive()) ButtonDash->SetAlpha(value ? DashReadyAlpha : DashWaitAlpha);
}

// The same mirroring as in SetActive, but the caller names the side: a tap on the left puts the
// button at positive x.
void UIJoyStick::AssignPositionButtonDash(bool isTapOnLeft) {
    if (!ButtonDash.IsAlive()) return;
    engine::Transform& button = ButtonDash->transform();
    glm::vec3 p = button.localPosition();
    p.x = isTapOnLeft ? std::abs(p.x) : -std::abs(p.x);
    button.SetLocalPosition(p);
}

void UIJoyStick::DashButtonTouched() {
    GameManager* manager = SceneSingleton<GameManager>::Instance();
    if (!manager) return;
    // The cast gives null when there is no player or it is of another type, and the touch then
    // does nothing.
    if (auto* player = dynamic_cast<PlayerController*>(manager->Player())) player->MakePlayerDash();
}

void UIJoyStick::CallPress(bool value) { OnPress(value); }

void UIJoyStick::ReleaseJoystickTouch() {
    // The joystick keeps no touch of its own to give up: the UI camera ends the press when the finger lifts.
}

// Gate for OnPress and OnDrag, which use the target without testing it again.
bool UIJoyStick::CanHandle() const { return isActiveAndEnabled() && target.IsAlive(); }

// The panel is looked up from the knob and cached. While none is found, or after the cached one
// has gone, the next call searches again.
engine::UIPanel* UIJoyStick::FindPanel() {
    if (!mPanel.IsAlive() && target.IsAlive()) mPanel = engine::UIPanel::Find(*target);
    return mPanel.IsAlive() ? mPanel.get() : nullptr;
}

// The caller must have made sure that the target is alive. After a drag the clamp keeps the
// output's length within 1.
void UIJoyStick::UpdateOutput() {
    const glm::vec3 local = target->localPosition();
    joyStickPosX = local.x * posDivision;
    joyStickPosY = local.y * posDivision;
}

void UIJoyStick::OnPress(bool pressed) {
    if (!CanHandle()) return;
    const bool restricted = restrictWithinPanel;
    mPressed = pressed;

    if (pressed) {
        if (restrictWithinPanel) {
            // Without a panel there is nothing to restrict to, so the flag is cleared, and no
            // later press sets it again.
            if (!FindPanel()) restrictWithinPanel = false;
            if (restrictWithinPanel) mBounds = engine::UIMath::CalculateRelativeBounds(mPanel->transform(), *target);
        }
        // Leftover scroll and drift are dropped, so that the knob moves only with the finger from
        // here on.
        mScroll = 0.f;
        mMomentum = glm::vec3(0.f);
        DisableSpring(*target);
        mLastPos = engine::UICamera::lastHit();
        // Interface objects only turn about z, which leaves the backward vector where it is: the plane
        // faces the camera whichever of the panel or the camera it is taken from.
        mPlane.normal = glm::normalize(glm::vec3(0.f, 0.f, -1.f));
        mPlane.point = mLastPos;
        // A return still running from the last release would keep pulling the knob to rest under
        // the new finger.
        if (_springUpdateCotourtine.IsRunning()) StopCoroutine(_springUpdateCotourtine);
        _springUpdateCotourtine = {};
        return;
    }

    // Only a release gets here. The knob is brought within the panel's clipping first, so the
    // return starts from the corrected place.
    if (restricted && mPanel.IsAlive() && mPanel->hasClipping())
        mPanel->ConstrainTargetToBounds(*target, mBounds, false);
    // Two releases in a row must not leave two coroutines moving the same knob.
    if (_springUpdateCotourtine.IsRunning()) StopCoroutine(_springUpdateCotourtine);
    _springUpdateCotourtine = StartCoroutine(SpringPositionUpdate());
}

// The delta is unused: the knob is placed from the absolute touch position, so no error builds up
// over a long drag.
void UIJoyStick::OnDrag(glm::vec2 /*delta*/) {
    if (!CanHandle()) return;
    engine::UITouch& touch = engine::UICamera::currentTouch();
    touch.clickNotification = engine::UIClickNotification::BasedOnDelta;
    engine::UICamera* camera = engine::UICamera::current();
    if (!camera) return;

    const engine::UIRay ray = camera->ScreenPointToRay(touch.position);
    const float facing = glm::dot(ray.direction, mPlane.normal);
    if (std::abs(facing) <= ParallelEpsilon) return;
    // Distance along the ray to the plane. With the origin at z = -10, direction (0, 0, 1), and
    // the plane at z = 0 with normal (0, 0, -1), this is -10 / -1 = 10. A negative result means
    // the plane lies behind the origin, and the drag is ignored.
    const float distance = glm::dot(mPlane.point - ray.origin, mPlane.normal) / facing;
    if (distance < 0.f) return;

    const glm::vec3 hit = ray.origin + ray.direction * distance;
    mLastPos = hit;
    // Set in world space and read back as local, which converts the hit into the parent's space,
    // where the circle is measured.
    target->SetPosition(hit);
    glm::vec3 local = target->localPosition();
    const float length = glm::length(local);
    // Shortens the offset but keeps its direction: (120, 160) has length 200, so a radius of 100
    // halves it to (60, 80) and the output becomes (0.6, 0.8).
    if (length > ClampRadius && length > 0.f) local *= ClampRadius / length;
    local.z = 0.f;
    target->SetLocalPosition(local);
    UpdateOutput();
}

void UIJoyStick::OnScroll(float delta) {
    if (!isActiveAndEnabled()) return;
    // Zero counts as positive on both sides.
    if ((mScroll >= 0.f) != (delta >= 0.f)) mScroll = 0.f;
    // With the default factor of 0 nothing accumulates, and the knob never drifts from scrolling.
    mScroll += scrollWheelFactor * delta;
}

void UIJoyStick::LateUpdate() {
    if (!target.IsAlive()) return;
    // Unscaled time keeps the drift and its damping going while the game's time scale is 0.
    const float dt = engine::Time::unscaledDeltaTime();

    if (mPressed) {
        // Repeated every frame of the press, in case the spring was enabled again after OnPress.
        DisableSpring(*target);
        mScroll = 0.f;
    } else {
        mMomentum += scale * (ScrollToMomentum * mScroll);
        mScroll = engine::UIMath::SpringLerp(mScroll, 0.f, ScrollSpringStrength, dt);
        if (glm::length(mMomentum) > MomentumEpsilon) {
            if (engine::UIPanel* panel = FindPanel()) {
                const glm::vec3 offset = engine::UIMath::SpringDampen(mMomentum, MomentumStrength, dt);
                target->SetPosition(target->position() + offset);
                if (restrictWithinPanel && panel->hasClipping())
                    mBounds = engine::UIMath::CalculateRelativeBounds(panel->transform(), *target);
                // SpringDampen has already damped the momentum for this frame, so the call at the
                // end must not do it a second time.
                return;
            }
        } else {
            mScroll = 0.f;
        }
    }
    // Called for its effect on mMomentum; the offset it returns is not applied.
    engine::UIMath::SpringDampen(mMomentum, MomentumStrength, dt);
}

engine::Routine UIJoyStick::SpringPositionUpdate() {
    // Tested again after each wait, because the knob may be destroyed between frames.
    while (target.IsAlive()) {
        const float dt = ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        // A thousandth of the distance at the first return: a knob 80 units away gives 0.08. The
        // value is kept, and later returns use it as long as it is not zero.
        if (mThreshold == 0.f) mThreshold = 0.001f * glm::distance(target->localPosition(), targetPosition);

        const glm::vec3 local =
            engine::UIMath::SpringLerp(target->localPosition(), targetPosition, strength, dt);
        target->SetLocalPosition(local);
        // The output follows the knob, so steering fades out over the return.
        UpdateOutput();

        if (glm::distance(local, targetPosition) <= mThreshold) {
            target->SetLocalPosition(targetPosition);
            // Set to exact zero and not through UpdateOutput, so a rest position away from the
            // local origin also gives no input.
            joyStickPosX = 0.f;
            joyStickPosY = 0.f;
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void UIJoyStick::Reflect(engine::TypeInfo<UIJoyStick>& t) {
    using J = UIJoyStick;
    // The two record types are registered ahead of the fields mBounds and mPlane, which hold them.
    engine::RegisterRecord<engine::Bounds>("Bounds", [](engine::RecordInfo<engine::Bounds>& r) {
        r.Field("center", &engine::Bounds::center).Field("size", &engine::Bounds::size);
    });
    engine::RegisterRecord<DragPlane>("UIJoyStickPlane", [](engine::RecordInfo<DragPlane>& r) {
        r.Field("normal", &DragPlane::normal).Field("point", &DragPlane::point);
    });
    t.Field("joyStickPosX", &J::joyStickPosX)
        .Field("joyStickPosY", &J::joyStickPosY)
        .Field("posDivision", &J::posDivision)
        .Field("target", &J::target)
        .Field("scale", &J::scale)
        .Field("scrollWheelFactor", &J::scrollWheelFactor)
        .Field("restrictWithinPanel", &J::restrictWithinPanel)
        .Field("ClampRadius", &J::ClampRadius)
        .Field("mPlane", &J::mPlane)
        .Field("mLastPos", &J::mLastPos)
        .Field("mPanel", &J::mPanel)
        .Field("mPressed", &J::mPressed)
        .Field("mMomentum", &J::mMomentum)
        .Field("mScroll", &J::mScroll)
        .Field("mBounds", &J::mBounds)
        .Property("IsActive", &J::IsActive, &J::SetActive)
        .Field("ButtonDash", &J::ButtonDash)
        .Property("_springUpdateCotourtine", [](const J& j) { return j._springUpdateCotourtine.IsRunning(); })
        .Field("targetPosition", &J::targetPosition)
        .Field("strength", &J::strength)
        .Field("ignoreTimeScale", &J::ignoreTimeScale)
        .Field("mThreshold", &J::mThreshold)
        .Optional("target")
        .Optional("ButtonDash")
        .Optional("mPanel");

    t.Method("MoveInput", &J::MoveInput)
        .Method("SetActive", &J::SetActive)
        .Method("SetActiveJoyStick", &J::SetActiveJoyStick)
        .Method("SetActiveBtnDash", &J::SetActiveBtnDash)
        .Method("AssignPositionButtonDash", &J::AssignPositionButtonDash)
        .Method("DashButtonTouched", &J::DashButtonTouched)
        .Method("CallPress", &J::CallPress)
        .Method("ReleaseJoystickTouch", &J::ReleaseJoystickTouch)
        .Method("OnPress", &J::OnPress)
        .Method("OnDrag", &J::OnDrag)
        .Method("OnScroll", &J::OnScroll)
        // Springs the knob back to its rest from wherever it stands now (what a release starts).
        .Method("SpringPositionUpdate", [](J& j) {
            // Stops a running return first, as a release does, so that only one moves the knob.
            if (j._springUpdateCotourtine.IsRunning()) j.StopCoroutine(j._springUpdateCotourtine);
            j._springUpdateCotourtine = j.StartCoroutine(j.SpringPositionUpdate());
        });
}

FINBITE_REGISTER_COMPONENT(UIJoyStick)

}  // namespace game

// PlayerController, movement and control: steering by swipe or joystick inside the play area, facing
// and tilt, the dash, the double tap, and the drop-in from above the water.

#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UICamera.h"
#include "game/player/CameraFollowPlayer.h"
#include "game/player/PlayerControllerParts.h"
#include "game/player/PlayerInhaleController.h"
#include "game/player/UIJoyStick.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStageHud.h"
#include "game/state/AudiosName.h"

namespace game {

using namespace playerparts;

namespace {

// Turns touches or stick input into a place for the fish. Swipe and joystick steering both end in
// a step scaled by frame time, MoveSpeed and _factorSpeed, which passes through Limited before it
// reaches the transform. Swiping works in two stages: the finger drags DesiredPlayerPosition, and
// the fish then chases that point. A dash hands the transform to a tween, and IsDashing holds both
// kinds of steering off until it ends. PlayerAppear drops the fish in and gives control back once
// it has landed.
constexpr float kReversalDistance = 0.039f;
// The swipe target moves six times as far as the finger, up to kSwipeStepCap a call: 0.2 world
// units of finger give 1.2, and anything from 0.5 up gives 3.
constexpr float kSwipeGain = 6.f;
constexpr float kSwipeStepCap = 3.f;
constexpr float kPullInCap = 6.f;
constexpr float kSwipeSpeedFactor = 0.339f;
constexpr float kMaxTilt = 13.f;
constexpr float kTiltKeep = 0.7f;
constexpr float kDashSeconds = 0.3f;
constexpr float kDashButtonRest = 0.5f;
constexpr float kDropHeight = 15.f;
constexpr float kDropSeconds = 1.5f;
constexpr float kLandingImmunity = 0.9f;

}  // namespace

void PlayerController::UpdateControl(game::ControlType type) {
    ControlType = type;
    SetJoystickObjectActive(type == game::ControlType::JoySticks);
}


void PlayerController::MakePlayerDash() {
    // IsDashing clears when the 0.3 s move ends, half a second before the button is lit again;
    // this gate looks at the move alone.
    if (IsDashing || _isDead) return;
    StartCoroutine(Dash());
}

// A swipe gives a unit vector, or zero when the fish is on its target. The joystick gives its raw
// input with z dropped, so there the length still says how far the stick is pushed.
glm::vec3 PlayerController::GetMoveInput() const {
    if (ControlType == game::ControlType::Swipe)
        return UnitOrZero(DesiredPlayerPosition - transform().position());
    const UIJoyStick* js = JoyStick.get();
    if (!js) return glm::vec3(0.f);
    const glm::vec3 in = js->MoveInput();
    return {in.x, in.y, 0.f};
}

// Toggles the facing by negating the x scale, so two calls cancel out; FlipTheFish sets a given
// side instead.
void PlayerController::ManualFlip() {
    PlayAnimation("Turn_%02d");
    glm::vec3 s = transform().localScale();
    s.x = -s.x;
    transform().SetLocalScale(s);
}

// Reads the sprite's own flag. Turning mirrors the transform's x scale and leaves this flag alone,
// so it does not tell which way a turned fish faces.
bool PlayerController::GetFlipX() const { return _spriteRenderer ? _spriteRenderer->flipX : false; }

glm::vec2 PlayerController::Limited(glm::vec2 point) const {
    // Half the scaled body size is taken off each side, so the whole body stays inside and not
    // just its centre: limits of -10 and 10 with a scaled width of 2 let x run from -9 to 9.
    const glm::vec2 margin = glm::vec2(SizeOffset.x, SizeOffset.y) * 0.5f * SizeOffsetFactor;
    const glm::vec2 lower = glm::vec2(LimitHorizontal.x, LimitVertical.x) + margin;
    const glm::vec2 upper = glm::vec2(LimitHorizontal.y, LimitVertical.y) - margin;
    // max first, then min: the upper bound wins when the two cross.
    const glm::vec2 inside{std::min(upper.x, std::max(lower.x, point.x)), std::min(upper.y, std::max(lower.y, point.y))};
    return OutFromUnderTheHud(inside, margin, lower, upper);
}

// The camera stops at the play area's edges, so the fish reaches the edges of the screen only where the
// view has stopped: there the interface's pieces stand over fixed parts of the sea, and the fish is kept
// out of them as it is kept inside the limits. The limits themselves stay what the stage's markers say,
// for the fish and the spawners as for the camera.
glm::vec2 PlayerController::OutFromUnderTheHud(glm::vec2 p, glm::vec2 m, glm::vec2 lower, glm::vec2 upper) const {
    // Float rounding can put an exit that lies right on a limit a hair beyond it; the slack keeps
    // such an exit usable.
    constexpr float kSlack = 1e-4f;
    // The rectangles are taken in turn, each starting from the point the one before left.
    for (const glm::vec4& r : HudInWorld()) {
        // A rectangle holds left, bottom, right and top in x, y, z and w. A body that merely
        // touches an edge counts as clear.
        if (p.x + m.x <= r.x || p.x - m.x >= r.z || p.y + m.y <= r.y || p.y - m.y >= r.w) continue;
        // Each exit shifts one axis until the body touches the edge: left, right, below, above.
        // With a piece over x 4 to 8 and y 3 to 6, margin 1 and the fish at (3.5, 4), the
        // distances are 0.5, 5.5, 2 and 3, so it slides left to x = 3.
        const glm::vec2 ways[] = {{r.x - m.x, p.y}, {r.z + m.x, p.y}, {p.x, r.y - m.y}, {p.x, r.w + m.y}};
        float best = std::numeric_limits<float>::infinity();
        // Stays as it was if all four exits lie outside the limits: keeping to the play area
        // outranks clearing the interface.
        glm::vec2 out = p;
        for (const glm::vec2& w : ways) {
            if (w.x < lower.x - kSlack || w.x > upper.x + kSlack || w.y < lower.y - kSlack || w.y > upper.y + kSlack)
                continue;
            const float d = glm::distance(w, p);
            if (d < best) {
                best = d;
                out = w;
            }
        }
        p = out;
    }
    return p;
}

// Cached for one frame, since Limited may run several times in it. The reference is to the member
// itself, which is cleared and refilled on the first call of a later frame, so callers should not
// hold on to it.
const std::vector<glm::vec4>& PlayerController::HudInWorld() const {
    if (_hudInWorldFrame == engine::Time::frameCount()) return _hudInWorld;
    _hudInWorldFrame = engine::Time::frameCount();
    _hudInWorld.clear();
    const GameManager* gm = SceneSingleton<GameManager>::Instance();
    const IStageHud* hud = gm ? gm->UIManager() : nullptr;
    const engine::Camera* camera = engine::Camera::main();
    // With no interface or camera the list stays empty for the rest of this frame, and the limits
    // alone bound the fish.
    if (!hud || !camera) return _hudInWorld;
    // Where the camera is heading rather than where its glide has got to, so the pieces hold still.
    glm::vec2 centre(camera->transform().position());
    // The orthographic size is half the view's height: size 5 at aspect 1.5 covers 15 by 10 world
    // units.
    glm::vec2 size(camera->aspect() * 2.f * camera->orthographicSize, 2.f * camera->orthographicSize);
    if (const auto* follow = camera->GetComponent<CameraFollowPlayer>(); follow && follow->HasPlayer()) {
        centre = glm::vec2(follow->FramePosition() - follow->OffsetPosition());
        if (follow->CameraSize().x > 0.f) size = follow->CameraSize();
    }
    // Viewport coordinates run from 0 to 1 with 0.5 at the centre: with the centre at x = 2 and a
    // width of 10, v.x = 1 lands at 7.
    for (const glm::vec4& v : hud->CoveredViewport())
        _hudInWorld.push_back({centre.x + (v.x - 0.5f) * size.x, centre.y + (v.y - 0.5f) * size.y,
                               centre.x + (v.z - 0.5f) * size.x, centre.y + (v.w - 0.5f) * size.y});
    return _hudInWorld;
}

// Halves the target's lead over the fish and caps it at 6 units: a lead of 8 becomes 4, one of 20
// becomes 6. Without this a reversed swipe would first have to use up the whole old lead before
// the fish turned back.
void PlayerController::PullTargetIn() {
    const glm::vec3 pos = transform().position();
    const float d = glm::distance(pos, DesiredPlayerPosition);
    DesiredPlayerPosition = pos + UnitOrZero(DesiredPlayerPosition - pos) * std::min(0.5f * d, kPullInCap);
}

void PlayerController::SwipeStep() {
    if (!_shoulUpdate) return;
    const glm::vec3 pointer = engine::Input::mousePosition();
    const float screenH = static_cast<float>(engine::Screen::height());
    // A press counts as steering when it fell through the interface instead of landing on a
    // widget.
    const bool onEmptyScreen = engine::UICamera::selectedObject() == engine::UICamera::fallThrough();

    if (engine::Input::GetMouseButtonDown(0) && onEmptyScreen && pointer.y < TouchableHeight * screenH) {
        LastTouchPos = pointer;
        _isTouchedBegan = true;
        _lastDirectionY = 1.f;
        // A negative x scale means facing right, so the negated scale has the sign of the side the
        // fish faces, and the first swipe the other way is seen as a turn.
        _lastJoystickX = -transform().localScale().x;
        DesiredPlayerPosition = transform().position();
        if (UIJoyStick* js = JoyStick.get())
            js->AssignPositionButtonDash(pointer.x <= static_cast<float>(engine::Screen::width() / 2));
    }
    // Lifting the finger puts the target back on the fish, so GetMoveInput reads zero and a dash
    // goes the way the fish faces.
    if (engine::Input::GetMouseButtonUp(0) && onEmptyScreen) {
        _isTouchedBegan = false;
        DesiredPlayerPosition = transform().position();
    }

    // Stays zero when nothing steers, which lets Tilt ease the fish back to level.
    float k = 0.f;
    engine::Camera* cam = engine::Camera::main();
    if (_isTouchedBegan && !IsDashing && cam) {
        const float z = cam->nearClipPlane;
        // Both screen points go through the same camera at the same depth, so their difference is
        // the finger's travel alone; the camera's own movement adds nothing.
        const glm::vec3 c = cam->ScreenToWorldPoint({pointer.x, pointer.y, z});
        const glm::vec3 p = cam->ScreenToWorldPoint({LastTouchPos.x, LastTouchPos.y, z});
        const glm::vec3 delta = c - p;
        const float e = glm::length(delta);
        const glm::vec3 u = e > kUnitEpsilon ? delta / e : glm::vec3(0.f);
        DesiredPlayerPosition += u * std::min(kSwipeGain * e, kSwipeStepCap);

        // A negative product means the finger now goes against the remembered side; the distance
        // test keeps jitter from turning the fish.
        if (_lastJoystickX * delta.x < 0.f && e > kReversalDistance) {
            PlayAnimation("Turn_%02d");
            // Facing follows the real motion: with _factorSpeed at -1 a swipe to the right moves
            // the fish left, and the product picks +1, facing left.
            StartCoroutine(FlipTheFish(delta.x * _factorSpeed > 0.f ? -1.f : 1.f));
            PullTargetIn();
            _lastJoystickX = delta.x;
        }
        // A vertical reversal needs no turn, just the shorter lead.
        if (_lastDirectionY * delta.y < 0.f && e > kReversalDistance) {
            PullTargetIn();
            _lastDirectionY = delta.y;
        }
        // Travel is measured from call to call, so a finger held still adds nothing while the fish
        // goes on closing the remaining distance.
        LastTouchPos = pointer;

        const glm::vec3 pos = transform().position();
        const glm::vec3 v = DesiredPlayerPosition - pos;
        k = v.y;
        const float dist = glm::length(v);
        const glm::vec3 n = dist > kUnitEpsilon ? v / dist : glm::vec3(0.f);
        // Beyond 3 units the pace is constant; nearer, it shrinks with the distance, so the fish
        // eases into its target.
        const glm::vec3 step =
            n * std::min(dist, kSwipeStepCap) * MoveSpeed * kSwipeSpeedFactor * engine::Time::deltaTime() * _factorSpeed;
        // The position is limited, not the target, which may lie beyond the edge until a reversal
        // pulls it in.
        const glm::vec2 xy = Limited(glm::vec2(pos.x + step.x, pos.y + step.y));
        transform().SetPosition({xy.x, xy.y, pos.z + step.z});
    }
    if (!IsDashing) Tilt(k);
}

void PlayerController::HandleJoystick() {
    UIJoyStick* js = JoyStick.get();
    if (!js || engine::Input::touchCount() < 1) return;
    // The first touch matters here only while the interface has the joystick object selected.
    if (engine::UICamera::selectedObject() != &js->gameObject()) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Began) {
        if (touch.position.y >= TouchableHeight * static_cast<float>(engine::Screen::height())) return;
        engine::Transform* parent = js->transform().parent();
        if (engine::UICamera* ui = engine::UICamera::current(); ui && parent) {
            // The stick is moved under the finger in its parent's space; zeroing z keeps it in the
            // parent's plane.
            glm::vec3 local = ui->ScreenToLocal(touch.position, *parent);
            local.z = 0.f;
            js->transform().SetLocalPosition(local);
        }
        js->SetActive(true);
        _lastJoystickX = -transform().localScale().x;
        _isTouchedBegan = true;
    } else if (touch.phase == engine::TouchPhase::Ended) {
        js->SetActiveJoyStick(false);
        _isTouchedBegan = false;
    }
}

void PlayerController::JoystickMove() {
    if (IsDashing) return;
    const UIJoyStick* js = JoyStick.get();
    const glm::vec3 input = js ? js->MoveInput() : glm::vec3(0.f);
    // Runs before the input test below, so a released stick still lets the fish level out.
    Tilt(5.f * input.y);
    if (input.x * _lastJoystickX < 0.f) {
        PlayAnimation("Turn_%02d");
        StartCoroutine(FlipTheFish(input.x * _factorSpeed > 0.f ? -1.f : 1.f));
    }
    // Practically a test for zero. Leaving here keeps the remembered side, so letting go of the
    // stick does not lose it.
    if (std::abs(input.x) <= 8.f * std::numeric_limits<float>::denorm_min()) return;
    _lastJoystickX = input.x;
    const glm::vec3 pos = transform().position();
    // The input's length is kept, so half a push swims at half the pace.
    const float scale = engine::Time::deltaTime() * MoveSpeed * _factorSpeed;
    const glm::vec2 xy = Limited(glm::vec2(pos.x + input.x * scale, pos.y + input.y * scale));
    transform().SetPosition({xy.x, xy.y, pos.z});
}

// Takes -1 to face right and 1 to face left. The size of the scale is kept, so growth survives the
// turn and a repeated call changes nothing.
engine::Routine PlayerController::FlipTheFish(float value) {
    glm::vec3 s = transform().localScale();
    s.x = value * std::abs(s.x);
    transform().SetLocalScale(s);
    co_return;
}

void PlayerController::Tilt(float k) {
    float a = transform().localEulerZ();
    // Brings the angle into -180 to 180 so that the clamp works: 350 becomes -10. fmod keeps a
    // negative sign, hence the added turn.
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    if (a > 180.f) a -= 360.f;
    // Mirroring reverses how a rotation looks, so the sign follows the facing and a climb lifts
    // the nose on either side.
    const float s = transform().localScale().x > 0.f ? -k : k;
    const float b = std::clamp(a + s, -kMaxTilt, kMaxTilt);
    // Keeping 0.7 a call makes the tilt fade without input, 10 to 7 to 4.9, and holds the stored
    // angle within 9.1 degrees.
    transform().SetLocalEulerZ(b * kTiltKeep);
}

engine::Routine PlayerController::Dash() {
    if (UIJoyStick* js = JoyStick.get()) js->SetActiveBtnDash(false);
    IsDashing = true;
    PlaySound(AudiosName::SE_PLAYERDASH);

    glm::vec3 dir(0.f);
    if (ControlType == game::ControlType::Swipe)
        dir = DesiredPlayerPosition - transform().position();
    else if (const UIJoyStick* js = JoyStick.get())
        dir = js->MoveInput();
    // With no direction given, the dash goes straight ahead.
    if (dir == glm::vec3(0.f)) dir = {-transform().localScale().x, 0.f, 0.f};

    const float reach = _playerSize == FishSize::Normal ? 5.5f : _playerSize == FishSize::Big ? 6.f : 4.5f;
    // _factorSpeed counts here too: a speed-up lengthens the dash and poison sends it backwards.
    const glm::vec3 t = transform().localPosition() + UnitOrZero(dir) * reach * _factorSpeed;
    const glm::vec2 xy = Limited(glm::vec2(t.x, t.y));
    // The controller is the tween's target, so the Kill(this) in DeadInto stops a dash in
    // progress.
    engine::tween::LocalMove(transform(), {xy.x, xy.y, t.z}, kDashSeconds)
        .SetEase(engine::tween::Ease::OutSine)
        .SetTarget(this);

    co_await engine::WaitForSeconds(kDashSeconds);
    IsDashing = false;
    // Puts the target ahead of the landing place, so a swiping fish swims on the same way instead
    // of turning back to an old target.
    DesiredPlayerPosition = transform().position() + dir;
    co_await engine::WaitForSeconds(kDashButtonRest);
    if (UIJoyStick* js = JoyStick.get()) js->SetActiveBtnDash(true);
}

void PlayerController::CheckDoubleTap() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    const float ts = engine::Time::timeScale();
    // Taps are ignored while time is paused, slowed or sped up.
    if (std::abs(ts - 1.f) > 0.000001f * std::max(1.f, std::abs(ts))) return;
    // The window runs from the first press; a second one inside it does not restart it.
    if (IsTapping) {
        CheckUseAbility();
    } else {
        IsTapping = true;
        StartCoroutine(StopCheckDoubleTap());
    }
}

engine::Routine PlayerController::StopCheckDoubleTap() {
    co_await engine::WaitForSeconds(DoubleTapWindow);
    IsTapping = false;
}


void PlayerController::PlayerAppear(bool checkShowTutorial) {
    if (PlayerInhaleController* zone = PlayerInHale.get()) zone->gameObject().SetActive(false);
    PlayAnimation("Move_%02d");
    // A dash or a double tap cut short by the death would otherwise stay set for good.
    IsDashing = false;
    IsTapping = false;

    _disabledColliders.clear();
    // Every collider is noted, whatever its state, and switched on after the landing. The list
    // holds references, since one may be gone by then.
    for (engine::Collider2D* c : GetComponentsInChildren<engine::Collider2D>(true)) {
        c->SetEnabled(false);
        _disabledColliders.emplace_back(c);
    }
    _bodyCollider = GetComponent<engine::Collider2D>();

    // Starts 15 units above the parent's origin and drops to that origin; the ease dips a little
    // past it and comes back.
    transform().SetLocalPosition({0.f, kDropHeight, 0.f});
    PlaySound(AudiosName::SE_JUMPTOWATER);

    engine::tween::Sequence()
        .Append(engine::tween::LocalMove(transform(), glm::vec3(0.f), kDropSeconds).SetEase(engine::tween::Ease::OutBack))
        .AppendCallback([this, checkShowTutorial] {
            GameManager* gm = Stage();
            if (gm) {
                gm->IsPlayingGame = true;
                if (checkShowTutorial)
                    if (IStageHud* hud = gm->UIManager()) hud->CheckShowTutorial();
            }
            // The target must be on the fish before steering is allowed again, or a swipe would
            // start off towards a place from before the drop.
            DesiredPlayerPosition = transform().position();
            _shoulUpdate = true;
            // Cleared at the landing and not at the start of the drop, so a revived fish cannot
            // dash in mid-air.
            _isDead = false;
            if (engine::SpriteRenderer* sr = _spriteRenderer.get()) sr->SetEnabled(true);
            StartYummyRoutine();
            PlayerDidAppear.Raise();
            for (const auto& c : _disabledColliders)
                if (engine::Collider2D* col = c.get()) col->SetEnabled(true);
            // The body stays off a little longer: the landing fish may eat but not be eaten.
            if (engine::Collider2D* body = _bodyCollider.get()) body->SetEnabled(false);
        })
        .AppendInterval(kLandingImmunity)
        .AppendCallback([this] {
            if (engine::Collider2D* body = _bodyCollider.get()) body->SetEnabled(true);
        })
        .SetTarget(&transform());
}


}  // namespace game

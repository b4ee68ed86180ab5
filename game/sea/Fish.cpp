/*
 * Moves one fish along a random course that a timer redraws, that turns back at the edges of a
 * swim band, and that flight, defense, stun or death can interrupt. A setup call chooses band and
 * course, then Update advances the fish: _directionMove is its velocity and the sign of the x
 * scale its facing. Once _isDead is set, by dying or by leaving, Update stands aside and a tween
 * may take over the movement. Those tweens have the fish as their target, which lets a stun pause
 * them and OnDestroy kill them.
 */
#include "game/sea/Fish.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/player/PlayerController.h"
#include "game/sea/FishAnimator.h"
#include "game/stage/GameManager.h"

namespace game {

namespace {

GameManager* Stage() { return SceneSingleton<GameManager>::Instance(); }

}  // namespace

// ---- creation ----

void Fish::Awake() {
    _renderer = GetComponent<engine::SpriteRenderer>();
    _fishAnimator = GetComponent<FishAnimator>();
    _deadCollider = GetComponent<engine::EdgeCollider2D>();
    // _player can stay null: title fish skip the lookup, and the cast gives null when the stage's
    // player is missing or of another type.
    if (!_forTitle)
        if (GameManager* stage = Stage()) _player = dynamic_cast<PlayerController*>(stage->Player());
}

void Fish::Start() {
    // With the flag off, a caller has to set the band and the course through one of the setup
    // methods.
    if (_shouldAutoSetUpForFish) SetupForFish();
}

void Fish::OnDestroy() {
    // A death or swim-off still running must not call back into a freed fish.
    engine::tween::Kill(this);
}

FishAnimator* Fish::GetFishAnimator() const { return _fishAnimator.IsAlive() ? _fishAnimator.get() : nullptr; }

// ---- setup ----

float Fish::MarginFor(FishSize size, float monsterMargin) {
    // How far past the stage limits a fish may swim, growing with its size. A monster's margin is
    // the caller's choice: 1.5 from SetupForFish, 4.5 from SetDirectionMoveImmediately.
    switch (size) {
        case FishSize::Small: return 1.5f;
        case FishSize::Normal: return 2.5f;
        case FishSize::Big: return 3.5f;
        case FishSize::Monster: return monsterMargin;
    }
    return 1.5f;
}

void Fish::SetBand(float margin) {
    // Without a stage manager (a test, a tool) the band stays as it is.
    const GameManager* stage = Stage();
    if (!stage) return;
    // In both limits x is the lower end and y the upper one: a stage range of -10..10 with a
    // margin of 2.5 becomes -12.5..12.5.
    _limitHorizontal = {stage->LimitHorizontal.x - margin, stage->LimitHorizontal.y + margin};
    _limitVertical = {stage->LimitVertical.x - margin, stage->LimitVertical.y + margin};
}

float Fish::GetDirectionX() const {
    // _defaultFactor sets the slowest speed as a share of the fastest: a limit of 4 with a factor
    // of 0.5 draws between 2 and 4.
    const float speed = engine::Random::Range(_limitSpeedMove.x * _defaultFactor, _limitSpeedMove.x);
    bool pastMiddle;
    if (_forTitle) {
        pastMiddle = transform().localPosition().x > 0.f;
    } else {
        const GameManager* stage = Stage();
        pastMiddle = transform().position().x > (stage ? stage->MiddlePoint : 0.f);
    }
    // The sign points back across the middle, so a fish at the right edge gets a negative speed
    // and turns inward.
    return pastMiddle ? -speed : speed;
}

void Fish::DrawCourse() {
    _directionMove.y = engine::Random::Range(-_limitSpeedMove.y, _limitSpeedMove.y);
    _directionMove.x = GetDirectionX();
    // Keeps the undisturbed course. RunAway takes its speeds from here, so fleeing several times
    // in a row does not multiply the speed again and again.
    _desiredDirectionMove = _directionMove;
    _timeCount = engine::Random::Range(_rangeTimeChangeDirection.x, _rangeTimeChangeDirection.y);
}

void Fish::FaceCourseImmediately() {
    glm::vec3 scale = transform().localScale();
    // A positive x scale faces right. A course with x = 0 counts as left, and the size of the
    // scale is kept.
    scale.x = _directionMove.x > 0.f ? std::abs(scale.x) : -std::abs(scale.x);
    transform().SetLocalScale(scale);
}

void Fish::SetupForFish() {
    SetBand(MarginFor(_fishSize, 1.5f));
    // The course comes before the facing, which is read from it.
    DrawCourse();
    FaceCourseImmediately();
}

void Fish::SetDirectionMoveImmediately(glm::vec2 value) {
    // No course is drawn here, so the timer and _desiredDirectionMove keep their values, and the
    // given direction lasts only until the timer next changes it.
    SetBand(MarginFor(_fishSize, 4.5f));
    _directionMove = value;
    FaceCourseImmediately();
}

void Fish::SetupForTitleFish(glm::vec3 offset, glm::vec2 limitHorizontal, glm::vec2 limitVertical) {
    // The limits are relative to the offset: an offset of x = 5 moves a range of -2..2 to 3..7.
    const glm::vec2 shift{offset.x, offset.y};
    _limitVertical = shift + limitVertical;
    _limitHorizontal = shift + limitHorizontal;
    DrawCourse();
    UpdateRenderer();
}

void Fish::SetDirectionMove(glm::vec2 v) {
    _directionMove = v;
    UpdateRenderer();
}

// ---- facing ----

void Fish::UpdateRenderer() {
    if (!_renderer.IsAlive()) return;
    const float s = _directionMove.x > 0.f ? 1.f : -1.f;
    glm::vec3 scale = transform().localScale();
    // A non-negative product means that the fish already faces its course, so the turn animation
    // plays only on a real change: direction 2 with scale -1 gives -2 and turns the fish.
    if (s * scale.x >= 0.f) return;
    if (FishAnimator* animator = GetFishAnimator()) animator->RunAnimatonTurn();
    scale.x = s * std::abs(scale.x);
    transform().SetLocalScale(scale);
}

// There is no wait inside, so the whole flip happens in one step of the routine.
engine::Routine Fish::FlipRoutine(float sign) {
    glm::vec3 scale = transform().localScale();
    scale.x = sign * std::abs(scale.x);
    transform().SetLocalScale(scale);
    _flipCourotine = {};
    co_return;
}

// ---- wandering ----

void Fish::ChangeCourse() {
    _timeCount = engine::Random::Range(_rangeTimeChangeDirection.x, _rangeTimeChangeDirection.y);
    // Each axis is redrawn with a chance of about one half, so roughly a quarter of the changes
    // leave the course as it was. The x direction is a coin toss here, not aimed at the middle as
    // in GetDirectionX.
    if (engine::Random::Range(0.f, 100.f) > 50.f) {
        const float speed = engine::Random::Range(_limitSpeedMove.x * _defaultFactor, _limitSpeedMove.x);
        _directionMove.x = engine::Random::Range(0.f, 100.f) < 50.f ? speed : -speed;
    }
    if (engine::Random::Range(0.f, 100.f) > 50.f)
        _directionMove.y = engine::Random::Range(-_limitSpeedMove.y, _limitSpeedMove.y);
    _desiredDirectionMove = _directionMove;
    UpdateRenderer();
}

void Fish::Update() {
    if (_isDead || ShouldFollow || _isStun || IsStopMoving) return;
    const float dt = engine::Time::deltaTime();

    _timeCount -= dt;
    // The timer keeps running down during defense, so a change that came due then happens on the
    // first moving frame afterwards.
    if (_timeCount <= 0.f && !IsOnDefenseState) ChangeCourse();

    engine::Transform& t = transform();
    const glm::vec3 position = t.position();

    const float targetX = position.x + _directionMove.x * dt;
    // Testing the direction as well as the position lets a fish that is outside the band swim back
    // in without being turned again every frame. targetX is not recomputed after a turn, so this
    // frame still ends with the old step.
    if ((targetX < _limitHorizontal.x && _directionMove.x < 0.f) ||
        (targetX > _limitHorizontal.y && _directionMove.x > 0.f)) {
        _directionMove.x = GetDirectionX();
        ToLimitHorizontal.Raise(&t);
        UpdateRenderer();
    }

    const float targetY = position.y + _directionMove.y * dt;
    // Vertical edges reflect the speed and cap it, so a fleeing fish returns at its normal pace:
    // with a limit of 1, a speed of -3 becomes 1.
    if (targetY < _limitVertical.x && _directionMove.y < 0.f)
        _directionMove.y = std::min(_limitSpeedMove.y, -_directionMove.y);
    if (targetY > _limitVertical.y && _directionMove.y > 0.f)
        _directionMove.y = -std::min(_limitSpeedMove.y, _directionMove.y);

    // A handler of ToLimitHorizontal may have killed the fish: from then on its death moves it, not this.
    if (_isDead) return;
    // Only the MoveSmoothing share of the step is taken, so the real speed is _directionMove times
    // that factor. Depth never changes here.
    t.SetPosition({position.x + (targetX - position.x) * MoveSmoothing,
                   position.y + (targetY - position.y) * MoveSmoothing, position.z});
}

// ---- reactions ----

void Fish::RunAway(glm::vec3 position) {
    const glm::vec3 own = transform().position();
    // The absolute values leave only the pace of the normal course; the direction is chosen from
    // where the threat is.
    const float runX = _RunSpeedFactor * std::abs(_desiredDirectionMove.x);
    const float runY = _RunSpeedFactor * std::abs(_desiredDirectionMove.y);
    _directionMove.x = position.x > own.x ? -runX : runX;
    _directionMove.y = position.y > own.y ? runY : -runY;

    const float s = _directionMove.x > 0.f ? 1.f : -1.f;
    if (s * transform().localScale().x < 0.f) {
        if (FishAnimator* animator = GetFishAnimator()) animator->RunAnimatonTurn();
        _flipCourotine = StartCoroutine(FlipRoutine(s));
    }
}

void Fish::Defense() {
    if (_isDead) return;
    // Blocks timed course changes and makes CanReaction answer false until NormalState clears it.
    IsOnDefenseState = true;
    if (FishAnimator* animator = GetFishAnimator()) animator->RunAnimationDefense();
    // NormalState doubles the speed again, so the two calls must come in pairs: 2 becomes 1 and
    // then 2.
    _directionMove *= 0.5f;
    if (_deadCollider.IsAlive()) _deadCollider->SetEnabled(false);
}

void Fish::NormalState() {
    IsOnDefenseState = false;
    if (FishAnimator* animator = GetFishAnimator()) animator->RunAnimationMove();
    _directionMove *= 2.f;
    if (_deadCollider.IsAlive()) _deadCollider->SetEnabled(true);
}

void Fish::DiscardDefense() {
    // Only plays the transition. The flag, the halved speed and the disabled collider last until
    // NormalState runs.
    if (FishAnimator* animator = GetFishAnimator()) animator->RunAnimationFromDefenseToNormal();
}

bool Fish::CanReaction() const { return !_isDead && !IsOnDefenseState && !_isStun; }

void Fish::Eat() {
    if (FishAnimator* animator = GetFishAnimator()) animator->RunAnimationEat();
}

// ---- stun ----

void Fish::GetStun() {
    // An inactive fish runs no routines, so nothing would ever wake it: it is left unstunned.
    if (!gameObject().activeInHierarchy() || IsDestroying()) return;
    // Freezes a death or swim-off in progress as well; wandering stops through _isStun, which
    // Update checks.
    engine::tween::Pause(this);
    _isStun = true;
    StartCoroutine(WakeUp());
}

engine::Routine Fish::WakeUp() {
    co_await engine::WaitForSeconds(StunSeconds);
    engine::tween::Play(this);
    _isStun = false;
}

// ---- death ----

void Fish::Die(glm::vec3 position, float duration, bool byPlayer) {
    // A fish dies once: a second bite in the same step must not count it (or score it) twice.
    if (_isDead) return;
    // Set before the event is raised, so a handler that tries to kill the same fish again is
    // turned away by the check above.
    _isDead = true;
    FishDead.Raise(this, byPlayer);
    // A handler may have destroyed the fish already, and then no tween may start on it.
    if (IsDestroying()) return;
    engine::Transform& t = transform();
    // Shrinking and moving run together, followed by a pause of the same length, so the fish is
    // destroyed after twice the duration: 0.4 s for a duration of 0.2.
    engine::tween::Sequence()
        .SetTarget(this)
        .Append(engine::tween::Scale(t, glm::vec3(0.f), duration))
        .Join(engine::tween::Move(t, position, duration))
        .AppendInterval(duration)
        .AppendCallback([this] {
            if (engine::World* world = engine::World::CurrentOrNull()) world->Destroy(&gameObject());
        });
}

void Fish::DeadInto(glm::vec3 position, float duration) { Die(position, duration, true); }

void Fish::DeadByAnotherFish(glm::vec3 position, float duration) { Die(position, duration, false); }

void Fish::DeadImmediately() {
    if (_isDead) return;
    _isDead = true;
    // Reported as the player's kill, like DeadInto, but without any animation. Raised before the
    // destroy call so that handlers still receive a usable fish.
    FishDead.Raise(this, true);
    if (engine::World* world = engine::World::CurrentOrNull()) world->Destroy(&gameObject());
}

void Fish::GoOutSide() {
    // A fish already dying (or already leaving) finishes what it is doing.
    if (_isDead) return;
    // The middle of the fish's own band, not the stage's MiddlePoint, decides the side, so the
    // fish leaves by the nearer edge.
    const float mid = (_limitHorizontal.x + _limitHorizontal.y) * 0.5f;
    const float x = transform().position().x;
    float goal;
    if (x < mid) {
        // The tween below does the moving; this velocity gives UpdateRenderer the side to face.
        _directionMove.x = -2.f * std::abs(_directionMove.x);
        goal = x - GoOutDistance;
    } else {
        _directionMove.x = 2.f * std::abs(_directionMove.x);
        goal = x + GoOutDistance;
    }
    UpdateRenderer();
    // Reuses the death flag to stop Update and to refuse later kills, but FishDead is not raised,
    // so leaving is not reported as a death. At the end the object is switched off, not destroyed.
    _isDead = true;
    engine::tween::MoveX(transform(), goal, GoOutSeconds).SetTarget(this).OnComplete([this] {
        gameObject().SetActive(false);
    });
}

// ---- queries ----

bool Fish::IsVisible() const { return _renderer.IsAlive() && _renderer->isVisible(); }

// Reads the sprite's own flip flag. The turns made in this class change the sign of the x scale
// instead and do not show up here.
bool Fish::GetFlipX() const { return _renderer.IsAlive() && _renderer->flipX; }

// ---- registration ----

void Fish::Reflect(engine::TypeInfo<Fish>& t) {
    // Writing the DirectionMove property goes through its setter and also turns the fish, whereas
    // writing the _directionMove field changes the velocity alone.
    t.Field("_fishSize", &Fish::_fishSize)
        .Property("SizeOfFish", &Fish::SizeOfFish, &Fish::SetSizeOfFish)
        .Field("_limitSpeedMove", &Fish::_limitSpeedMove)
        .Field("_limitHorizontal", &Fish::_limitHorizontal)
        .Field("_limitVertical", &Fish::_limitVertical)
        .Field("_rangeTimeChangeDirection", &Fish::_rangeTimeChangeDirection)
        .Field("_timeCount", &Fish::_timeCount)
        .Field("_directionMove", &Fish::_directionMove)
        .Property("DirectionMove", &Fish::DirectionMove, &Fish::SetDirectionMove)
        .Field("_desiredDirectionMove", &Fish::_desiredDirectionMove)
        .Field("_RunSpeedFactor", &Fish::_RunSpeedFactor)
        // How many handlers each event holds.
        .Property("FishDead", [](const Fish& f) { return static_cast<int>(f.FishDead.Count()); })
        .Property("ToLimitHorizontal", [](const Fish& f) { return static_cast<int>(f.ToLimitHorizontal.Count()); })
        // Whether the flip routine is running.
        .Property("_flipCourotine", [](const Fish& f) { return f._flipCourotine.IsRunning(); })
        .Field("_renderer", &Fish::_renderer)
        .Field("_fishAnimator", &Fish::_fishAnimator)
        .Field("_isDead", &Fish::_isDead)
        .Property("IsDead", &Fish::IsDead)
        .Field("IsOnDefenseState", &Fish::IsOnDefenseState)
        .Field("_player", &Fish::_player)
        .Field("_forTitle", &Fish::_forTitle)
        .Field("_shouldAutoSetUpForFish", &Fish::_shouldAutoSetUpForFish)
        .Field("_defaultFactor", &Fish::_defaultFactor)
        .Field("ShouldFollow", &Fish::ShouldFollow)
        .Field("_isStun", &Fish::_isStun)
        .Property("IsStun", &Fish::IsStun)
        .Field("IsStopMoving", &Fish::IsStopMoving)
        .Field("_deadCollider", &Fish::_deadCollider)
        .Field("_isPosition", &Fish::_isPosition)
        .Optional("_renderer")
        .Optional("_fishAnimator")
        .Optional("_player")
        .Optional("_deadCollider");

    t.Method("SetupForFish", &Fish::SetupForFish)
        .Method("SetupForTitleFish", &Fish::SetupForTitleFish)
        .Method("SetDirectionMoveImmediately", &Fish::SetDirectionMoveImmediately)
        .Method("UpdateRenderer", &Fish::UpdateRenderer)
        .Method("RunAway", &Fish::RunAway)
        .Method("Defense", &Fish::Defense)
        .Method("NormalState", &Fish::NormalState)
        .Method("DiscardDefense", &Fish::DiscardDefense)
        .Method("CanReaction", &Fish::CanReaction)
        .Method("GetStun", &Fish::GetStun)
        .Method("Eat", &Fish::Eat)
        .Method("DeadInto", &Fish::DeadInto)
        .Method("DeadByAnotherFish", &Fish::DeadByAnotherFish)
        .Method("DeadImmediately", &Fish::DeadImmediately)
        .Method("GoOutSide", &Fish::GoOutSide)
        .Method("IsVisible", &Fish::IsVisible)
        .Method("GetFlipX", &Fish::GetFlipX)
        .Method("IsPoistion", &Fish::IsPoistion)
        .Method("GetDirectionX", &Fish::GetDirectionX);
}

FINBITE_REGISTER_COMPONENT(Fish)

}  // namespace game

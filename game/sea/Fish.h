#pragma once
// Fish: every fish of a stage other than the player, and the decorative fish of the title screen. It
// wanders inside a band a little wider than the play area, changes course at random intervals, bounces
// back from the band's edges, and can be frozen, stunned, puffed up, eaten or sent off the stage.
// Optional child trigger areas (FishSafeArea, FishEatArea) give it its reactions to the player and to
// other fish; FishFollow makes it trail another fish.
//
// The stage's bounds and middle come from the stage manager; without one (a title fish, a test) the band
// is whatever the setup gave it. Main thread only.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routine/Routine.h"
#include "game/stage/IStageFish.h"
#include "game/stage/StageEnums.h"

namespace engine {
class Transform;
}

namespace game {

class FishAnimator;
class PlayerController;

class Fish : public engine::Behaviour, public IStageFish {
public:
    using FishSize = game::FishSize;
    static void Reflect(engine::TypeInfo<Fish>& t);

    // Each frame the fish covers this share of the step its velocity gives.
    static constexpr float MoveSmoothing = 0.15f;
    static constexpr float StunSeconds = 4.f;
    // How far off the stage GoOutSide sends the fish, and how long the swim takes.
    static constexpr float GoOutDistance = 15.f;
    static constexpr float GoOutSeconds = 2.f;

    // ---- fields, in declaration order ----
private:
    FishSize _fishSize = FishSize::Small;
    glm::vec2 _limitSpeedMove{0.f, 0.f};
    glm::vec2 _limitHorizontal{0.f, 0.f};
    glm::vec2 _limitVertical{0.f, 0.f};
    glm::vec2 _rangeTimeChangeDirection{0.f, 0.f};
    float _timeCount = 0.f;
    glm::vec2 _directionMove{0.f, 0.f};
    glm::vec2 _desiredDirectionMove{0.f, 0.f};
    float _RunSpeedFactor = 3.f;

public:
    engine::Event<Fish*, bool> FishDead;  // (fish, byPlayer)
    engine::Event<engine::Transform*> ToLimitHorizontal;

private:
    engine::Coroutine _flipCourotine;
    engine::Ref<engine::SpriteRenderer> _renderer;
    engine::Ref<FishAnimator> _fishAnimator;
    bool _isDead = false;

public:
    bool IsOnDefenseState = false;

private:
    engine::Ref<PlayerController> _player;
    bool _forTitle = false;
    bool _shouldAutoSetUpForFish = false;
    float _defaultFactor = 0.25f;

public:
    bool ShouldFollow = false;

private:
    bool _isStun = false;

public:
    bool IsStopMoving = false;

private:
    engine::Ref<engine::EdgeCollider2D> _deadCollider;
    bool _isPosition = false;

public:
    // ---- properties ----
    FishSize SizeOfFish() const override { return _fishSize; }
    void SetSizeOfFish(FishSize v) { _fishSize = v; }
    bool IsDead() const { return _isDead; }
    bool IsStun() const { return _isStun; }
    glm::vec2 DirectionMove() const { return _directionMove; }
    // Also faces the sprite along the new velocity.
    void SetDirectionMove(glm::vec2 v);

    // ---- operations ----
    void SetupForFish();
    void SetupForTitleFish(glm::vec3 offset, glm::vec2 limitHorizontal, glm::vec2 limitVertical);
    void SetDirectionMoveImmediately(glm::vec2 value);
    void UpdateRenderer();
    void RunAway(glm::vec3 position);
    void Defense();
    void NormalState();
    void DiscardDefense();
    bool CanReaction() const;
    void GetStun();
    void Eat();
    void DeadInto(glm::vec3 position, float duration);
    void DeadByAnotherFish(glm::vec3 position, float duration);
    void DeadImmediately();
    void GoOutSide() override;
    bool IsVisible() const;
    bool GetFlipX() const;
    bool IsPoistion() const { return _isPosition; }

    // ---- configuration and inspection (scene data, spawners, tests) ----
    glm::vec2 LimitSpeedMove() const { return _limitSpeedMove; }
    void SetLimitSpeedMove(glm::vec2 v) { _limitSpeedMove = v; }
    glm::vec2 RangeTimeChangeDirection() const { return _rangeTimeChangeDirection; }
    void SetRangeTimeChangeDirection(glm::vec2 v) { _rangeTimeChangeDirection = v; }
    glm::vec2 LimitHorizontalBand() const { return _limitHorizontal; }
    glm::vec2 LimitVerticalBand() const { return _limitVertical; }
    glm::vec2 DesiredDirectionMove() const { return _desiredDirectionMove; }
    float TimeCount() const { return _timeCount; }
    bool ForTitle() const { return _forTitle; }
    void SetForTitle(bool v) { _forTitle = v; }
    void SetIsPosition(bool v) { _isPosition = v; }
    FishAnimator* GetFishAnimator() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static float MarginFor(FishSize size, float monsterMargin);
    void SetBand(float margin);
    void DrawCourse();
    float GetDirectionX() const;
    void FaceCourseImmediately();
    void ChangeCourse();
    void Die(glm::vec3 position, float duration, bool byPlayer);
    engine::Routine FlipRoutine(float sign);
    engine::Routine WakeUp();
};

}  // namespace game

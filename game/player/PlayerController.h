#pragma once
// PlayerController: the player's fish. It steers by swipe or by the on-screen joystick inside the stage
// manager's play area, faces and tilts the way it swims, dashes, drops in from above the water at start
// and after a continue; it eats (experience, growth Small -> Normal -> Big, frenzy level and fanfares,
// the inhale ability); it takes the power-ups (stun-all, shield, fury, speed-up) and the hazards that act
// on it (poison, jellyfish stings, puffer needles, lethal contacts), the continue, the end-of-stage freeze
// and the hand-over to the mermaid.
//
// One class in four sources: PlayerController.cpp (lifecycle and registration), PlayerControllerMovement,
// PlayerControllerEating and PlayerControllerPowerUps.
//
// Facing: the art faces left, so a positive local scale x faces left and a negative one faces right;
// every flip keeps the magnitude and sets only the sign.
//
// Everything optional in the scene (joystick, mermaid, shield, poison bar, badge, inhale zone, animator)
// may be missing; the calls that need it are skipped. Main thread only.

#include <string>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/IStagePlayerItems.h"
#include "game/stage/StageEnums.h"
#include "game/state/CommonDefine.h"

namespace engine {
class Animator;
class Collider2D;
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace game {

class UIJoyStick;
class MermaidMove;
class PlayerInhaleController;

class PlayerController : public engine::Behaviour, public IStagePlayer, public IStagePlayerItems {
public:
    static void Reflect(engine::TypeInfo<PlayerController>& t);

    static constexpr float AbilityTime = 5.f;
    static constexpr float TimeUpdateText = 0.65f;
    static constexpr int Max_Frenzy_Text = 12;
    // Default swimming speed of every player fish.
    static inline float moveSpeed = 9.f;

    // Experience at which the fish grows to Normal and to Big.
    static constexpr float NormalThreshold = 25.f;
    static constexpr float BigThreshold = 75.f;
    // Touches above this share of the screen height belong to the HUD's top bar.
    static constexpr float TouchableHeight = 0.81f;
    static constexpr float DoubleTapWindow = 0.2f;

    // ---- fields, in declaration order ----
    engine::Ref<UIJoyStick> JoyStick;

private:
    float _lastJoystickX = 0.f;
    float _lastDirectionY = 0.f;

public:
    glm::vec3 LastTouchPos{0.f};
    glm::vec3 DesiredPlayerPosition{0.f};
    bool IsTapping = false;
    engine::Ref<PlayerInhaleController> PlayerInHale;
    float CountAbilityTime = 0.f;
    float MoveSpeed = moveSpeed;

private:
    float _factorSpeed = 1.f;
    float _MaxSpeedItemFactor = 1.3f;
    bool _shoulUpdate = false;
    bool _isDead = false;
    bool _isTouchedBegan = false;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    engine::Ref<engine::Animator> _animator;
    int _playerIndex = 1;
    FishSize _playerSize = FishSize::Small;
    FishSize _nextSize = FishSize::Normal;
    float _maximumExperience = 100.f;
    float _currentExperience = 0.f;
    glm::vec3 _startupScale{1.f};
    float _normalSize = 1.f;
    float _bigSize = 2.75f;
    bool _shouldGrowUp = true;

public:
    bool IsDashing = false;

private:
    int _currentStage = 1;

public:
    engine::Ref<engine::GameObject> YummySprite;
    std::vector<engine::Ref<engine::GameObject>> ListYummyFishs;

private:
    // The stage's mermaid, who crosses the stage once it is cleared; most stages have none.
    engine::Ref<MermaidMove> _mermaid;
    float _timeCount = TimeUpdateText;
    int _currentFrenzyTextLevel = 0;
    bool _canBonusChompstorm = true;
    bool _canBonusDoubleFrenzy = true;

public:
    engine::Event<FishSize> Uplevel;
    engine::Event<FishSize> EatFish;
    engine::Event<> EataStarFish;
    engine::Event<> EataPearl;
    engine::Event<> EataTimeItem;
    engine::Event<> PlayerDead;
    engine::Event<> PlayerDidAppear;
    int PlayerLive = 1;

private:
    engine::Ref<engine::GameObject> _ShieldObj;

public:
    game::ControlType ControlType = game::ControlType::Swipe;
    glm::vec2 LimitHorizontal{0.f};
    glm::vec2 LimitVertical{0.f};
    glm::vec3 SizeOffset{0.f};
    glm::vec2 SizeOffsetFactor{1.f, 1.f};
    bool IsStun = false;

private:
    engine::Coroutine _speedUp;
    engine::Ref<engine::Transform> _poisionObj;
    engine::Coroutine _getPoision;
    engine::Color _startColor = engine::Color::White();

public:
    // ---- properties ----
    FishSize SizeOfFish() const override { return _playerSize; }
    void SetSizeOfFish(FishSize v) { _playerSize = v; }
    bool ShouldUpdate() const { return _shoulUpdate; }
    void SetShouldUpdate(bool v) { _shoulUpdate = v; }
    bool IsDead() const { return _isDead; }
    float GetCurrentExperience() const { return _currentExperience; }
    float GetMaximumExperience() const { return _maximumExperience; }
    int GetFrenzyTextLevel() const { return _currentFrenzyTextLevel; }
    int PlayerIndex() const { return _playerIndex; }

    // ---- movement and control ----
    void UpdateControl(game::ControlType type);
    void MakePlayerDash();
    glm::vec3 GetMoveInput() const;
    void ManualFlip();
    bool GetFlipX() const;
    glm::vec3 GetRenderSize() const { return SizeOffset; }

    // ---- eating and growth ----
    void EataFish(FishSize fish);
    float EataFishPendingExperience(FishSize fish);
    void EatPearl(bool isBlackPearl);
    void EatStarFish();
    void EatTimeItem();
    void EatTail();
    void AddExperience(float value);
    void UpLevel(FishSize nextSize);
    void CheckUseAbility();
    bool CanSuck();
    float GetFactorExperienceByStage() const;
    float GetExperienceByFish(FishSize fish) const;

    // ---- power-ups ----
    void GetSpeedUp();
    void GetShield() override;
    void GetItemStunAll(engine::GameObject* particleStun, engine::GameObject* explosionEffect,
                        bool shouldCreateStunImg) override;
    void GetFurryBubble() override;
    // How much the fish has grown: |local scale x| over the start scale's x.
    float GetOffsetScale() const;
    // The fury's ghost: a copy of the fish's look, under the fish's parent where the fish is.
    engine::GameObject* CreateSpriteRendererFromPlayer();
    bool IsInFury() const { return _fury.IsRunning(); }

    // ---- hazards, death, continue, clear ----
    void GetJellyFishStun();
    void GetPufferFishNeedle(bool isMoveToLeft);
    void GetPoision();
    void DeadInto(glm::vec3 position, float duration);
    void Revive() override;
    void Clear() override;
    bool ShowMermaid() override;
    void PlayerAppear(bool checkShowTutorial);

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // Per-frame steps.
    void SwipeStep();
    void HandleJoystick();
    void JoystickMove();
    void Tilt(float k);
    void FrenzyDecay();
    void CheckDoubleTap();
    void ChargeAbility();

    engine::Routine FlipTheFish(float value);
    engine::Routine Dash();
    engine::Routine StopCheckDoubleTap();
    engine::Routine ShowYummySprite();
    // Restarts the badge's three seconds (a growth during the badge shows the new size in full).
    void StartYummyRoutine();
    engine::Routine ActiveInhale();
    engine::Routine PoisonTimer();
    engine::Routine SpeedUpTimer();
    engine::Routine FuryRoutine();
    // The fury's last steps: control, look and the frozen fish back; a completed fury also adds what it
    // ate. Also when a death cuts it short.
    void EndFury(bool completed);
    void ShowStunImg();
    void MeasureSizeAndStayInside();
    // Puts the fish back inside the play area by its present size (after a push aimed before it grew).
    void StayInside();

    void Eat();
    void UpdateFrenzyText(bool isUpScore);
    void GrowTo(FishSize size, float factor);
    // Clamps a point of the play area so the fish's share of its size stays inside the limits, and out
    // from under the interface.
    glm::vec2 Limited(glm::vec2 point) const;
    // The fish's box (point +- margin) moved the shortest way out from under each piece of the interface
    // that hides the sea, where that way stays within [lower, upper].
    glm::vec2 OutFromUnderTheHud(glm::vec2 point, glm::vec2 margin, glm::vec2 lower, glm::vec2 upper) const;
    // Those pieces as world rectangles (min x, min y, max x, max y) of the view the camera is heading for,
    // measured once a frame.
    const std::vector<glm::vec4>& HudInWorld() const;
    void PullTargetIn();
    void PlayAnimation(const char* format);
    void MeasureSize();
    bool InhaleActive() const;
    engine::Transform* PoisonHolder() const;
    void SetJoystickObjectActive(bool value) const;

    mutable std::vector<glm::vec4> _hudInWorld;
    mutable std::int64_t _hudInWorldFrame = -1;
    std::vector<engine::Ref<engine::Collider2D>> _disabledColliders;
    engine::Ref<engine::Collider2D> _bodyCollider;
    engine::Coroutine _showYummy;

    // The running fury: its routine, its ghost, the colour it hid and the experience it holds back.
    engine::Coroutine _fury;
    engine::Ref<engine::GameObject> _furyGhost;
    engine::Color _furyColor = engine::Color::White();
    float _furyGained = 0.f;
};

}  // namespace game

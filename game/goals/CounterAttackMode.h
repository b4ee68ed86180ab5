#pragma once
// CounterAttackMode: the clock of time-attack mode, on the HUD of the time-attack scene. One clock is
// carried from stage to stage: each stage adds its allowance to the time saved at the last clear, a
// starfish (a timer in this mode) adds five seconds one second after it is eaten, and a clock that runs
// out ends the stage. On the bonus stages the bonus goal and its own clock apply instead, and whatever
// time they leave is added to the carried time.
//
// The clock runs only while the player is in play: it starts when the fish has dropped in (and again
// after a continue) and stops when it dies or the stage ends.
//
// The static operations over the carried time and the allowance table serve the stage select, the
// stage-clear tally and the game-over panel. The carried time is saved only by the tally of a clear;
// a loss saves nothing, so a replay starts again from the last clear's time. Main thread only.

#include <array>
#include <climits>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UILabel.h"
#include "game/goals/Counter.h"
#include "game/stage/StageEnums.h"

namespace game {

class GameManager;
class PlayerController;

class CounterAttackMode : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<CounterAttackMode>& t);

    using BonusStageType = Counter::BonusStageType;

    // The saved carried time, in seconds.
    static constexpr std::string_view Time_Remain = "Time_Attack_Mode_Remain";
    // An ordinary stage has no count to reach: only growing clears it.
    static constexpr int UnreachableGoal = INT_MAX;
    static constexpr float StarfishSeconds = 5.f;
    // The starfish's seconds arrive this long after the meal.
    static constexpr float StarfishDelay = 1.f;
    // Seconds each stage adds to the clock, stage 1 first; a bonus stage's equals its own clock.
    static constexpr std::array<float, 40> AddTimeForStage{
        90, 60, 45, 30, 75, 60, 70, 70, 60, 60,     //  1..10
        90, 60, 60, 60, 60, 60, 75, 90, 90, 30,     // 11..20
        120, 90, 135, 70, 45, 90, 135, 45, 90, 90,  // 21..30
        135, 45, 120, 105, 150, 45, 60, 105, 90, 300};

    static float GetTimeRemain();
    static void SetTimeRemain(float value);
    // 0 for a stage outside 1..40.
    static float GetAddTimeForStage(int stage);
    // "{0:00}:{1:00}" of the whole minutes (hours dropped) and seconds; time under zero shows "00:00".
    static std::string ClockText(float seconds);

    // ---- fields, in declaration order ----
private:
    BonusStageType _bonusStageType = BonusStageType::AttackModeStage;
    engine::Ref<engine::UILabel> _lblTimer;
    engine::Ref<engine::UILabel> _lblTotalFish;
    float _startTimer = 0.f;
    int _totalRequired = UnreachableGoal;
    int _currentEat = 0;
    std::vector<engine::Ref<engine::GameObject>> _listFishOnHub;
    engine::Ref<GameManager> _gameManager;
    bool _shouldUpdate = false;

public:
    int CurrentStage = 0;

    // ---- operations ----
    // The time the tally carries on: on a bonus stage its own clock's rest plus the time carried in.
    float GetRemainSecond() const;
    void GetGameManager(GameManager* gm);
    void EatFish(FishSize fishSize);
    void EataStarFish();
    void EatPearl();
    void ClearStage();
    void InitStats(int stage);

    BonusStageType bonusStageType() const { return _bonusStageType; }
    float startTimer() const { return _startTimer; }
    int totalRequired() const { return _totalRequired; }
    int currentEat() const { return _currentEat; }
    bool shouldUpdate() const { return _shouldUpdate; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CountMeal();
    void ShowCount();
    void ShowClock();
    void Unsubscribe();
    void OnPlayerDead();
    void OnPlayerDidAppear();
    void OnGameEnd(bool cleared);

    bool _subscribedSpawn = false;
    engine::Ref<PlayerController> _listenedPlayer;
    engine::Ref<GameManager> _listenedStage;
};

}  // namespace game

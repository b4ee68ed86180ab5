#pragma once
// Counter: the goal of a bonus stage. Ten of the forty stages are not won by growing: the player must
// eat a number of fish, starfish or pearls before a clock runs out. The counter knows which stages
// those are, sets the goal and the time of the current one, counts the meals through the player's
// events, shows the count and the clock on the HUD and ends the stage through the stage manager. When
// the clock runs out, more than 80 % of the goal still clears the stage.
//
// On every other stage it only tidies the HUD's fish-kind slots (the fourth slot shows on the stages
// with four kinds of fish) and switches its own object off.
//
// The stage manager announces itself through CommonDefine::SpawnGameManager from its start step, which
// may come before this counter's own start step: the set-up then runs first, so the subscription always
// follows the stage's goal rather than the scene's default. Main thread only.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UILabel.h"
#include "game/stage/StageEnums.h"

namespace game {

class GameManager;
class PlayerController;

class Counter : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<Counter>& t);

    enum class BonusStageType { EatFish = 0, EataStarFish = 1, EatPearl = 2, AttackModeStage = 3 };

    // What a bonus stage does to the hub's first fish slot (the others are always hidden on one).
    enum class FirstSlot { AsInScene, Shown, Hidden };

    // One bonus stage: what counts, how many, and in how many seconds.
    struct BonusStats {
        int stage;
        BonusStageType type;
        int required;
        float seconds;
        FirstSlot firstSlot;
    };

    static constexpr std::array<int, 10> ListStageBonus{2, 8, 13, 16, 20, 24, 28, 32, 36, 39};
    static constexpr std::array<int, 2> ListStage4KindOfFish{25, 30};
    static constexpr std::array<BonusStats, 10> BonusStages{{
        {2, BonusStageType::EatFish, 38, 60.f, FirstSlot::AsInScene},
        {8, BonusStageType::EataStarFish, 40, 70.f, FirstSlot::Hidden},
        {13, BonusStageType::EatFish, 40, 60.f, FirstSlot::AsInScene},
        {16, BonusStageType::EatFish, 54, 60.f, FirstSlot::AsInScene},
        {20, BonusStageType::EatPearl, 6, 30.f, FirstSlot::Hidden},
        {24, BonusStageType::EatFish, 48, 70.f, FirstSlot::Shown},
        {28, BonusStageType::EatFish, 25, 45.f, FirstSlot::Shown},
        {32, BonusStageType::EatPearl, 16, 45.f, FirstSlot::AsInScene},
        {36, BonusStageType::EatFish, 60, 45.f, FirstSlot::AsInScene},
        {39, BonusStageType::EataStarFish, 40, 90.f, FirstSlot::AsInScene},
    }};

    static constexpr const char* TimerFormat = "{0:00}:{1:00}";
    static constexpr const char* CountFormat = "{0}/{1}";

    static bool IsBonusStage(int stage);
    static bool HasFourKindsOfFish(int stage);
    // The bonus stage's goal, or nothing for an ordinary stage.
    static std::optional<BonusStats> StatsFor(int stage);
    // Whether `eaten` meals clear a stage whose clock ran out: more than 80 % of `required` (truncated).
    static bool ClearsAtTimeOut(int eaten, int required);
    // "{0:00}:{1:00}" of the whole seconds left (minutes, seconds); time under zero shows as "00:00".
    static std::string ClockText(float secondsLeft);
    // Hides every slot after the first, then applies `stats` to the first.
    static void ApplySlots(std::span<const engine::Ref<engine::GameObject>> slots, const BonusStats& stats);
    // Hides the last slot unless `stage` shows four kinds of fish.
    static void TidyFourthSlot(std::span<const engine::Ref<engine::GameObject>> slots, int stage);

    // ---- fields, in declaration order ----
private:
    BonusStageType _bonusStageType = BonusStageType::EatFish;

public:
    engine::Ref<engine::UILabel> LblTimer;
    engine::Ref<engine::UILabel> LblTotalFish;

private:
    float _startTimer = 0.f;
    int _totalRequired = 0;
    int _currentEat = 0;
    std::vector<engine::Ref<engine::GameObject>> _listFishOnHub;
    engine::Ref<GameManager> _gameManager;

public:
    int CurrentStage = 0;

    // ---- operations ----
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
    // The HUD's fish-kind slots, in hub order (slot 0 first, the fourth kind last).
    const std::vector<engine::Ref<engine::GameObject>>& ListFishOnHub() const { return _listFishOnHub; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The start step, run once, whichever comes first: this counter's start or the stage manager's news.
    void SetUp();
    void CountMeal();
    void ShowCount();
    void Unsubscribe();

    bool _setUp = false;
    bool _subscribedSpawn = false;
    engine::Ref<PlayerController> _listenedPlayer;
};

}  // namespace game

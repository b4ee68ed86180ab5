/*
 * Sets up goal and clock in OnEnable, hooks the player's and the stage's events in GetGameManager,
 * and counts down in Update while _shouldUpdate is set. The order matters: GetGameManager reads
 * the _bonusStageType that OnEnable settled to choose which meal event to hear. Meals run through
 * CountMeal, which clears the stage at the goal; failing that, Update decides between clear and
 * game over once _startTimer is used up. The carried time lives in Prefs, apart from _startTimer,
 * and the countdown never writes it back.
 */
#include "game/goals/CounterAttackMode.h"

#include <string>

#include "engine/core/Transform.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextFormat.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"

namespace game {

// ---- the carried time and the allowances ----

float CounterAttackMode::GetTimeRemain() { return engine::Prefs::GetFloat(Time_Remain, 0.f); }

// Replaces the saved value rather than adding to it, so a caller passes the whole total, as
// GetRemainSecond returns it.
void CounterAttackMode::SetTimeRemain(float value) { engine::Prefs::SetFloat(Time_Remain, value); }

// Stages count from 1 and the table from 0: stage 40 reads index 39 and gives 300, while 0 and 41
// give 0 instead of reading outside the array.
float CounterAttackMode::GetAddTimeForStage(int stage) {
    if (stage < 1 || stage > static_cast<int>(AddTimeForStage.size())) return 0.f;
    return AddTimeForStage[static_cast<std::size_t>(stage - 1)];
}

// Fractions are cut off, so 0.4 seconds already reads "00:00" while the clock still runs. 3725
// seconds is 62 minutes and 5 seconds and shows as "02:05".
std::string CounterAttackMode::ClockText(float seconds) {
    const long long s = seconds > 0.f ? static_cast<long long>(seconds) : 0;
    // Hours are not shown: a long carried time reads as its minutes past the hour.
    return engine::TextFormat::Format(Counter::TimerFormat, (s / 60) % 60, s % 60);
}

// On an ordinary stage _startTimer already contains the carried time, so adding it again would
// count it twice. On a bonus stage with 20 seconds left and 80 saved the result is 100. Read it
// before SetTimeRemain: once that 100 is stored, the same call would give 120.
float CounterAttackMode::GetRemainSecond() const {
    return Counter::IsBonusStage(CurrentStage) ? _startTimer + GetTimeRemain() : _startTimer;
}

// ---- lifecycle ----

void CounterAttackMode::OnEnable() {
    CurrentStage = CommonDefine::GetCurrentStage();
    Counter::TidyFourthSlot(_listFishOnHub, CurrentStage);
    if (!_subscribedSpawn) {
        CommonDefine::SpawnGameManager.Add(this, &CounterAttackMode::GetGameManager);
        _subscribedSpawn = true;
    }
    if (Counter::IsBonusStage(CurrentStage)) {
        InitStats(CurrentStage);
        _currentEat = 0;
    } else {
        // With 40 seconds saved, stage 1 starts at 40 + 90 = 130.
        _startTimer = GetTimeRemain() + GetAddTimeForStage(CurrentStage);
        if (_lblTotalFish.IsAlive())
            if (engine::Transform* panel = _lblTotalFish->transform().parent()) panel->gameObject().SetActive(false);
        _bonusStageType = BonusStageType::AttackModeStage;
        _totalRequired = UnreachableGoal;
    }
    // Update redraws the clock only while it runs, so the starting time has to be drawn here.
    ShowClock();
}

// Drops only the spawn subscription; the player's and the stage's events stay connected until
// OnDestroy or the next manager.
void CounterAttackMode::OnDisable() {
    if (!_subscribedSpawn) return;
    CommonDefine::SpawnGameManager.Remove(this, &CounterAttackMode::GetGameManager);
    _subscribedSpawn = false;
}

void CounterAttackMode::OnDestroy() { Unsubscribe(); }

// An ordinary stage has no stats and leaves every field as it was. Stage 20, for example, sets a
// goal of 6 pearls in 30 seconds.
void CounterAttackMode::InitStats(int stage) {
    const std::optional<Counter::BonusStats> stats = Counter::StatsFor(stage);
    if (!stats) return;
    _bonusStageType = stats->type;
    _totalRequired = stats->required;
    _startTimer = stats->seconds;
    Counter::ApplySlots(_listFishOnHub, *stats);
}

// ---- the stage and the player ----

void CounterAttackMode::GetGameManager(GameManager* gm) {
    if (!gm) return;
    // Lets go of the previous player and stage first, so a second announcement does not make one
    // meal count twice.
    Unsubscribe();
    _gameManager = gm;
    if (auto* player = dynamic_cast<PlayerController*>(gm->Player())) {
        // One meal event is connected per stage type, so other kinds of food do not move the
        // count.
        switch (_bonusStageType) {
            case BonusStageType::EatFish: player->EatFish.Add(this, &CounterAttackMode::EatFish); break;
            // On an ordinary stage a starfish is a timer: it is what this clock listens for.
            case BonusStageType::EataStarFish:
            case BonusStageType::AttackModeStage:
                player->EataStarFish.Add(this, &CounterAttackMode::EataStarFish);
                break;
            case BonusStageType::EatPearl: player->EataPearl.Add(this, &CounterAttackMode::EatPearl); break;
        }
        player->PlayerDead.Add(this, &CounterAttackMode::OnPlayerDead);
        player->PlayerDidAppear.Add(this, &CounterAttackMode::OnPlayerDidAppear);
        _listenedPlayer = player;
    }
    ShowCount();
    // The clock waits for PlayerDidAppear, even if it was running under an earlier manager.
    _shouldUpdate = false;
    gm->OnGameEnd.Add(this, &CounterAttackMode::OnGameEnd);
    _listenedStage = gm;
}

// Removes all three meal handlers though only one was added, so it need not know which type was in
// force. Clearing both references makes a repeated call do nothing.
void CounterAttackMode::Unsubscribe() {
    if (PlayerController* player = _listenedPlayer.get()) {
        player->EatFish.Remove(this, &CounterAttackMode::EatFish);
        player->EataStarFish.Remove(this, &CounterAttackMode::EataStarFish);
        player->EataPearl.Remove(this, &CounterAttackMode::EatPearl);
        player->PlayerDead.Remove(this, &CounterAttackMode::OnPlayerDead);
        player->PlayerDidAppear.Remove(this, &CounterAttackMode::OnPlayerDidAppear);
    }
    if (GameManager* gm = _listenedStage.get()) gm->OnGameEnd.Remove(this, &CounterAttackMode::OnGameEnd);
    _listenedPlayer = nullptr;
    _listenedStage = nullptr;
}

void CounterAttackMode::OnPlayerDead() { _shouldUpdate = false; }
void CounterAttackMode::OnPlayerDidAppear() { _shouldUpdate = true; }
void CounterAttackMode::OnGameEnd(bool) { _shouldUpdate = false; }

// ---- counting ----

void CounterAttackMode::EatFish(FishSize) { CountMeal(); }
void CounterAttackMode::EatPearl() { CountMeal(); }

void CounterAttackMode::EataStarFish() {
    // On a starfish bonus stage this call may already clear the stage; the effect and the delayed
    // seconds still follow.
    CountMeal();
    GameManager* gm = _gameManager.get();
    if (gm && _lblTimer.IsAlive()) gm->AddEffectGetTimer(_lblTimer->transform().localPosition());
    // The seconds arrive a second late, so a starfish in the last moment does not save the stage.
    engine::tween::Sequence()
        .AppendInterval(StarfishDelay)
        .AppendCallback([this] {
            // Redrawn at once, since the gain may arrive while Update is idle.
            _startTimer += StarfishSeconds;
            ShowClock();
        })
        .SetTarget(this);
}

void CounterAttackMode::CountMeal() {
    ++_currentEat;
    ShowCount();
    // Equality, not "at least", makes the clear fire only on the meal that reaches the goal: with
    // 6 required, the sixth pearl clears and a seventh just shows "7/6".
    if (_currentEat == _totalRequired) ClearStage();
}

void CounterAttackMode::ShowCount() {
    if (_lblTotalFish.IsAlive()) _lblTotalFish->SetFormat(Counter::CountFormat, _currentEat, _totalRequired);
}

void CounterAttackMode::ClearStage() {
    if (GameManager* gm = _gameManager.get()) gm->GameClear();
}

// ---- the clock ----

void CounterAttackMode::ShowClock() {
    if (_lblTimer.IsAlive()) _lblTimer->SetText(ClockText(_startTimer));
}

void CounterAttackMode::Update() {
    if (!_shouldUpdate) return;
    _startTimer -= engine::Time::deltaTime();
    ShowClock();
    if (_startTimer > 0.f) return;
    // Switched off before the outcome is reported, so the next frame cannot report it again.
    _shouldUpdate = false;
    // On an ordinary stage the goal is out of reach, so running out of time is always the end.
    if (Counter::ClearsAtTimeOut(_currentEat, _totalRequired))
        ClearStage();
    else if (GameManager* gm = _gameManager.get())
        gm->GameOver();
}

// ---- registration ----

void CounterAttackMode::Reflect(engine::TypeInfo<CounterAttackMode>& t) {
    using C = CounterAttackMode;
    // _gameManager is optional because GetGameManager supplies it at run time.
    t.Field("_bonusStageType", &C::_bonusStageType)
        .Field("_lblTimer", &C::_lblTimer)
        .Field("_lblTotalFish", &C::_lblTotalFish)
        .Field("_startTimer", &C::_startTimer)
        .Field("_totalRequired", &C::_totalRequired)
        .Field("_currentEat", &C::_currentEat)
        .Field("_listFishOnHub", &C::_listFishOnHub)
        .Field("_gameManager", &C::_gameManager)
        .Field("_shouldUpdate", &C::_shouldUpdate)
        .Field("CurrentStage", &C::CurrentStage)
        .Optional("_gameManager")
        .Property("Time_Remain", [](const C&) { return std::string(Time_Remain); })
        .Property("RemainSecond", &C::GetRemainSecond);
    t.Method("GetRemainSecond", &C::GetRemainSecond)
        .Method("GetGameManager", &C::GetGameManager)
        .Method("EatFish", &C::EatFish)
        .Method("EataStarFish", &C::EataStarFish)
        .Method("EatPearl", &C::EatPearl)
        .Method("ClearStage", &C::ClearStage)
        .Method("InitStats", &C::InitStats);
}

// The statics, for the driver: `call CounterAttackMode GetAddTimeForStage 40` reaches the component, so
// the app-wide carried time is also a static class of its own.
FINBITE_REGISTER(engine::RegisterStatic("TimeAttack", [](engine::StaticInfo& s) {
    // The property and the two methods share one saved value, so a change through either shows in
    // both.
    s.Property("TimeRemain", &CounterAttackMode::GetTimeRemain, &CounterAttackMode::SetTimeRemain)
        .Method("GetTimeRemain", &CounterAttackMode::GetTimeRemain)
        .Method("SetTimeRemain", &CounterAttackMode::SetTimeRemain)
        .Method("GetAddTimeForStage", &CounterAttackMode::GetAddTimeForStage);
}))

FINBITE_REGISTER_COMPONENT(CounterAttackMode)

}  // namespace game

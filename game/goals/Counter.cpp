#include "game/goals/Counter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/time/Time.h"
#include "engine/ui/TextFormat.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"

namespace game {

// ---- the stage lists ----

bool Counter::IsBonusStage(int stage) {
    return std::find(ListStageBonus.begin(), ListStageBonus.end(), stage) != ListStageBonus.end();
}

bool Counter::HasFourKindsOfFish(int stage) {
    return std::find(ListStage4KindOfFish.begin(), ListStage4KindOfFish.end(), stage) != ListStage4KindOfFish.end();
}

std::optional<Counter::BonusStats> Counter::StatsFor(int stage) {
    for (const BonusStats& s : BonusStages)
        if (s.stage == stage) return s;
    return std::nullopt;
}

bool Counter::ClearsAtTimeOut(int eaten, int required) {
    // 80 % truncated, in whole numbers: 38 asks for 31, 6 for 5. Wide, so "never reached" goals stay sound.
    return static_cast<long long>(eaten) > static_cast<long long>(required) * 4 / 5;
}

std::string Counter::ClockText(float secondsLeft) {
    // Whole seconds, truncated: the last second reads "00:00".
    const long long s = secondsLeft > 0.f ? static_cast<long long>(secondsLeft) : 0;
    return engine::TextFormat::Format(TimerFormat, s / 60, s % 60);
}

void Counter::ApplySlots(std::span<const engine::Ref<engine::GameObject>> slots, const BonusStats& stats) {
    for (std::size_t i = 1; i < slots.size(); ++i)
        if (slots[i].IsAlive()) slots[i]->SetActive(false);
    if (slots.empty() || !slots[0].IsAlive()) return;
    if (stats.firstSlot == FirstSlot::Shown) slots[0]->SetActive(true);
    if (stats.firstSlot == FirstSlot::Hidden) slots[0]->SetActive(false);
}

void Counter::TidyFourthSlot(std::span<const engine::Ref<engine::GameObject>> slots, int stage) {
    if (slots.empty() || HasFourKindsOfFish(stage)) return;
    if (slots.back().IsAlive()) slots.back()->SetActive(false);
}

// ---- lifecycle ----

void Counter::OnEnable() {
    if (_subscribedSpawn) return;
    CommonDefine::SpawnGameManager.Add(this, &Counter::GetGameManager);
    _subscribedSpawn = true;
}

void Counter::OnDisable() {
    if (!_subscribedSpawn) return;
    CommonDefine::SpawnGameManager.Remove(this, &Counter::GetGameManager);
    _subscribedSpawn = false;
}

void Counter::Start() { SetUp(); }

void Counter::OnDestroy() { Unsubscribe(); }

void Counter::SetUp() {
    if (_setUp) return;
    _setUp = true;
    CurrentStage = CommonDefine::GetCurrentStage();
    TidyFourthSlot(_listFishOnHub, CurrentStage);
    if (!IsBonusStage(CurrentStage)) {
        // An ordinary stage is won by growing: no clock, no count.
        gameObject().SetActive(false);
        return;
    }
    InitStats(CurrentStage);
    _currentEat = 0;
    // The stage's whole time shows while the fish drops in.
    if (LblTimer.IsAlive()) LblTimer->SetText(ClockText(_startTimer));
}

void Counter::InitStats(int stage) {
    const std::optional<BonusStats> stats = StatsFor(stage);
    if (!stats) return;
    _bonusStageType = stats->type;
    _totalRequired = stats->required;
    _startTimer = stats->seconds;
    ApplySlots(_listFishOnHub, *stats);
}

// ---- counting ----

void Counter::GetGameManager(GameManager* gm) {
    SetUp();
    // The set-up switches the counter off on an ordinary stage: nothing to count there.
    if (!gameObject().activeInHierarchy() || !gm) return;
    _gameManager = gm;
    Unsubscribe();
    if (auto* player = dynamic_cast<PlayerController*>(gm->Player())) {
        switch (_bonusStageType) {
            case BonusStageType::EatPearl: player->EataPearl.Add(this, &Counter::EatPearl); break;
            case BonusStageType::EataStarFish: player->EataStarFish.Add(this, &Counter::EataStarFish); break;
            case BonusStageType::EatFish: player->EatFish.Add(this, &Counter::EatFish); break;
            default: break;
        }
        _listenedPlayer = player;
    }
    ShowCount();
}

void Counter::Unsubscribe() {
    PlayerController* player = _listenedPlayer.get();
    if (!player) return;
    player->EataPearl.Remove(this, &Counter::EatPearl);
    player->EataStarFish.Remove(this, &Counter::EataStarFish);
    player->EatFish.Remove(this, &Counter::EatFish);
    _listenedPlayer = nullptr;
}

void Counter::EatFish(FishSize) { CountMeal(); }
void Counter::EataStarFish() { CountMeal(); }
void Counter::EatPearl() { CountMeal(); }

void Counter::CountMeal() {
    ++_currentEat;
    ShowCount();
    // Exactly at the goal: meals after it keep counting without ending the stage again.
    if (_currentEat == _totalRequired) ClearStage();
}

void Counter::ShowCount() {
    if (LblTotalFish.IsAlive()) LblTotalFish->SetFormat(CountFormat, _currentEat, _totalRequired);
}

void Counter::ClearStage() {
    if (GameManager* gm = _gameManager.get()) gm->GameClear();
}

// ---- the clock ----

void Counter::Update() {
    // Stopped until the stage manager is there (its scene loads after this one), during the drop-in,
    // while paused, and from the moment the stage has ended (a clear plays on before its panel shows).
    GameManager* gm = _gameManager.get();
    if (!gm || !gm->IsPlayingGame || gm->IsGameEnd) return;
    _startTimer -= engine::Time::deltaTime();
    if (LblTimer.IsAlive()) LblTimer->SetText(ClockText(_startTimer));
    if (_startTimer > 0.f) return;
    // Checked every frame while the stage goes on; the stage manager ignores an end after the first.
    if (ClearsAtTimeOut(_currentEat, _totalRequired))
        ClearStage();
    else
        gm->GameOver();
}

// ---- registration ----

void Counter::Reflect(engine::TypeInfo<Counter>& t) {
    engine::RegisterEnum<BonusStageType>("BonusStageType", {{"EatFish", BonusStageType::EatFish},
                                                            {"EataStarFish", BonusStageType::EataStarFish},
                                                            {"EatPearl", BonusStageType::EatPearl},
                                                            {"AttackModeStage", BonusStageType::AttackModeStage}});
    using C = Counter;
    t.Field("_bonusStageType", &C::_bonusStageType)
        .Field("LblTimer", &C::LblTimer)
        .Field("LblTotalFish", &C::LblTotalFish)
        .Field("_startTimer", &C::_startTimer)
        .Field("_totalRequired", &C::_totalRequired)
        .Field("_currentEat", &C::_currentEat)
        .Field("_listFishOnHub", &C::_listFishOnHub)
        .Field("_gameManager", &C::_gameManager)
        .Field("CurrentStage", &C::CurrentStage)
        .Optional("_gameManager")
        .Property("ListStageBonus",
                  [](const C&) { return std::vector<int>(ListStageBonus.begin(), ListStageBonus.end()); })
        .Property("ListStage4KindOfFish", [](const C&) {
            return std::vector<int>(ListStage4KindOfFish.begin(), ListStage4KindOfFish.end());
        });
    t.Method("GetGameManager", &C::GetGameManager)
        .Method("EatFish", &C::EatFish)
        .Method("EataStarFish", &C::EataStarFish)
        .Method("EatPearl", &C::EatPearl)
        .Method("ClearStage", &C::ClearStage)
        .Method("InitStats", &C::InitStats);
}

FINBITE_REGISTER_COMPONENT(Counter)

}  // namespace game

/*
 * A coroutine alternates waits with batches, and each batch copies a template until the record's
 * rate or its total stops it. `_currentBalance` joins the parts: Start loads the first entry, the
 * player's growth event swaps it through UpLevel, and the wait and the batch each read it when
 * they begin. Start therefore has to fill the record and switch the templates off before the first
 * batch runs. OnDestroy takes back the subscription that Start made.
 */
#include "game/sea/SpawnFish.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/SpawnerStage.h"

namespace game {

Fish* SpawnFish::FishPrefap() const { return _fishPrefap.IsAlive() ? _fishPrefap.get() : nullptr; }

// ---- balance ----

void SpawnFish::UpLevel(FishSize nextFish) {
    // An index past the end of the list leaves the present record in force: with 3 records, size 3
    // or higher changes nothing.
    const auto index = static_cast<std::size_t>(nextFish);
    if (index < _listBalance.size()) _currentBalance = _listBalance[index];
}

void SpawnFish::UpdateCurrentBalanceInfo() {
    if (!_listBalance.empty()) _currentBalance = _listBalance[0];
}

void SpawnFish::Fetch() { _fishPrefap = GetComponentInChildren<Fish>(); }

// ---- the schedule ----

void SpawnFish::Start() {
    // The count is a reflected field, so it may arrive with a stored value; the cap has to start
    // from zero.
    _currentQuantity = 0;
    _player = spawner_stage::Player();
    if (PlayerController* player = _player.get()) player->Uplevel.Add(this, &SpawnFish::UpLevel);
    // Passing `true` widens the search to inactive children, so a template that is already
    // switched off is found too.
    if (!_fishPrefap.IsAlive()) _fishPrefap = GetComponentInChildren<Fish>(true);
    if (Fish* prefab = FishPrefap()) prefab->gameObject().SetActive(false);
    for (const engine::Ref<Fish>& prefab : _listPrefabs)
        if (prefab.IsAlive()) prefab->gameObject().SetActive(false);
    UpdateCurrentBalanceInfo();
    if (_shouldSpawnFromBegin) SpawnBatch();
    // Schedule waits before it spawns, so this adds no second batch on top of the opening one.
    StartCoroutine(Schedule());
}

void SpawnFish::OnDestroy() {
    if (PlayerController* player = _player.get()) player->Uplevel.Remove(this, &SpawnFish::UpLevel);
}

engine::Routine SpawnFish::Schedule() {
    while (true) {
        // The wait of the record in force when it begins; a growth during the wait changes the next one.
        co_await engine::WaitForSeconds(_currentBalance.TimeSpawn);
        SpawnBatch();
    }
}

void SpawnFish::SpawnBatch() {
    if (spawner_stage::IsGameEnd()) return;
    const Fish* prefab = nullptr;
    if (_shouldRandomOnListPrefabs) {
        if (!_listPrefabs.empty()) {
            // The upper bound is exclusive, so 3 prefabs give index 0, 1 or 2. A dead pick is not
            // redrawn; this batch is skipped.
            const engine::Ref<Fish>& pick =
                _listPrefabs[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(_listPrefabs.size())))];
            prefab = pick.IsAlive() ? pick.get() : nullptr;
        }
    } else {
        prefab = FishPrefap();
    }
    if (!prefab || _currentBalance.RateSpawn <= 0) return;

    const glm::vec3 origin = transform().position();
    int spawned = 0;
    // With TotalQuantity 10 and RateSpawn 4, successive batches bring 4, 4, 2 and then none. If a
    // later record raises the total to 15, the next ones bring 4 and 1.
    while (_currentQuantity < _currentBalance.TotalQuantity && spawned < _currentBalance.RateSpawn) {
        Fish* fish = engine::Instantiate(*prefab, &transform());
        if (!fish) return;
        fish->gameObject().SetActive(true);
        // Placed before SetupForFish, so the setup already finds the fish at its final position.
        fish->transform().SetPosition(
            {origin.x + SpawnOffsetX, origin.y + engine::Random::Range(0.f, _currentBalance.RangeSpawn), origin.z});
        fish->SetupForFish();
        ++_currentQuantity;
        ++spawned;
    }
}

// ---- registration ----

void SpawnFish::Reflect(engine::TypeInfo<SpawnFish>& t) {
    using S = SpawnFish;
    t.Field("_fishPrefap", &S::_fishPrefap)
        .Field("_shouldRandomOnListPrefabs", &S::_shouldRandomOnListPrefabs)
        .Field("_listPrefabs", &S::_listPrefabs)
        .Field("_rangeSpawn", &S::_rangeSpawn)
        .Field("_currentQuantity", &S::_currentQuantity)
        .Field("_gizmosColor", &S::_gizmosColor)
        .Field("_listBalance", &S::_listBalance)
        .Field("_currentBalance", &S::_currentBalance)
        .Field("_shouldSpawnFromBegin", &S::_shouldSpawnFromBegin)
        .Optional("_fishPrefap")
        .Method("UpLevel", &S::UpLevel)
        .Method("UpdateCurrentBalanceInfo", &S::UpdateCurrentBalanceInfo)
        .Method("Fetch", &S::Fetch);
}

FINBITE_REGISTER_COMPONENT(SpawnFish)

}  // namespace game

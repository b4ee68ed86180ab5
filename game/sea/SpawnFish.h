#pragma once
// SpawnFish: brings single fish into a stage on a schedule that follows the player's growth. It keeps
// its template fish inside itself (switched off) and copies it for every new fish, which appears just
// right of the spawner somewhere in the record's band above it and sets off toward the middle.
//
// The record in force (`_currentBalance`) is the entry of `_listBalance` for the player's size. Its
// TotalQuantity caps the fish produced over the whole stage, counted from the start and never going
// down (eaten fish are not replaced); a later record with a larger total lets the spawner make up the
// difference. Nothing comes while the stage is over, but the schedule runs on, so spawning resumes
// after a continue. Main thread only; a batch runs within one frame.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "game/sea/BalanceInfo.h"
#include "game/stage/IStageSpawner.h"
#include "game/stage/StageEnums.h"

namespace game {

class Fish;
class PlayerController;

class SpawnFish : public engine::Behaviour, public IStageSpawner {
public:
    static void Reflect(engine::TypeInfo<SpawnFish>& t);

    // New fish appear this far right of the spawner.
    static constexpr float SpawnOffsetX = 0.5f;

    // ---- fields, in declaration order ----
private:
    engine::Ref<Fish> _fishPrefap;
    bool _shouldRandomOnListPrefabs = false;
    std::vector<engine::Ref<Fish>> _listPrefabs;
    int _rangeSpawn = 0;  // kept for the scene data; the record's RangeSpawn is what counts
    int _currentQuantity = 0;
    engine::Color _gizmosColor = engine::Color::Black();
    std::vector<BalanceInfo> _listBalance;
    BalanceInfo _currentBalance;
    bool _shouldSpawnFromBegin = true;

public:
    // ---- operations ----
    // The player grew to `nextFish`: its record takes over, when there is one.
    void UpLevel(FishSize nextFish);
    void UpdateCurrentBalanceInfo();
    // Takes the first fish among the active children as the template (a set-up aid).
    void Fetch() override;

    // ---- inspection ----
    int CurrentQuantity() const { return _currentQuantity; }
    const std::vector<engine::Ref<Fish>>& ListPrefabs() const { return _listPrefabs; }
    const BalanceInfo& CurrentBalance() const { return _currentBalance; }
    Fish* FishPrefap() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SpawnBatch();
    engine::Routine Schedule();

    engine::Ref<PlayerController> _player;
};

}  // namespace game

#pragma once
// SpawnSchoolFish: brings schools of fish into a stage. Each school is a fresh "SchoolFish" object
// holding `_numberOfFishSchool` copies of the template, scattered around the school's centre; it
// appears just right of the spawner at a whole-number height above it.
//
// Two schedules:
//   timed (the default): every `_timeSpawn` seconds up to `_rateSpawn` schools (possibly none), the
//     first batch at once when `_shouldSpawnFirstTime` and then exactly one school; `_maxQuantity`
//     caps the schools made, tested once before each batch, so a batch may pass it;
//   balance (`UseBallanceList`): every record's TimeSpawn seconds, RateSpawn schools, with no cap.
// Nothing comes while the stage is over; the schedule runs on regardless. Main thread only.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "game/sea/BalanceInfo.h"
#include "game/stage/StageEnums.h"

namespace game {

class PlayerController;
class SchoolFish;

class SpawnSchoolFish : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<SpawnSchoolFish>& t);

    // New schools appear this far right of the spawner.
    static constexpr float SpawnOffsetX = 0.5f;

    // ---- fields, in declaration order ----
private:
    engine::Ref<engine::GameObject> _fishPrefap;
    float _offsetRandomFrom = 0.f;
    float _offsetRandomTo = 0.f;
    int _numberOfFishSchool = 0;
    int _rangeSpawn = 0;
    int _currentQuantity = 0;
    int _maxQuantity = 0;
    int _rateSpawn = 0;
    float _timeSpawn = 0.f;
    bool _shouldSpawnFirstTime = false;
    engine::Color _gizmosColor = engine::Color::Black();

public:
    bool UseBallanceList = false;

private:
    std::vector<BalanceInfo> _listBalance;
    BalanceInfo _currentBalance;

public:
    // ---- operations ----
    // The player grew to `nextFish`: its record takes over, when there is one.
    void UpLevel(FishSize nextFish);

    // ---- inspection ----
    int CurrentQuantity() const { return _currentQuantity; }
    // The school's fish template (found among the children once the spawner has started), or null.
    engine::GameObject* FishPrefap() const { return _fishPrefap.get(); }
    const BalanceInfo& CurrentBalance() const { return _currentBalance; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine TimedRoutine(float wait);
    engine::Routine BalanceSchedule();
    void BalanceBatch();
    SchoolFish* BuildSchool();

    engine::Ref<PlayerController> _player;
};

}  // namespace game

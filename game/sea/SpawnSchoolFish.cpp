/*
 * Start picks one of two endless schedules, and both build their schools through BuildSchool. A
 * school is filled and set up while its object is still at the world origin, and only then moved
 * beside the spawner with its fish. `_currentQuantity` rises in both modes, but only the timed
 * schedule tests it. Deaths are reported to the school and not to the spawner, so the count never
 * goes down while schools die out.
 */
#include "game/sea/SpawnSchoolFish.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/SchoolFish.h"
#include "game/sea/SpawnerStage.h"

namespace game {

// ---- balance ----

void SpawnSchoolFish::UpLevel(FishSize nextFish) {
    // A size without an entry keeps the present record: in a list of 2, sizes 0 and 1 have one and
    // size 2 does not.
    const auto index = static_cast<std::size_t>(nextFish);
    if (index < _listBalance.size()) _currentBalance = _listBalance[index];
}

// ---- the schedules ----

void SpawnSchoolFish::Start() {
    // An assigned template wins. Otherwise the first child with a Fish serves, and the `true` lets
    // an inactive one be found.
    if (!_fishPrefap.IsAlive())
        if (Fish* first = GetComponentInChildren<Fish>(true)) _fishPrefap = &first->gameObject();
    if (engine::GameObject* prefab = _fishPrefap.get()) prefab->SetActive(false);
    _player = spawner_stage::Player();
    if (PlayerController* player = _player.get()) player->Uplevel.Add(this, &SpawnSchoolFish::UpLevel);
    // Has to come before the schedule starts, since BalanceSchedule reads TimeSpawn for its very
    // first wait.
    if (!_listBalance.empty()) _currentBalance = _listBalance[0];
    _currentQuantity = 0;

    if (!UseBallanceList) {
        // The zero also tells TimedRoutine that this is the opening batch, which is sized
        // differently.
        StartCoroutine(TimedRoutine(_shouldSpawnFirstTime ? 0.f : _timeSpawn));
        return;
    }
    if (_shouldSpawnFirstTime) BalanceBatch();
    StartCoroutine(BalanceSchedule());
}

void SpawnSchoolFish::OnDestroy() {
    if (PlayerController* player = _player.get()) player->Uplevel.Remove(this, &SpawnSchoolFish::UpLevel);
}

engine::Routine SpawnSchoolFish::TimedRoutine(float wait) {
    while (true) {
        co_await engine::WaitForSeconds(wait);
        // With `_maxQuantity` 10 and 9 schools made, the test passes, and a `_rateSpawn` of 3 may
        // take the count to 12.
        if (!spawner_stage::IsGameEnd() && _currentQuantity < _maxQuantity) {
            // The opening batch brings exactly one school; later ones none up to `_rateSpawn`.
            const int schools = wait == 0.f ? 1 : engine::Random::Range(0, _rateSpawn + 1);
            for (int i = 0; i < schools; ++i) BuildSchool();
        }
        wait = _timeSpawn;
    }
}

engine::Routine SpawnSchoolFish::BalanceSchedule() {
    while (true) {
        // TimeSpawn is read as the wait begins and RateSpawn after it ends, so growth during a
        // wait changes the size of the coming batch but not its time.
        co_await engine::WaitForSeconds(_currentBalance.TimeSpawn);
        BalanceBatch();
    }
}

void SpawnSchoolFish::BalanceBatch() {
    if (spawner_stage::IsGameEnd()) return;
    for (int i = 0; i < _currentBalance.RateSpawn; ++i) BuildSchool();
}

// ---- one school ----

SchoolFish* SpawnSchoolFish::BuildSchool() {
    // Counts schools, not fish.
    ++_currentQuantity;
    engine::GameObject* schoolObject = engine::GameObject::Create("SchoolFish");
    auto* school = schoolObject->AddComponent<SchoolFish>();
    // Still at the world origin: the lead fish's first course is drawn from there.
    schoolObject->transform().SetParent(&transform(), true);

    if (const engine::GameObject* prefab = _fishPrefap.get()) {
        for (int i = 0; i < _numberOfFishSchool; ++i) {
            engine::GameObject* copy = engine::Instantiate(*prefab, &schoolObject->transform());
            // A failed copy ends the filling, and the school goes on with the fish it has.
            if (!copy) break;
            copy->SetActive(true);
            const float dx = engine::Random::Range(_offsetRandomFrom, _offsetRandomTo);
            const float dy = engine::Random::Range(_offsetRandomFrom, _offsetRandomTo);
            // Offsets of -1 to 1 scatter the fish over a square 2 units wide around the centre,
            // all at the same depth.
            copy->transform().SetPosition(schoolObject->transform().position() + glm::vec3(dx, dy, 0.f));
            if (Fish* fish = copy->GetComponent<Fish>()) {
                // Only copies that carry a Fish join the list and are watched for death.
                school->ListFish.emplace_back(fish);
                fish->FishDead.Add(school, &SchoolFish::Dead);
                fish->ShouldFollow = true;
            }
        }
    }
    // Needs the complete `ListFish`, so it follows the loop, and it runs before the move below
    // because the first course is drawn from the origin.
    school->SetupSchoolFish();

    const glm::vec3 origin = transform().position();
    // Moving the parent carries the fish along with their scatter intact. A `_rangeSpawn` of 5
    // raises the school by 0 to 4 whole units.
    schoolObject->transform().SetPosition(
        {origin.x + SpawnOffsetX, origin.y + static_cast<float>(engine::Random::Range(0, _rangeSpawn)), origin.z});
    return school;
}

// ---- registration ----

void SpawnSchoolFish::Reflect(engine::TypeInfo<SpawnSchoolFish>& t) {
    using S = SpawnSchoolFish;
    // `_fishPrefap` is optional because Start can find a template among the children.
    t.Field("_fishPrefap", &S::_fishPrefap)
        .Field("_offsetRandomFrom", &S::_offsetRandomFrom)
        .Field("_offsetRandomTo", &S::_offsetRandomTo)
        .Field("_numberOfFishSchool", &S::_numberOfFishSchool)
        .Field("_rangeSpawn", &S::_rangeSpawn)
        .Field("_currentQuantity", &S::_currentQuantity)
        .Field("_maxQuantity", &S::_maxQuantity)
        .Field("_rateSpawn", &S::_rateSpawn)
        .Field("_timeSpawn", &S::_timeSpawn)
        .Field("_shouldSpawnFirstTime", &S::_shouldSpawnFirstTime)
        .Field("_gizmosColor", &S::_gizmosColor)
        .Field("UseBallanceList", &S::UseBallanceList)
        .Field("_listBalance", &S::_listBalance)
        .Field("_currentBalance", &S::_currentBalance)
        .Optional("_fishPrefap")
        .Method("UpLevel", &S::UpLevel);
}

FINBITE_REGISTER_COMPONENT(SpawnSchoolFish)

}  // namespace game

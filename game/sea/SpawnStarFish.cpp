/*
 * Runs an endless timer coroutine that copies a switched-off template item under this spawner,
 * places each copy and hands it to one of two Item motions. Start resets the count and launches
 * the coroutine; after each wait it asks the stage whether play is over and, if not, calls
 * SpawnBatch. The count only rises after that, so it stands for copies attempted since Start, not
 * for starfish still alive, and once it reaches the cap the timer keeps running without adding
 * more.
 */
#include "game/sea/SpawnStarFish.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/sea/Item.h"
#include "game/sea/SpawnerStage.h"

namespace game {

Item* SpawnStarFish::StarFishPrefap() const { return _starFishPrefaps.get(); }

void SpawnStarFish::Start() {
    _currentQuantity = 0;
    if (Item* templ = _starFishPrefaps.get()) templ->gameObject().SetActive(false);
    StartCoroutine(Schedule());
}

engine::Routine SpawnStarFish::Schedule() {
    for (;;) {
        // The delay is drawn anew on each pass and comes before the batch, so with 5 and 10 the
        // first starfish appears after 5 to 10 seconds.
        co_await engine::WaitForSeconds(engine::Random::Range(_minTimeSpawn, _maxTimeSpawn));
        if (!spawner_stage::IsGameEnd()) SpawnBatch();
    }
}

glm::vec3 SpawnStarFish::SpawnPoint() const {
    const glm::vec3 at = transform().position();
    // The listed points are offsets from the spawner, not world positions. The index relies on the
    // integer Range leaving out its upper bound: 3 points give 0, 1 or 2.
    if (!_spawnPointList.empty())
        return at + _spawnPointList[static_cast<std::size_t>(
                        engine::Random::Range(0, static_cast<int>(_spawnPointList.size())))];
    return {at.x + static_cast<float>(engine::Random::Range(0, _rangeSpawn)), at.y, at.z};
}

void SpawnStarFish::SpawnBatch() {
    const Item* templ = _starFishPrefaps.get();
    // With a cap of 50, a count of 49 and a rate of 3, the batch still runs in full and ends at
    // 52.
    if (!templ || _currentQuantity >= _maxQuantiy) return;
    for (int i = 0; i < _rateSpawn; ++i) {
        // Counted before the copy is made, so a failed copy uses up one place and ends the batch.
        ++_currentQuantity;
        Item* star = engine::Instantiate(*templ);
        if (!star) return;
        star->transform().SetParent(&transform(), true);
        star->transform().SetPosition(SpawnPoint());
        star->gameObject().SetActive(true);
        if (_isMoveToBottom)
            star->MoveToBottomWithDuration(_timeFrom, _timeTo, engine::Random::Range(_distanceFrom, _distanceTo));
        else
            star->MoveToTopWithDurationNDistance(_TimeDurationMin, _TimeDurationMax, _MoveDistanceMin, _MoveDistanceMax);
    }
}

void SpawnStarFish::Reflect(engine::TypeInfo<SpawnStarFish>& t) {
    using S = SpawnStarFish;
    t.Field("_starFishPrefaps", &S::_starFishPrefaps)
        .Field("_minTimeSpawn", &S::_minTimeSpawn)
        .Field("_maxTimeSpawn", &S::_maxTimeSpawn)
        .Field("_spawnPointList", &S::_spawnPointList)
        .Field("_rangeSpawn", &S::_rangeSpawn)
        .Field("_currentQuantity", &S::_currentQuantity)
        .Field("_maxQuantiy", &S::_maxQuantiy)
        .Field("_rateSpawn", &S::_rateSpawn)
        .Field("_gizmosColor", &S::_gizmosColor)
        .Field("_isMoveToBottom", &S::_isMoveToBottom)
        .Field("_timeFrom", &S::_timeFrom)
        .Field("_timeTo", &S::_timeTo)
        .Field("_distanceFrom", &S::_distanceFrom)
        .Field("_distanceTo", &S::_distanceTo)
        .Field("_useCustom", &S::_useCustom)
        .Field("_TimeDurationMin", &S::_TimeDurationMin)
        .Field("_TimeDurationMax", &S::_TimeDurationMax)
        .Field("_MoveDistanceMin", &S::_MoveDistanceMin)
        .Field("_MoveDistanceMax", &S::_MoveDistanceMax)
        .Method("SpawnBatch", &S::SpawnBatch);
}

FINBITE_REGISTER_COMPONENT(SpawnStarFish)

}  // namespace game

/*
 * A single endless coroutine alternates batches with freshly drawn waits, and each batch copies
 * the template and hands the copy's movement to its Item. No count is kept between batches, so
 * nothing here caps how many jellyfish are about.
 */
#include "game/sea/SpawnJellyFish.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/sea/Item.h"
#include "game/sea/SpawnerStage.h"

namespace game {

void SpawnJellyFish::Start() {
    if (engine::GameObject* templ = _jellyFishPrefap.get()) templ->SetActive(false);
    StartCoroutine(Schedule());
}

engine::Routine SpawnJellyFish::Schedule() {
    // A zero first wait brings the opening batch without the usual delay.
    float wait = 0.f;
    for (;;) {
        co_await engine::WaitForSeconds(wait);
        // The stage test sits here and not in SpawnBatch, so a direct call to SpawnBatch spawns
        // even when the stage is over.
        if (!spawner_stage::IsGameEnd()) SpawnBatch();
        wait = engine::Random::Range(_minTimeSpawn, _maxTimeSpawn);
    }
}

void SpawnJellyFish::SpawnBatch() {
    const engine::GameObject* templ = _jellyFishPrefap.get();
    if (!templ) return;
    // 1 to rate - 1 of them: the upper end of the draw never comes up.
    const int count = engine::Random::Range(1, _rateSpawn);
    const glm::vec3 at = transform().position();
    // A `_rateSpawn` of 4 gives 1, 2 or 3 jellyfish; the default of 2 gives exactly one.
    for (int i = 0; i < count; ++i) {
        engine::GameObject* jelly = engine::Instantiate(*templ, &transform());
        if (!jelly) return;
        jelly->SetActive(true);
        // A `_rangeSpawn` of 4 shifts x by 0, 1, 2 or 3, and two of a batch may draw the same
        // step; the default of 1 leaves x unshifted.
        jelly->transform().SetPosition({at.x + static_cast<float>(engine::Random::Range(0, _rangeSpawn)), at.y, at.z});
        if (Item* item = jelly->GetComponent<Item>()) item->MoveToTopWithDuration(RiseSecondsMin, RiseSecondsMax, _distanceMove);
    }
}

void SpawnJellyFish::Reflect(engine::TypeInfo<SpawnJellyFish>& t) {
    using S = SpawnJellyFish;
    t.Field("_jellyFishPrefap", &S::_jellyFishPrefap)
        .Field("_distanceMove", &S::_distanceMove)
        .Field("_minTimeSpawn", &S::_minTimeSpawn)
        .Field("_maxTimeSpawn", &S::_maxTimeSpawn)
        .Field("_rangeSpawn", &S::_rangeSpawn)
        .Field("_rateSpawn", &S::_rateSpawn)
        .Field("_gizmosColor", &S::_gizmosColor)
        .Method("SpawnBatch", &S::SpawnBatch);
}

FINBITE_REGISTER_COMPONENT(SpawnJellyFish)

}  // namespace game

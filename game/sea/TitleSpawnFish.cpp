/*
 * Fills the title screen by a coroutine that spawns first and waits afterwards. SpawnBatch reads
 * the markers and the spawner's position anew each time, so moved markers count from the next
 * batch on. The count only rises after Start, and once it reaches the total the coroutine keeps
 * waking without adding fish.
 */
#include "game/sea/TitleSpawnFish.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/sea/Fish.h"

namespace game {

namespace {

// A marker's world position; a missing one counts as the origin.
glm::vec3 At(const engine::Ref<engine::Transform>& marker) {
    return marker.IsAlive() ? marker->position() : glm::vec3(0.f);
}

}  // namespace

void TitleSpawnFish::Start() {
    _currentQuantity = 0;
    // The template waits, switched off, inside the spawner.
    if (_fishPrefap.IsAlive()) _fishPrefap->gameObject().SetActive(false);
    // Started last: the coroutine spawns before its first wait, so the count must already be zero.
    StartCoroutine(Schedule());
}

engine::Routine TitleSpawnFish::Schedule() {
    while (true) {
        SpawnBatch();
        co_await engine::WaitForSeconds(_timeSpawn);
    }
}

void TitleSpawnFish::SpawnBatch() {
    // This skips one batch and leaves the schedule running.
    if (_rateSpawn <= 0.f || !_fishPrefap.IsAlive()) return;
    const Fish& prefab = *_fishPrefap;
    // Each pair is low end first, and only one coordinate of each marker matters: x for left and
    // right, y for bottom and top.
    const glm::vec2 horizontal{At(_limitLeft).x, At(_limitRight).x};
    const glm::vec2 vertical{At(_limitBottom).y, At(_limiTop).y};
    const glm::vec3 origin = transform().position();
    int spawned = 0;
    // The rate is a float compared with a whole count, so a fraction rounds up: 2.5 lets 0, 1 and
    // 2 pass and gives three fish.
    while (_currentQuantity < _totalQuantity && static_cast<float>(spawned) < _rateSpawn) {
        Fish* fish = engine::Instantiate(prefab, &transform());
        if (!fish) return;
        fish->gameObject().SetActive(true);
        fish->transform().SetPosition({origin.x + SpawnOffsetX, origin.y + engine::Random::Range(0.f, _rangeSpawn), origin.z});
        fish->SetupForTitleFish(glm::vec3(0.f), horizontal, vertical);
        // Counted only once the copy exists, so a failed copy takes no place in the total.
        ++_currentQuantity;
        ++spawned;
    }
}

void TitleSpawnFish::Reflect(engine::TypeInfo<TitleSpawnFish>& t) {
    using S = TitleSpawnFish;
    t.Field("_gizmosColor", &S::_gizmosColor)
        .Field("_fishPrefap", &S::_fishPrefap)
        .Field("_totalQuantity", &S::_totalQuantity)
        .Field("_timeSpawn", &S::_timeSpawn)
        .Field("_rangeSpawn", &S::_rangeSpawn)
        .Field("_rateSpawn", &S::_rateSpawn)
        .Field("_currentQuantity", &S::_currentQuantity)
        .Field("_limitLeft", &S::_limitLeft)
        .Field("_limitRight", &S::_limitRight)
        .Field("_limiTop", &S::_limiTop)
        .Field("_limitBottom", &S::_limitBottom)
        .Optional("_fishPrefap")
        .Optional("_limitLeft")
        .Optional("_limitRight")
        .Optional("_limiTop")
        .Optional("_limitBottom");
}

FINBITE_REGISTER_COMPONENT(TitleSpawnFish)

}  // namespace game

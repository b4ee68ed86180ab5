/*
 * Start commits the spawner to one mode, and both modes get their monsters from PlaceMonster.
 * Crossing is driven by a coroutine that loops on a timer. Roaming is a chain of events: one
 * delayed first monster, after which each death leads to the next through OnMonsterFishDead.
 * Facing and crossing direction both depend on the sign of the monster's local x, so they are
 * worked out only after it has been placed and parented.
 */
#include "game/sea/SpawnMonsterFish.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/sea/Fish.h"
#include "game/sea/SpawnerStage.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStageEffects.h"
#include "game/state/SoundManager.h"

namespace game {

// ---- placement ----

Fish* SpawnMonsterFish::PlaceMonster(bool roaming) {
    if (!_monsterPrefaps.IsAlive()) return nullptr;
    // Without a parent the copy starts where the template is.
    Fish* monster = engine::Instantiate(*_monsterPrefaps);
    if (!monster) return nullptr;
    // Subscribed while the copy is still switched off, so the handlers are in place before the
    // monster becomes active. A crossing monster gets none, and its death starts nothing here.
    if (roaming) {
        monster->FishDead.Add(this, &SpawnMonsterFish::OnMonsterFishDead);
        monster->ToLimitHorizontal.Add(this, &SpawnMonsterFish::ToHorizontalLimit);
    }
    // The point supplies x and z, while the height is drawn: with the spawner at y -2 and
    // `_rangeSpawnY` 4, y is -2, -1, 0 or 1. Without points the copy stays where it started.
    if (!_spawnPointList.empty()) {
        const glm::vec3 p = _spawnPointList[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(_spawnPointList.size())))];
        const glm::vec3 origin = transform().position();
        monster->transform().SetPosition(
            {origin.x + p.x, origin.y + static_cast<float>(engine::Random::Range(0, _rangeSpawnY)), origin.z + p.z});
    }
    monster->gameObject().SetActive(true);
    // Keeps the world position while making the local one relative to the spawner, which
    // FaceAwayFromItsSide and the crossing go by.
    monster->transform().SetParent(&transform(), true);
    return monster;
}

void SpawnMonsterFish::FaceAwayFromItsSide(Fish& monster) {
    engine::Transform& t = monster.transform();
    glm::vec3 scale = t.localScale();
    // Taking the absolute value first makes the result independent of the template's own sign: a
    // scale of 1 becomes -1 at x 12 and stays 1 at x -12. Zero counts as the left side.
    scale.x = t.localPosition().x > 0.f ? -std::abs(scale.x) : std::abs(scale.x);
    t.SetLocalScale(scale);
}

void SpawnMonsterFish::MarkMonster(engine::Transform& monster) {
    if (GameManager* stage = SceneSingleton<GameManager>::Instance())
        if (IStageEffects* effects = stage->Effects()) effects->AddWarningMark(&monster);
}

Fish* SpawnMonsterFish::MonsterPrefap() const { return _monsterPrefaps.get(); }

void SpawnMonsterFish::Start() {
    if (_monsterPrefaps.IsAlive()) _monsterPrefaps->gameObject().SetActive(false);
    if (!_shouldSpawnAfterDead) {
        // The drawn wait here lacks CrossingPause, which is added from the second round on.
        StartCoroutine(CrossingRoutine(_shouldSpawnFromStart ? 0.f : engine::Random::Range(_minTimeSpawn, _maxTimeSpawn)));
        return;
    }
    _currentQuantity = 0;
    StartCoroutine(FirstRoamingMonster());
}

// ---- crossing ----

engine::Routine SpawnMonsterFish::CrossingRoutine(float wait) {
    while (true) {
        co_await engine::WaitForSeconds(wait);
        if (!spawner_stage::IsGameEnd()) SpawnCrossingMonster();
        // With limits of 4 and 8 seconds, the next round comes 7 to 11 seconds later. A round that
        // falls while the stage is over is dropped, not made up.
        wait = engine::Random::Range(_minTimeSpawn, _maxTimeSpawn) + CrossingPause;
    }
}

void SpawnMonsterFish::SpawnCrossingMonster() {
    Fish* monster = PlaceMonster(false);
    if (!monster) return;
    // The crossing moves it, never its own wandering.
    monster->ShouldFollow = true;
    FaceAwayFromItsSide(*monster);
    engine::Transform& t = monster->transform();
    // The same test as in FaceAwayFromItsSide, so the monster swims the way it faces.
    const float s = t.localPosition().x > 0.f ? -1.f : 1.f;

    // A `_minTimeSpawn` of 8 gives a crossing of 6 to 8 seconds.
    const float duration = engine::Random::Range(ShortestCrossingShare * _minTimeSpawn, _minTimeSpawn);
    // The callback runs much later, so it holds a Ref it can test for life instead of a bare
    // pointer.
    const engine::Ref<Fish> crossing = monster;
    // With `_distanceMove` 40, a monster at local x 20 ends at -20, and one at -20 ends at 20.
    engine::tween::LocalMoveX(t, t.localPosition().x + s * _distanceMove, duration)
        .SetEase(engine::tween::Ease::Linear)
        .SetTarget(monster)
        .OnComplete([crossing] {
            if (!crossing.IsAlive()) return;
            if (engine::World* world = engine::World::CurrentOrNull()) world->Destroy(&crossing->gameObject());
        });
    MarkMonster(t);
}

// ---- roaming ----

engine::Routine SpawnMonsterFish::FirstRoamingMonster() {
    // A `_minTimeSpawn` of 4 puts the first monster 2 to 4 seconds after the start.
    co_await engine::WaitForSeconds(engine::Random::Range(0.5f * _minTimeSpawn, _minTimeSpawn));
    SpawnRoamingMonster();
}

void SpawnMonsterFish::SpawnRoamingMonster() {
    // A monster due while the stage is over waits until it goes on (after a continue).
    if (spawner_stage::IsGameEnd()) {
        StartCoroutine(SpawnWhenTheStageGoesOn());
        return;
    }
    if (SoundManager* sound = Singleton<SoundManager>::Instance())
        sound->PlaySound("SE_Wave_" + std::to_string(engine::Random::Range(1, 3)), false);
    // Goes up with each appearance and is not lowered by a death, so it counts the monsters
    // brought so far, not those alive.
    ++_currentQuantity;
    Fish* monster = PlaceMonster(true);
    if (!monster) return;
    monster->ShouldFollow = false;
    FaceAwayFromItsSide(*monster);
    MarkMonster(monster->transform());
}

void SpawnMonsterFish::OnMonsterFishDead(Fish* /*fish*/, bool /*byPlayer*/) {
    if (spawner_stage::IsGameEnd()) {
        // The cap does not hold here: a monster lost with the stage comes back with it.
        StartCoroutine(SpawnWhenTheStageGoesOn());
        return;
    }
    // With `_maxQuantity` 3, the first two deaths each bring a successor; the third finds the
    // count at 3 and the chain ends.
    if (_currentQuantity >= _maxQuantity) return;
    // Bound to this spawner because the callback captures `this`. If the stage ends during the
    // delay, SpawnRoamingMonster notices and switches to waiting.
    engine::tween::Sequence()
        .SetTarget(this)
        .AppendInterval(engine::Random::Range(MinReplaceSeconds, MaxReplaceSeconds))
        .AppendCallback([this] { SpawnRoamingMonster(); });
}

// Polls instead of listening for an event, so a monster may appear up to one check interval after
// the stage goes on.
engine::Routine SpawnMonsterFish::SpawnWhenTheStageGoesOn() {
    while (spawner_stage::IsGameEnd()) co_await engine::WaitForSeconds(GameEndCheckSeconds);
    SpawnRoamingMonster();
}

void SpawnMonsterFish::ToHorizontalLimit(engine::Transform* fish) {
    if (fish) MarkMonster(*fish);
}

// ---- registration ----

void SpawnMonsterFish::Reflect(engine::TypeInfo<SpawnMonsterFish>& t) {
    using S = SpawnMonsterFish;
    // `_monsterPrefaps` may be left unset; PlaceMonster then returns null and both modes bring
    // nothing.
    t.Field("_spawnPointList", &S::_spawnPointList)
        .Field("_monsterPrefaps", &S::_monsterPrefaps)
        .Field("_minTimeSpawn", &S::_minTimeSpawn)
        .Field("_maxTimeSpawn", &S::_maxTimeSpawn)
        .Field("_rangeSpawnY", &S::_rangeSpawnY)
        .Field("_shouldSpawnFromStart", &S::_shouldSpawnFromStart)
        .Field("_gizmosColor", &S::_gizmosColor)
        .Field("_distanceMove", &S::_distanceMove)
        .Field("_shouldSpawnAfterDead", &S::_shouldSpawnAfterDead)
        .Field("_maxQuantity", &S::_maxQuantity)
        .Field("_currentQuantity", &S::_currentQuantity)
        .Optional("_monsterPrefaps")
        .Method("OnMonsterFishDead", &S::OnMonsterFishDead)
        .Method("ToHorizontalLimit", &S::ToHorizontalLimit);
}

FINBITE_REGISTER_COMPONENT(SpawnMonsterFish)

}  // namespace game

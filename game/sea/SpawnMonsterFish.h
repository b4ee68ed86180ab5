#pragma once
// SpawnMonsterFish: brings monsters into a stage, behind a warning mark at the screen's edge. It keeps
// its template monster inside itself (switched off) and copies it for every monster, placed at one of
// its spawn points at a whole-number height above it. Two modes:
//
//   crossing (the default): every few seconds a monster swims straight across the stage once, a
//     fixed distance away from the side it came in on, and is gone at the far end. The crossing is a
//     tween bound to the monster, so a monster that dies on the way takes its crossing with it.
//     Crossings are neither counted nor capped.
//   roaming (`_shouldSpawnAfterDead`): one monster at a time wanders the stage like any fish (its
//     template sets itself up when it starts); when it dies another comes a few seconds later, up to
//     `_maxQuantity` in the stage. One that dies while the stage is over is replaced once the stage
//     goes on (after a continue), whatever the cap. Each bounce off a side shows the mark again.
//
// Nothing comes while the stage is over. Main thread only.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"

namespace engine {
class Transform;
}

namespace game {

class Fish;

class SpawnMonsterFish : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<SpawnMonsterFish>& t);

    // The next crossing comes this long after the drawn wait, counted from the previous appearance.
    static constexpr float CrossingPause = 3.f;
    // A crossing lasts between this share of `_minTimeSpawn` and all of it.
    static constexpr float ShortestCrossingShare = 0.75f;
    // A roaming monster that died while the stage was over is replaced once this check finds it going on.
    static constexpr float GameEndCheckSeconds = 2.f;
    static constexpr float MinReplaceSeconds = 1.5f;
    static constexpr float MaxReplaceSeconds = 4.5f;

    // ---- fields, in declaration order ----
private:
    std::vector<glm::vec3> _spawnPointList;
    engine::Ref<Fish> _monsterPrefaps;
    float _minTimeSpawn = 0.f;
    float _maxTimeSpawn = 0.f;
    int _rangeSpawnY = 0;
    bool _shouldSpawnFromStart = false;
    engine::Color _gizmosColor = engine::Color::Black();
    float _distanceMove = 40.f;
    bool _shouldSpawnAfterDead = false;
    int _maxQuantity = 20;
    int _currentQuantity = 0;

public:
    // ---- operations ----
    // Handlers subscribed to every roaming monster.
    void OnMonsterFishDead(Fish* fish, bool byPlayer);
    void ToHorizontalLimit(engine::Transform* fish);

    // ---- inspection ----
    int CurrentQuantity() const { return _currentQuantity; }
    Fish* MonsterPrefap() const;

protected:
    void Start() override;

private:
    // A copy of the template at a spawn point, switched on, under the spawner; null without a template.
    // A roaming one is watched for its death and its bounces.
    Fish* PlaceMonster(bool roaming);
    engine::Routine CrossingRoutine(float wait);
    void SpawnCrossingMonster();
    engine::Routine FirstRoamingMonster();
    void SpawnRoamingMonster();
    engine::Routine SpawnWhenTheStageGoesOn();
    static void FaceAwayFromItsSide(Fish& monster);
    static void MarkMonster(engine::Transform& monster);
};

}  // namespace game

#pragma once
// SpawnStarFish: brings starfish into the stage, a batch of `_rateSpawn` every random(min, max) seconds,
// at one of its spawn points (or at a whole-number step to its right). They either rise through the
// stage and are gone at the top, or sink to the floor and bob there until someone takes them. The cap
// is tested once per batch, so the last batch may pass it. No starfish come while the stage is over.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"

namespace game {

class Item;

class SpawnStarFish : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<SpawnStarFish>& t);

    int CurrentQuantity() const { return _currentQuantity; }
    Item* StarFishPrefap() const;

    // One batch now (what the schedule runs, cap included).
    void SpawnBatch();

    // ---- fields, in declaration order ----
private:
    engine::Ref<Item> _starFishPrefaps;
    float _minTimeSpawn = 5.f;
    float _maxTimeSpawn = 10.f;
    std::vector<glm::vec3> _spawnPointList;
    int _rangeSpawn = 1;
    int _currentQuantity = 0;
    int _maxQuantiy = 50;
    int _rateSpawn = 1;
    engine::Color _gizmosColor = engine::Color{0.f, 0.f, 0.f, 1.f};
    bool _isMoveToBottom = false;
    float _timeFrom = 3.f;
    float _timeTo = 5.f;
    float _distanceFrom = 5.f;
    float _distanceTo = 8.f;
    bool _useCustom = true;
    float _TimeDurationMin = 15.f;
    float _TimeDurationMax = 25.f;
    float _MoveDistanceMin = 20.f;
    float _MoveDistanceMax = 20.f;

protected:
    void Start() override;

private:
    engine::Routine Schedule();
    glm::vec3 SpawnPoint() const;
};

}  // namespace game

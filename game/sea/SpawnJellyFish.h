#pragma once
// SpawnJellyFish: brings jellyfish up through the stage. From the start of the stage, and then every
// random(min, max) seconds, it lets a batch of 1 to rate - 1 jellyfish rise from the sea floor at
// whole-number steps to the right of the spawner; each rises `_distanceMove` units over 25 to 30 seconds
// and is gone at the top. No new jellyfish come while the stage is over, but the schedule runs on.

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"

namespace game {

class SpawnJellyFish : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<SpawnJellyFish>& t);

    // Each jellyfish rises for a random time in this range.
    static constexpr float RiseSecondsMin = 25.f;
    static constexpr float RiseSecondsMax = 30.f;

    // ---- fields, in declaration order ----
private:
    engine::Ref<engine::GameObject> _jellyFishPrefap;
    float _distanceMove = 22.f;
    float _minTimeSpawn = 4.f;
    float _maxTimeSpawn = 8.f;
    int _rangeSpawn = 1;
    int _rateSpawn = 2;
    engine::Color _gizmosColor = engine::Color{0.f, 0.f, 0.f, 1.f};

public:
    // One batch now (what the schedule runs).
    void SpawnBatch();
    engine::GameObject* JellyFishPrefap() const { return _jellyFishPrefap.get(); }

protected:
    void Start() override;

private:
    engine::Routine Schedule();
};

}  // namespace game

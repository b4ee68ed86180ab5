#pragma once
// TitleSpawnFish: the decorative fish of the title screen. In batches of `_rateSpawn` every
// `_timeSpawn` seconds it copies its template until `_totalQuantity` fish swim, each appearing just
// right of the spawner somewhere in a band `_rangeSpawn` high and wandering inside the box the four
// limit markers give. Title fish never die, so the spawner fills up and then idles. It needs no
// stage. Main thread only.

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

class TitleSpawnFish : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<TitleSpawnFish>& t);

    // New fish appear this far right of the spawner.
    static constexpr float SpawnOffsetX = 0.5f;

    // ---- fields, in declaration order ----
private:
    engine::Color _gizmosColor = engine::Color::Black();
    engine::Ref<Fish> _fishPrefap;
    int _totalQuantity = 0;
    float _timeSpawn = 0.f;
    float _rangeSpawn = 0.f;
    float _rateSpawn = 0.f;
    int _currentQuantity = 0;
    engine::Ref<engine::Transform> _limitLeft;
    engine::Ref<engine::Transform> _limitRight;
    engine::Ref<engine::Transform> _limiTop;
    engine::Ref<engine::Transform> _limitBottom;

public:
    int CurrentQuantity() const { return _currentQuantity; }

protected:
    void Start() override;

private:
    engine::Routine Schedule();
    void SpawnBatch();
};

}  // namespace game

#pragma once
// AutoDestroy: removes a short-lived object (an effect, a burst of particles) once its delay of scaled
// game time has passed, so a pause holds it on screen. An object switched off before then is removed at
// that moment: a pooled or hidden effect never lingers as an inactive leftover.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"

namespace game {

class AutoDestroy : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<AutoDestroy>& t);

    static constexpr float DefaultDelay = 1.5f;

private:
    // Seconds of scaled time from the start step to the destruction.
    float _delayTime = DefaultDelay;

protected:
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine DestroyAfterDelay();
    void DestroyNow();
};

}  // namespace game

#include "game/sea/AutoDestroy.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

void AutoDestroy::Start() { StartCoroutine(DestroyAfterDelay()); }

void AutoDestroy::OnDisable() {
    // Removing the component alone leaves its object be; the object's own destruction needs no second call.
    if (IsDestroying()) return;
    DestroyNow();
}

engine::Routine AutoDestroy::DestroyAfterDelay() {
    co_await engine::WaitForSeconds(_delayTime);
    DestroyNow();
}

void AutoDestroy::DestroyNow() {
    if (engine::World* world = engine::World::CurrentOrNull()) world->Destroy(&gameObject());
}

void AutoDestroy::Reflect(engine::TypeInfo<AutoDestroy>& t) {
    t.Field("_delayTime", &AutoDestroy::_delayTime);
}

FINBITE_REGISTER_COMPONENT(AutoDestroy)

}  // namespace game

/*
 * Turns changes of the enabled flag into OnEnable and OnDisable calls, and passes routines to the
 * world's runner under this object's life record.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Behaviour::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // Before attachment gameObject() would dereference null, so only the flag is stored.
    if (!IsAttached()) return;
    GameObject& g = gameObject();
    if (!g.activeInHierarchy() || IsDestroying() || !_awoken) return;
    if (value && !_live) {
        // Set before the callback, so a SetEnabled(false) made inside OnEnable still delivers
        // OnDisable.
        _live = true;
        OnEnable();
        g.world().QueueStart(*this);
    } else if (!value && _live) {
        _live = false;
        OnDisable();
    }
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!gameObject().activeInHierarchy() || IsDestroying()) {
        Debug::LogWarning("a routine could not start because " + gameObject().name + " is inactive");
        return {};
    }
    return gameObject().world().routines().Start(LifeRecord(), std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& coroutine) { gameObject().world().routines().Stop(coroutine); }

void Behaviour::StopAllCoroutines() { gameObject().world().routines().StopAll(LifeRecord().get()); }

}  // namespace engine

#pragma once
// SceneSingleton<T>: the hub of type T that the loaded scene places itself (the stage manager, the
// global interface holder), reached as SceneSingleton<T>::Instance() on every use. The reference is
// re-resolved lazily: a hub that has been destroyed, or is being destroyed with the previous scene,
// counts as absent, so the first request after a scene load finds the new scene's hub and runs its
// one-time Init(). No lock and no log line: per-scene hubs are a main-thread affair.
//
// The creation step reports a second T in the loaded scenes ("<T> is duplicated") and leaves both in
// place. A derived type that supplies its own Awake replaces that check.

#include "engine/core/Debug.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/stage/BehaviourWithInit.h"
#include "game/stage/SingletonRegistry.h"

namespace game {

template <class T>
class SceneSingleton : public BehaviourWithInit {
public:
    // The loaded scenes' T (initialised on first sight), or null when they hold none.
    static T* Instance();

    // Forgets the remembered hub (tests).
    static void ResetInstance() { _instance.reset(); }

    // Adds "Instance" and "_instance" to T's registration, and BehaviourWithInit as its base.
    static void ReflectSceneSingleton(engine::TypeInfo<T>& t);

protected:
    SceneSingleton() = default;
    // The duplicate check.
    void Awake() override;

private:
    static void Track();

    static inline engine::Ref<T> _instance;
};

template <class T>
T* SceneSingleton<T>::Instance() {
    Track();
    if (!_instance.IsAlive()) {
        engine::World* world = engine::World::CurrentOrNull();
        _instance = world ? world->FindObjectOfType<T>() : nullptr;
        if (T* found = _instance.get()) found->InitIfNeeded();
    }
    return _instance.IsAlive() ? _instance.get() : nullptr;
}

template <class T>
void SceneSingleton<T>::Awake() {
    if (static_cast<BehaviourWithInit*>(Instance()) == this) return;
    engine::Debug::LogError(SingletonRegistry::TypeName(typeid(T)) + " is duplicated");
}

template <class T>
void SceneSingleton<T>::ReflectSceneSingleton(engine::TypeInfo<T>& t) {
    t.template Base<BehaviourWithInit>()
        .Property("Instance", [](const T&) -> T* { return Instance(); })
        .Property("_instance", [](const T&) -> T* { return _instance.IsAlive() ? _instance.get() : nullptr; });
}

template <class T>
void SceneSingleton<T>::Track() {
    static const bool tracked = (SingletonRegistry::Add(&SceneSingleton<T>::ResetInstance), true);
    (void)tracked;
}

}  // namespace game

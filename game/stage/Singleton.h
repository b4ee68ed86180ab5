#pragma once
// Singleton<T>: the one app-wide service of type T, reached as Singleton<T>::Instance() on every use
// (callers keep no reference across scene loads). T derives from Singleton<T>:
//
//     class SoundManager : public Singleton<SoundManager> { ... };
//     Singleton<SoundManager>::Instance()->PlaySound(AudiosName::SE_BUTTON);
//
// The first request uses the T a loaded scene holds, or, when there is none, creates one on a new
// object named after the type and kept across scene loads. Once a kept T has been destroyed the app is
// shutting down, and Instance() answers null for T from then on, so nothing is recreated in the middle
// of the teardown: callers that may run at shutdown must accept null. A T that lived in an ordinary
// scene and went with it is simply absent, and the next request finds or creates another.
//
// The search-or-create runs under one lock per T, so two threads cannot create two objects (in practice
// every caller is on the main thread). The lock is re-entrant: T's own Awake, which runs while the
// object is being created, may ask for the instance again.
//
// A derived type that overrides OnDestroy calls Singleton<T>::OnDestroy() too. Its Reflect may call
// ReflectSingleton(t) so the driver can read the accessor's state on it.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/stage/SingletonRegistry.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
public:
    // The T in use, created when needed; null once the app is shutting down or when no world exists.
    static T* Instance();

    // True once a kept T has been destroyed.
    static bool IsApplicationQuitting() { return applicationIsQuitting.load(); }

    // Forgets the instance and the shutdown flag (tests start each case from a fresh app).
    static void ResetInstance();

    // Adds "Instance", "_instance" and "applicationIsQuitting" to T's registration.
    static void ReflectSingleton(engine::TypeInfo<T>& t);

    // The destruction step.
    void OnDestroy() override;

protected:
    Singleton() = default;

private:
    static void Track();

    static inline engine::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline std::atomic<bool> applicationIsQuitting{false};
};

template <class T>
T* Singleton<T>::Instance() {
    if (applicationIsQuitting.load()) return nullptr;
    Track();
    std::lock_guard guard(_lock);  // left on every path, early returns included
    if (_instance.IsAlive()) return _instance.get();

    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;

    const std::vector<T*> found = world->FindObjectsOfType<T>();
    _instance = found.empty() ? nullptr : found.front();
    if (found.size() > 1) {
        engine::Debug::Log(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening "
            "the scene might fix it.");
        return _instance.get();
    }
    if (found.empty()) {
        const std::string typeName = SingletonRegistry::TypeName(typeid(T));
        engine::GameObject* holder = engine::GameObject::Create(typeName);
        // Kept before the component is added, so T's Awake already sees the object it will live on.
        world->DontDestroyOnLoad(*holder);
        T* created = holder->AddComponent<T>();
        _instance = created;
        engine::Debug::Log("[Singleton] An instance of " + typeName + " is needed in the scene, so '" +
                           SingletonRegistry::StringForm(*holder) + "' was created with DontDestroyOnLoad.");
    } else {
        engine::Debug::Log("[Singleton] Using instance already created: " + found.front()->gameObject().name);
    }
    return _instance.get();
}

template <class T>
void Singleton<T>::OnDestroy() {
    Track();
    // Only a kept service dies when the app shuts down; one that belonged to an ordinary scene went with
    // its scene, and a later request may find or create another.
    engine::GameObject& holder = gameObject();
    if (holder.scene() == &holder.world().keptScene()) applicationIsQuitting.store(true);
    engine::Debug::Log("Destroyed singleton: " + holder.name);
}

template <class T>
void Singleton<T>::ResetInstance() {
    std::lock_guard guard(_lock);
    _instance.reset();
    applicationIsQuitting.store(false);
}

template <class T>
void Singleton<T>::ReflectSingleton(engine::TypeInfo<T>& t) {
    t.Property("Instance", [](const T&) -> T* { return Instance(); })
        .Property("_instance", [](const T&) -> T* { return _instance.IsAlive() ? _instance.get() : nullptr; })
        .Property("applicationIsQuitting", [](const T&) { return applicationIsQuitting.load(); });
}

template <class T>
void Singleton<T>::Track() {
    static const bool tracked = (SingletonRegistry::Add(&Singleton<T>::ResetInstance), true);
    (void)tracked;
}

}  // namespace game

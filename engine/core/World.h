#pragma once
// World: the loaded scenes, the lifecycle of every object in them, and one frame of the game loop.
//
// One frame, in this fixed order (many behaviours depend on it):
//   1. Input hooks: the backend or a script fills this frame's input state.
//   2. Dispatch hooks: work posted to the main thread from other threads runs.
//   3. Fixed steps while the scaled-time accumulator allows (0.02 s each; none while the time scale is 0):
//      FixedUpdate, then the fixed-step hooks (trigger contacts), then routines waiting for a fixed update.
//   4. Start for every behaviour enabled since the last frame, then Update.
//   5. Routines waiting for the next frame, for scaled or real seconds, or for a condition.
//   6. Tween hooks (scaled and unscaled tweens).
//   7. LateUpdate, then the late hooks (interface layout).
//   8. Scene-load hooks: asynchronous loads complete here, at a frame boundary.
//   9. Render hooks: world cameras, the interface, overlays.
//  10. Routines waiting for the end of the frame.
//  11. Deferred destruction: OnDisable and OnDestroy, routines of the dead ended, memory freed.
//
// Within a phase behaviours run in creation order, which for loaded scenes is scene-file order, so a
// headless run with a fixed seed is deterministic.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentIndex.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

// Destroyed runs after the frame's deferred destruction, for what must let go of the objects that went.
enum class FramePhase { Input, Dispatch, FixedStep, Tweens, Late, SceneLoads, Render, Destroyed, Count };

class World {
public:
    // A new world becomes the current one; the previous current world is restored when it goes.
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    // Destroys every object of every scene now (with OnDisable and OnDestroy), kept ones included.
    void Clear();
    static World* CurrentOrNull() { return s_current; }

    // Scenes.
    Scene& CreateScene(std::string name, int buildIndex = -1);
    Scene* activeScene() const { return _activeScene; }
    void SetActiveScene(Scene* scene);
    Scene& keptScene() { return *_keptScene; }  // objects kept across scene loads
    // Templates loaded as resources live here: under an inactive holder, never found, never updated.
    GameObject& assetHolder();
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return _scenes; }
    Scene* FindScene(const std::string& name) const;
    // Destroys every object of the scene now, with their OnDisable and OnDestroy, and forgets it.
    void UnloadScene(Scene& scene);
    // Moves a root object into the kept scene; a child object is refused with a warning.
    void DontDestroyOnLoad(GameObject& object);

    // Objects created between BeginLoad and EndLoad (a scene or an instantiated tree) are built
    // completely before any of them is awake; EndLoad then wakes them in creation order.
    void BeginLoad() { ++_loadDepth; }
    void EndLoad();
    bool isLoading() const { return _loadDepth > 0; }

    // Deferred to the end of the frame; a destroyed object gets no further callbacks at once.
    void Destroy(Object* object);
    // Destroys now (with OnDisable and OnDestroy); for scene unloads and tools, not game code.
    void DestroyImmediate(Object* object);

    // One frame of `unscaledDelta` real seconds.
    void Step(float unscaledDelta);
    // True while a frame is being stepped (inside any callback of the frame).
    bool isStepping() const { return _stepping; }
    // Real seconds since start-up; headless it is the sum of frame steps.
    void SetRealClock(std::function<double()> clock) { _realClock = std::move(clock); }
    bool HasRealClock() const { return static_cast<bool>(_realClock); }

    int AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(int id);

    RoutineScheduler& routines() { return _routines; }

    // Components that are a T on objects of the loaded scenes and the kept ones (active ones unless
    // `includeInactive`; none being destroyed), in hierarchy order: the order ForEachObject visits their
    // objects, then component order. Answered from the index of components by type.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        Component* c = FindComponent(typeid(T), &IsA<T>, includeInactive);
        return c ? dynamic_cast<T*>(c) : nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : FindComponents(typeid(T), &IsA<T>, includeInactive)) out.push_back(dynamic_cast<T*>(c));
        return out;
    }
    // Every object of every loaded scene, then the kept ones, depth first in child order.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    std::size_t behaviourCount() const { return _behaviours.size() - _holes; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;

    template <class T>
    static bool IsA(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
    // The components the finds above consider, before ordering.
    void CollectFound(const std::type_info& type, ComponentIndex::TypeTest is, bool includeInactive,
                      std::vector<Component*>& out) const;
    std::vector<Component*> FindComponents(const std::type_info& type, ComponentIndex::TypeTest is, bool includeInactive) const;
    Component* FindComponent(const std::type_info& type, ComponentIndex::TypeTest is, bool includeInactive) const;
    // Numbers every object in ForEachObject's order, if the hierarchy changed since it last did.
    void RefreshOrdinals() const;
    bool FoundBefore(const Component* a, const Component* b) const;
    // Any change to which object is where among its siblings, its parent or the scenes.
    void HierarchyChanged() { ++_hierarchyVersion; }

    GameObject* NewObject(std::string name, Transform* parent, Scene* scene = nullptr);
    void OnComponentAdded(GameObject& owner, Component& component);
    void Wake(Behaviour& b);
    void QueueStart(Behaviour& b);
    void RunStarts();
    void Activate(GameObject& root);
    void Deactivate(GameObject& root);
    void RefreshActive(GameObject& g);  // after a re-parent
    void MarkDestroying(GameObject& g);
    void DestroyObjectNow(GameObject& g);
    void DestroyComponentNow(Component& c);
    void ProcessDestroyQueue();
    std::unique_ptr<GameObject> Detach(GameObject& g);
    void Attach(std::unique_ptr<GameObject> g, GameObject* parent, Scene* scene);
    void SetSceneRecursive(GameObject& g, Scene* scene);
    void RunHooks(FramePhase phase);
    Scene& DefaultScene();

    template <class Fn>
    void ForEachLive(Fn fn) {
        const std::size_t n = _behaviours.size();  // behaviours added during the pass wait for the next frame
        for (std::size_t i = 0; i < n; ++i) {
            Behaviour* b = _behaviours[i];
            if (b && b->_live && b->_started && !b->IsDestroying()) fn(*b);
        }
    }

    // First, so it outlives every component it lists.
    mutable ComponentIndex _index;
    std::uint64_t _hierarchyVersion = 0;
    mutable std::uint64_t _ordinalsVersion = ~std::uint64_t{0};
    mutable std::vector<Component*> _foundScratch;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _keptScene;
    std::unique_ptr<Scene> _assetScene;
    Scene* _activeScene = nullptr;
    std::vector<Behaviour*> _behaviours;  // creation order; freed slots are null until compacted
    std::size_t _holes = 0;
    std::vector<Ref<Behaviour>> _startQueue;
    std::vector<std::shared_ptr<detail::Life>> _destroyQueue;
    std::vector<Ref<GameObject>> _loadBatch;
    int _loadDepth = 0;
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> _hooks;
    int _nextHook = 1;
    RoutineScheduler _routines;
    double _fixedAccumulator = 0.0;
    std::function<double()> _realClock;
    World* _previous = nullptr;
    bool _stepping = false;
    static inline World* s_current = nullptr;
};

// The familiar free functions, on the current world.
inline void Destroy(Object* object) { World::Current().Destroy(object); }
template <class T>
void Destroy(const Ref<T>& ref) { World::Current().Destroy(ref.get()); }
inline void DontDestroyOnLoad(GameObject& object) { World::Current().DontDestroyOnLoad(object); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) { return World::Current().FindObjectOfType<T>(includeInactive); }
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) { return World::Current().FindObjectsOfType<T>(includeInactive); }

}  // namespace engine

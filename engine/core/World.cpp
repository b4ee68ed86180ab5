/*
 * Owns the objects through scenes and drives each behaviour from creation to destruction. Objects
 * enter through NewObject and Attach, their behaviours through OnComponentAdded, which wakes them
 * at once or leaves them to EndLoad while a load is open. Wake queues a behaviour for Start, which
 * RunStarts calls in Step just before Update. Destruction flags a whole subtree, then runs
 * callbacks, then frees memory; Destroy leaves the last two to ProcessDestroyQueue at the end of
 * Step. Attach, Detach and scene changes bump _hierarchyVersion, which tells the finds by type to
 * renumber objects before ordering results.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "engine/core/Debug.h"
#include "engine/time/Time.h"

namespace engine {

World::World()
    : _keptScene(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      _assetScene(std::make_unique<Scene>("Assets", -1)),
      _previous(s_current) {
    // The initializer list has already saved the old pointer in _previous, so overwriting it here
    // loses nothing and worlds can nest.
    s_current = this;
    _routines.SetCurrent(&_routines);
    Time::Reset();
}

// Clear runs while s_current still points here, so an OnDisable or OnDestroy that asks for
// World::Current() reaches the dying world and not the previous one.
World::~World() {
    Clear();
    _routines.StopEverything();
    s_current = _previous;
    RoutineScheduler::SetCurrent(_previous ? &_previous->_routines : nullptr);
}

void World::Clear() {
    // Everything goes with its callbacks while the world (and whoever owns it) is still whole.
    while (!_scenes.empty()) UnloadScene(*_scenes.back());
    // These two scenes are not in _scenes, so the loop above never reaches them. They are emptied
    // but stay allocated, which leaves the world usable after Clear.
    for (Scene* s : {_keptScene.get(), _assetScene.get()})
        while (!s->_roots.empty()) {
            GameObject& g = *s->_roots.back();
            MarkDestroying(g);
            DestroyObjectNow(g);
        }
    // Whatever was queued has been destroyed with its scene, so the entries are dropped.
    // ProcessDestroyQueue is still called, for its second half: it compacts the slots in
    // _behaviours that the teardown nulled.
    _destroyQueue.clear();
    _startQueue.clear();
    ProcessDestroyQueue();
}

World& World::Current() {
    if (!s_current) {
        std::fputs("fatal: no world exists\n", stderr);
        std::abort();
    }
    return *s_current;
}

// ---- scenes ----

Scene& World::CreateScene(std::string name, int buildIndex) {
    // Scenes are held by pointer, so a Scene& handed out earlier stays valid when this vector
    // grows.
    _scenes.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
    HierarchyChanged();
    Scene& s = *_scenes.back();
    if (!_activeScene) _activeScene = &s;
    return s;
}

// CreateScene makes the new scene active whenever there is no active one, so the dereference below
// holds even in a world that had no scenes.
Scene& World::DefaultScene() {
    if (!_activeScene) CreateScene("Untitled");
    return *_activeScene;
}

// Null and the kept scene are ignored, so objects created without an explicit scene do not end up
// among those that survive scene unloads.
void World::SetActiveScene(Scene* scene) {
    if (scene && scene != _keptScene.get()) _activeScene = scene;
}

// Names need not be unique: with duplicates, the scene created first is returned. The kept and
// asset scenes are not searched.
Scene* World::FindScene(const std::string& name) const {
    for (const auto& s : _scenes)
        if (s->name == name) return s.get();
    return nullptr;
}

void World::UnloadScene(Scene& scene) {
    if (&scene == _keptScene.get()) return;
    // All roots are flagged before the first one is destroyed, so callbacks that run during the
    // teardown cannot find a sibling tree that is about to go.
    for (auto& r : scene._roots) MarkDestroying(*r);
    while (!scene._roots.empty()) DestroyObjectNow(*scene._roots.back());
    scene._loaded = false;
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == _scenes.end()) return;
    // Decided before the erase, since the scene no longer exists after it. If the active scene
    // went, the oldest remaining one takes over, or none does.
    const bool wasActive = _activeScene == &scene;
    _scenes.erase(it);  // frees the scene
    HierarchyChanged();
    if (wasActive) _activeScene = _scenes.empty() ? nullptr : _scenes.front().get();
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object._parent) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: " + object.path());
        return;
    }
    object._dontDestroyOnLoad = true;
    if (object._scene == _keptScene.get()) return;
    // Detach leaves the object's _scene as it was, so Attach sees the difference and rewrites the
    // scene pointer of the whole subtree.
    auto owned = Detach(object);
    Attach(std::move(owned), nullptr, _keptScene.get());
}

// Children and roots are walked by index with the size read again each time, so `fn` may append
// objects; those added at the end of a list still being walked are visited too. Templates in the
// asset scene are left out.
void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        fn(g);
        for (std::size_t i = 0; i < g._children.size(); ++i) walk(*g._children[i]);
    };
    for (const auto& s : _scenes)
        for (std::size_t i = 0; i < s->_roots.size(); ++i) walk(*s->_roots[i]);
    for (std::size_t i = 0; i < _keptScene->_roots.size(); ++i) walk(*_keptScene->_roots[i]);
}

// ---- finding by type ----

void World::RefreshOrdinals() const {
    if (_ordinalsVersion == _hierarchyVersion) return;
    std::uint64_t next = 0;
    std::vector<const GameObject*> stack;
    const auto number = [&](const Scene& scene) {
        for (auto r = scene._roots.rbegin(); r != scene._roots.rend(); ++r) stack.push_back(r->get());
        while (!stack.empty()) {
            const GameObject* g = stack.back();
            stack.pop_back();
            g->_ordinal = next++;
            for (auto c = g->_children.rbegin(); c != g->_children.rend(); ++c) stack.push_back(c->get());
        }
    };
    for (const auto& scene : _scenes) number(*scene);
    number(*_keptScene);
    _ordinalsVersion = _hierarchyVersion;
}

// Needs current ordinals, so callers run RefreshOrdinals first. Ordinals only separate objects;
// two components of the same object are ordered by which comes first in its component list.
bool World::FoundBefore(const Component* a, const Component* b) const {
    const GameObject& ga = a->gameObject();
    const GameObject& gb = b->gameObject();
    if (&ga != &gb) return ga._ordinal < gb._ordinal;
    for (const auto& c : ga._components) {
        if (c.get() == a) return true;
        if (c.get() == b) return false;
    }
    return false;
}

void World::CollectFound(const std::type_info& type, ComponentIndex::TypeTest is, bool includeInactive,
                         std::vector<Component*>& out) const {
    const Scene* assets = _assetScene.get();
    for (const detail::ComponentList* list : _index.ListsFor(type, is))
        for (Component* c : list->items) {
            if (!c || c->IsDestroying()) continue;
            const GameObject& g = *c->_gameObject;
            // Templates held as resources are never found.
            if (g.IsDestroying() || !g._scene || g._scene == assets) continue;
            if (!includeInactive && !g._activeInHierarchy) continue;
            out.push_back(c);
        }
}

std::vector<Component*> World::FindComponents(const std::type_info& type, ComponentIndex::TypeTest is,
                                              bool includeInactive) const {
    std::vector<Component*> out;
    CollectFound(type, is, includeInactive, out);
    // With fewer than two results there is nothing to order, which saves renumbering the
    // hierarchy.
    if (out.size() < 2) return out;
    RefreshOrdinals();
    const auto before = [this](const Component* a, const Component* b) { return FoundBefore(a, b); };
    // Creation order is usually hierarchy order already.
    if (!std::is_sorted(out.begin(), out.end(), before)) std::sort(out.begin(), out.end(), before);
    return out;
}

Component* World::FindComponent(const std::type_info& type, ComponentIndex::TypeTest is, bool includeInactive) const {
    // The scratch vector is a member so that repeated finds reuse its capacity. Only the first
    // match is wanted, so a linear minimum replaces the sort in FindComponents.
    _foundScratch.clear();
    CollectFound(type, is, includeInactive, _foundScratch);
    if (_foundScratch.empty()) return nullptr;
    if (_foundScratch.size() == 1) return _foundScratch.front();
    RefreshOrdinals();
    return *std::min_element(_foundScratch.begin(), _foundScratch.end(),
                             [this](const Component* a, const Component* b) { return FoundBefore(a, b); });
}

// ---- hierarchy ----

GameObject& World::assetHolder() {
    // Created on first use and again after Clear has emptied the scene. The holder is inactive, so
    // behaviours on templates placed below it are not woken.
    if (_assetScene->_roots.empty()) {
        GameObject* holder = NewObject("Assets", nullptr, _assetScene.get());
        holder->SetActive(false);
    }
    return *_assetScene->_roots.front();
}

GameObject* World::NewObject(std::string name, Transform* parent, Scene* scene) {
    std::unique_ptr<GameObject> g(new GameObject(*this, std::move(name)));
    GameObject* raw = g.get();
    _index.Add(*raw->_transform);
    GameObject* parentObject = parent ? &parent->gameObject() : nullptr;
    // A parent's scene wins over the `scene` argument, which keeps a tree within one scene.
    // DefaultScene is evaluated only when neither is given, so it does not create a scene
    // needlessly.
    Scene* target = parentObject ? parentObject->_scene : scene ? scene : &DefaultScene();
    Attach(std::move(g), parentObject, target);
    // Set directly, without Activate; OnComponentAdded later reads this flag to decide whether a
    // new behaviour wakes at once.
    raw->_activeInHierarchy = raw->_activeSelf && (parentObject ? parentObject->_activeInHierarchy : true);
    if (_loadDepth > 0) _loadBatch.emplace_back(raw);
    return raw;
}

std::unique_ptr<GameObject> World::Detach(GameObject& g) {
    auto& list = g._parent ? g._parent->_children : g._scene->_roots;
    // From the back: scenes and trees are torn down last child first, so that is where it is found.
    auto rit = std::find_if(list.rbegin(), list.rend(), [&](const auto& p) { return p.get() == &g; });
    assert(rit != list.rend());
    // A reverse iterator's base() points one past its element, so it is advanced first. In a list
    // of three with the match last, rbegin advanced by one has base() at index 2, the match
    // itself.
    auto it = std::next(rit).base();
    // Ownership is moved out before the erase, so the erase removes an empty pointer and the
    // object lives on in the caller's hands.
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    g._parent = nullptr;
    g._transform->MarkWorldStale();
    HierarchyChanged();
    return owned;
}

// When `parent` is given, `scene` must be the parent's scene. `ref` stays valid after the move
// because only the pointer changes hands, not the object.
void World::Attach(std::unique_ptr<GameObject> g, GameObject* parent, Scene* scene) {
    GameObject& ref = *g;
    ref._parent = parent;
    ref._transform->MarkWorldStale();
    HierarchyChanged();
    if (parent)
        parent->_children.push_back(std::move(g));
    else
        scene->_roots.push_back(std::move(g));
    if (ref._scene != scene) SetSceneRecursive(ref, scene);
}

void World::SetSceneRecursive(GameObject& g, Scene* scene) {
    g._scene = scene;
    for (auto& ch : g._children) SetSceneRecursive(*ch, scene);
}

void World::RefreshActive(GameObject& g) {
    const bool should = g._activeSelf && (g._parent ? g._parent->_activeInHierarchy : true);
    if (should == g._activeInHierarchy || g.IsDestroying()) return;
    // Re-parenting under an inactive parent (or out of one) acts like a change of activation.
    if (should)
        Activate(g);
    else
        Deactivate(g);
}

// ---- lifecycle ----

void World::OnComponentAdded(GameObject& owner, Component& component) {
    _index.Add(component);
    auto* b = dynamic_cast<Behaviour*>(&component);
    if (!b) return;
    // The slot is the behaviour's index in _behaviours, so destruction can null its entry without
    // a search. It holds until ProcessDestroyQueue compacts the list and renumbers.
    b->_slot = _behaviours.size();
    _behaviours.push_back(b);
    if (owner.IsDestroying()) {
        MarkDestroying(owner);  // a component added to a dying object dies with it
        return;
    }
    if (_loadDepth > 0) {
        // An object can already be in the batch from NewObject; the search keeps it there once,
        // however many components it gains during the load.
        if (std::none_of(_loadBatch.begin(), _loadBatch.end(), [&](const Ref<GameObject>& r) { return r.get() == &owner; }))
            _loadBatch.emplace_back(&owner);
        return;
    }
    if (owner._activeInHierarchy) Wake(*b);
}

void World::Wake(Behaviour& b) {
    if (b.IsDestroying()) return;
    // Awake runs once in a behaviour's life, even if the behaviour is disabled, and the flag is
    // set first so that a nested Wake cannot repeat it.
    if (!b._awoken) {
        b._awoken = true;
        b.Awake();
    }
    // Tested after Awake, which may itself disable, destroy or deactivate. _live records that
    // OnEnable was given, so that OnDisable is later called only to match it.
    if (b._enabled && !b._live && !b.IsDestroying() && b.gameObject()._activeInHierarchy) {
        b._live = true;
        b.OnEnable();
        QueueStart(b);
    }
}

void World::QueueStart(Behaviour& b) {
    if (b._started || b._startQueued) return;
    b._startQueued = true;
    _startQueue.emplace_back(&b);
}

void World::RunStarts() {
    // Start may create or enable further behaviours. They go into the fresh queue and the outer
    // loop starts them too, before this frame's Update.
    while (!_startQueue.empty()) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(_startQueue);
        for (auto& r : batch) {
            Behaviour* b = r.get();
            if (!b) continue;
            // Cleared even when Start is then skipped, so a behaviour disabled while waiting can
            // be queued again the next time it is enabled.
            b->_startQueued = false;
            if (b->_live && !b->_started && !b->IsDestroying()) {
                b->_started = true;
                b->Start();
            }
        }
    }
}

void World::EndLoad() {
    // Loads nest: with a depth of 2 the first EndLoad only lowers it to 1, and the second wakes
    // everything. A call without an open load does nothing.
    if (_loadDepth == 0 || --_loadDepth > 0) return;
    std::vector<Ref<GameObject>> batch;
    batch.swap(_loadBatch);
    for (auto& r : batch) {
        GameObject* g = r.get();
        if (!g || g->IsDestroying() || !g->_activeInHierarchy) continue;
        // Iterates by index because Awake may add components. One added here is woken by
        // OnComponentAdded already, and a second Wake on it has no effect.
        for (std::size_t i = 0; i < g->_components.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(g->_components[i].get())) {
                if (!g->_activeInHierarchy) break;  // an earlier component deactivated its object
                Wake(*b);
            }
    }
}

namespace {
// The object and every descendant whose own flag is set: those whose activity follows the root's.
void CollectFollowers(GameObject& g, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(&g);
    for (const auto& ch : g.children())
        if (ch->activeSelf()) CollectFollowers(*ch, out);
}
}  // namespace

void World::Activate(GameObject& root) {
    const bool parentActive = root._parent ? root._parent->_activeInHierarchy : true;
    if (!parentActive || root._activeInHierarchy) return;
    std::vector<Ref<GameObject>> changed;
    CollectFollowers(root, changed);
    // The whole tree is flagged before any callback runs, so an Awake or OnEnable sees its
    // relatives as active too. The loop below checks each object again because an earlier callback
    // may have deactivated or destroyed it.
    for (auto& r : changed) r->_activeInHierarchy = true;
    for (auto& r : changed) {
        GameObject* g = r.get();
        if (!g || g->IsDestroying() || !g->_activeInHierarchy) continue;
        if (_loadDepth > 0) {
            if (std::none_of(_loadBatch.begin(), _loadBatch.end(), [&](const Ref<GameObject>& x) { return x.get() == g; }))
                _loadBatch.emplace_back(g);
            continue;
        }
        for (std::size_t i = 0; i < g->_components.size() && g->_activeInHierarchy; ++i)
            if (auto* b = dynamic_cast<Behaviour*>(g->_components[i].get())) Wake(*b);
    }
}

void World::Deactivate(GameObject& root) {
    if (!root._activeInHierarchy) return;
    std::vector<Ref<GameObject>> changed;
    CollectFollowers(root, changed);
    for (auto& r : changed) r->_activeInHierarchy = false;
    for (auto& r : changed) {
        GameObject* g = r.get();
        if (!g || g->_activeInHierarchy) continue;
        for (std::size_t i = 0; i < g->_components.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(g->_components[i].get());
            if (!b) continue;
            // Routines are stopped for disabled behaviours as well; only OnDisable depends on
            // _live.
            _routines.StopAll(b->LifeRecord().get());
            if (b->_live) {
                b->_live = false;
                b->OnDisable();
            }
        }
    }
}

// ---- destruction ----

void World::MarkDestroying(GameObject& g) {
    g.MarkDestroying();
    for (auto& c : g._components) c->MarkDestroying();
    for (auto& ch : g._children) MarkDestroying(*ch);
}

void World::Destroy(Object* object) {
    if (!object || object->IsDestroying()) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        MarkDestroying(*g);
    } else if (dynamic_cast<Transform*>(object)) {
        Debug::LogWarning("a transform cannot be destroyed on its own; destroy its object instead");
        return;
    } else {
        object->MarkDestroying();
    }
    // The life record is queued, not a raw pointer: if the object is freed earlier, together with
    // its parent for example, the record's target is null and the entry is skipped.
    _destroyQueue.push_back(object->LifeRecord());
}

void World::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        MarkDestroying(*g);
        DestroyObjectNow(*g);
    } else if (auto* c = dynamic_cast<Component*>(object); c && !dynamic_cast<Transform*>(c)) {
        c->MarkDestroying();
        DestroyComponentNow(*c);
    }
}

void World::DestroyObjectNow(GameObject& root) {
    std::vector<GameObject*> all;
    std::function<void(GameObject&)> collect = [&](GameObject& g) {
        all.push_back(&g);
        for (auto& ch : g._children) collect(*ch);
    };
    collect(root);
    std::vector<Behaviour*> behaviours;
    for (GameObject* g : all)
        for (auto& c : g->_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
    // OnDisable goes to the whole tree before the first OnDestroy, so no OnDestroy meets a
    // behaviour of this tree that still counts as live.
    for (Behaviour* b : behaviours) {
        _routines.StopAll(b->LifeRecord().get());
        if (b->_live) {
            b->_live = false;
            b->OnDisable();
        }
    }
    for (Behaviour* b : behaviours)
        if (b->_awoken) b->OnDestroy();
    // Callbacks may have added children or components to the dying tree: they go with it.
    all.clear();
    collect(root);
    for (GameObject* g : all)
        for (auto& c : g->_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                // Stopped a second time, because OnDisable or OnDestroy may have started new
                // routines.
                _routines.StopAll(b->LifeRecord().get());
                if (_behaviours[b->_slot] == b) {
                    // Nulled and not erased, so a ForEachLive pass that is under way keeps its
                    // indices; _holes keeps behaviourCount right until the compaction.
                    _behaviours[b->_slot] = nullptr;
                    ++_holes;
                }
            }
    std::unique_ptr<GameObject> owned = Detach(root);
    owned.reset();
}

void World::DestroyComponentNow(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        _routines.StopAll(b->LifeRecord().get());
        if (b->_live) {
            b->_live = false;
            b->OnDisable();
        }
        if (b->_awoken) b->OnDestroy();
        _routines.StopAll(b->LifeRecord().get());
        if (_behaviours[b->_slot] == b) {
            _behaviours[b->_slot] = nullptr;
            ++_holes;
        }
    }
    GameObject& owner = *c._gameObject;
    auto& list = owner._components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        list.erase(it);  // frees `c`
        // The ordinals need no refresh here: they number objects, and FoundBefore reads component
        // order straight from the list.
        ++owner._componentsVersion;
    }
}

void World::ProcessDestroyQueue() {
    // OnDisable and OnDestroy may call Destroy again; the outer loop handles those objects in the
    // same pass, not a frame later.
    while (!_destroyQueue.empty()) {
        std::vector<std::shared_ptr<detail::Life>> batch;
        batch.swap(_destroyQueue);
        for (auto& life : batch) {
            Object* o = life->target;
            if (!o) continue;  // already gone with an ancestor
            if (auto* g = dynamic_cast<GameObject*>(o))
                DestroyObjectNow(*g);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
    if (_holes > 0) {
        // Removing the nulls keeps the rest in creation order, but their indices shift: with A,
        // null, C the slot of C goes from 2 to 1, hence the renumbering.
        std::erase(_behaviours, nullptr);
        for (std::size_t i = 0; i < _behaviours.size(); ++i) _behaviours[i]->_slot = i;
        _holes = 0;
    }
}

// ---- the frame ----

int World::AddHook(FramePhase phase, std::function<void()> hook) {
    _hooks.push_back({_nextHook, phase, std::move(hook)});
    return _nextHook++;
}

void World::RemoveHook(int id) {
    std::erase_if(_hooks, [id](const Hook& h) { return h.id == id; });
}

// The size is read on each turn, so a hook added for the running phase at the end of the list
// still runs in this pass.
void World::RunHooks(FramePhase phase) {
    for (std::size_t i = 0; i < _hooks.size(); ++i)
        if (_hooks[i].phase == phase) {
            auto fn = _hooks[i].fn;  // a hook may add or remove hooks
            fn();
        }
}

void World::Step(float unscaledDelta) {
    if (_stepping) {
        Debug::LogError("World::Step called from inside a frame; ignored");
        return;
    }
    _stepping = true;
    if (unscaledDelta < 0.f) unscaledDelta = 0.f;
    Time::State& ts = Time::MutableState();
    ts.frameCount += 1;
    ts.unscaledDeltaTime = unscaledDelta;
    ts.unscaledTime += unscaledDelta;
    ts.realtime = _realClock ? _realClock() : ts.realtime + unscaledDelta;
    // Capped before it is scaled, while unscaledTime above takes the full step. With a cap of 0.1
    // and a time scale of 2, a frame of 0.5 s gives 0.2 s of game time, which also bounds the
    // fixed steps a slow frame can cause.
    ts.deltaTime = std::min(unscaledDelta, ts.maximumDeltaTime) * Time::timeScale();
    ts.time += ts.deltaTime;

    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Dispatch);

    // 3. Fixed steps on scaled time.
    _fixedAccumulator += ts.deltaTime;
    const double step = ts.fixedDeltaTime;
    // With a step of 0.02 and a delta of 0.05, two steps run and 0.01 carries over to the next
    // frame. The small tolerance lets a step run when rounding leaves the sum just short of it;
    // the test for a positive step prevents an endless loop.
    while (_fixedAccumulator + 1e-7 >= step && step > 0.0) {
        _fixedAccumulator -= step;
        ts.inFixedStep = true;
        _routines.OnFixedStepBegin();
        // ForEachLive requires _started, so a behaviour that has not yet had Start gets its first
        // FixedUpdate in a later frame.
        ForEachLive([](Behaviour& b) { b.FixedUpdate(); });
        RunHooks(FramePhase::FixedStep);
        ts.inFixedStep = false;
        _routines.ResumeAfterFixedStep();
    }

    // 4-5. Start, Update, routines.
    RunStarts();
    ForEachLive([](Behaviour& b) { b.Update(); });
    _routines.ResumeAfterUpdate();

    // 6-7. Tweens, LateUpdate, interface layout.
    RunHooks(FramePhase::Tweens);
    // A behaviour created during Update is skipped here as well, since its Start waits for the
    // next frame.
    ForEachLive([](Behaviour& b) { b.LateUpdate(); });
    RunHooks(FramePhase::Late);

    // 8-10. Scene loads, rendering, end of frame.
    RunHooks(FramePhase::SceneLoads);
    RunHooks(FramePhase::Render);
    _routines.ResumeAtEndOfFrame();

    // 11. Deferred destruction.
    ProcessDestroyQueue();
    _routines.Sweep();
    RunHooks(FramePhase::Destroyed);
    _stepping = false;
}

}  // namespace engine

/*
 * Loads scenes by name into a World, accepting only names from the build list. Requests either run
 * at once or wait in a queue that ProcessPending drains, and both end in TryLoadNow, which reads
 * the file, builds the scene asleep, retires old scenes if asked and only then lets the new
 * objects wake. The static calls go through the current manager or world and give a failure value
 * when there is none. LoadBuildList has to succeed first, because until then no name is known.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "engine/time/Time.h"

namespace engine {

// Managers nest: the newest becomes current and remembers the one before, which the destructor
// brings back. They should be destroyed in reverse order of creation, as each keeps a plain link
// to its predecessor.
SceneManager::SceneManager(World& world) : _world(world), _previous(s_current) { s_current = this; }

SceneManager::~SceneManager() {
    if (s_current == this) s_current = _previous;
}

bool SceneManager::LoadBuildList() {
    auto file = Resources::FindAsset("Scenes/build.json");
    if (!file) {
        Debug::LogError("no build list: Scenes/build.json is not in the assets");
        return false;
    }
    auto text = Resources::ReadFile(*file);
    const auto parsed = text ? ParseJsonText(*text) : Result<nlohmann::json>(Fail("cannot read the file"));
    if (!parsed) {
        Debug::LogError(file->string() + ": " + parsed.message());
        return false;
    }
    const nlohmann::json& j = *parsed;
    // contains must come before the lookup, because operator[] on a const JSON object requires the
    // key to exist.
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Debug::LogError(file->string() + ": expected {\"scenes\": [names...]}");
        return false;
    }
    std::vector<std::string> names;
    for (const auto& n : j["scenes"]) {
        if (!n.is_string()) {
            Debug::LogError(file->string() + ": scene names must be strings");
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    // Replaced only after the whole file has passed, so a failed reload keeps the earlier list.
    _buildList = std::move(names);
    return true;
}

// The position in the list is the scene's build index: with ["Menu", "Stage"], "Stage" is 1. A
// repeated name gives its first position, an unlisted one -1.
int SceneManager::BuildIndexOf(const std::string& name) const {
    auto it = std::find(_buildList.begin(), _buildList.end(), name);
    return it == _buildList.end() ? -1 : static_cast<int>(it - _buildList.begin());
}

// The result means different things: for an immediate load, that the scene was loaded; for a
// deferred one, only that it was queued. An unlisted name marks the operation done as well as
// failed, so code polling for the end does not wait forever.
bool SceneManager::Request(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op,
                           bool deferred) {
    if (BuildIndexOf(name) < 0) {
        Debug::LogError("cannot load scene \"" + name + "\": it is not in the build list");
        if (op) {
            op->_done = true;
            op->_failed = true;
        }
        return false;
    }
    if (!deferred) return LoadNow(name, mode);
    if (!op) op = std::make_shared<AsyncOperation>();
    op->_scene = name;
    op->_mode = mode;
    op->_requestedFrame = -1;  // a plain load runs at this frame's scene-load point
    _pending.push_back(std::move(op));
    return true;
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    SceneManager* m = Current();
    if (!m) {
        Debug::LogError("no scene manager to load \"" + name + "\"");
        return false;
    }
    // While the world is stepping the load is queued, so scenes are not swapped under the objects
    // being updated.
    return m->Request(name, mode, nullptr, m->_world.isStepping());
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->_scene = name;
    op->_mode = mode;
    SceneManager* m = Current();
    if (!m) {
        Debug::LogError("no scene manager to load \"" + name + "\"");
        op->_done = op->_failed = true;
        return op;
    }
    if (m->BuildIndexOf(name) < 0) {
        m->Request(name, mode, op, true);  // logs and marks the operation failed
        return op;
    }
    // ProcessPending takes only requests from earlier frames, so one made in frame 10 loads in
    // frame 11 at the soonest. The operation always comes back non-null, already failed if it
    // could not be queued.
    op->_requestedFrame = Time::frameCount();
    m->_pending.push_back(op);
    return op;
}

// Checks the list and that the file exists, not its contents, so a load can still fail afterwards.
// CheckLoad goes further.
bool SceneManager::CanLoadScene(const std::string& name) {
    const SceneManager* m = Current();
    return m && m->BuildIndexOf(name) >= 0 && Resources::FindAsset("Scenes/" + name + ".json").has_value();
}

void SceneManager::ProcessPending() {
    std::vector<std::shared_ptr<AsyncOperation>> now;
    std::vector<std::shared_ptr<AsyncOperation>> later;
    for (auto& op : _pending) (op->_requestedFrame < Time::frameCount() ? now : later).push_back(op);
    // The queue is replaced before any load runs. Objects woken by a load may request further
    // scenes, and those go into the new queue for a later call instead of changing the list being
    // walked.
    _pending = std::move(later);
    for (auto& op : now) {
        const bool ok = LoadNow(op->_scene, op->_mode);
        op->_done = true;
        op->_failed = !ok;
    }
}

bool SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
    auto r = TryLoadNow(name, mode);
    if (!r) Debug::LogError(r.message());
    return r.ok();
}

// The order protects the running game: the file is read before a scene is created, and the new
// scene is fully built before old ones are unloaded. A failure at either point leaves the old
// scenes loaded and the previous one active.
Result<void> SceneManager::TryLoadNow(const std::string& name, LoadSceneMode mode) {
    const int index = BuildIndexOf(name);
    if (index < 0) return Fail("cannot load scene \"" + name + "\": it is not in the build list");
    auto file = Resources::FindAsset("Scenes/" + name + ".json");
    if (!file) return Fail("cannot load scene \"" + name + "\": Scenes/" + name + ".json is not in the assets");
    auto nodes = SceneLoader::ReadScene(*file);
    if (!nodes) return Fail("cannot load scene \"" + name + "\": " + nodes.message());
    Scene* previousActive = _world.activeScene();
    Scene& scene = _world.CreateScene(name, index);
    auto built = SceneLoader::BuildAsleep(*nodes, &scene, nullptr);
    if (!built) {
        _world.UnloadScene(scene);  // empty: the loader removed what it made
        if (previousActive) _world.SetActiveScene(previousActive);
        return Fail("cannot load scene \"" + name + "\": " + built.message());
    }
    if (mode == LoadSceneMode::Single) {
        // The scenes to drop are collected first, because unloading them while walking the world's
        // own list would change it mid-loop.
        std::vector<Scene*> old;
        for (const auto& s : _world.scenes())
            if (s.get() != &scene) old.push_back(s.get());
        for (Scene* s : old) _world.UnloadScene(*s);
        _world.SetActiveScene(&scene);
    } else if (previousActive) {
        _world.SetActiveScene(previousActive);  // an additive load leaves the active scene as it was
    }
    Trace::Record("scenes", {{"scene", name}, {"mode", mode == LoadSceneMode::Single ? "single" : "additive"}});
    // Ends the load that BuildAsleep left open. It comes last so that new objects wake with the
    // old scenes gone and the active scene settled.
    _world.EndLoad();
    return {};
}

// A trial load: goes through the same reading and building as TryLoadNow, then throws the result
// away and restores the active scene. Other scenes stay loaded.
Result<void> SceneManager::CheckLoad(const std::string& name) {
    const int index = BuildIndexOf(name);
    if (index < 0) return Fail("cannot load scene \"" + name + "\": it is not in the build list");
    auto file = Resources::FindAsset("Scenes/" + name + ".json");
    if (!file) return Fail("cannot load scene \"" + name + "\": Scenes/" + name + ".json is not in the assets");
    auto nodes = SceneLoader::ReadScene(*file);
    if (!nodes) return Fail("cannot load scene \"" + name + "\": " + nodes.message());
    Scene* previousActive = _world.activeScene();
    Scene& scene = _world.CreateScene(name, index);
    auto built = SceneLoader::BuildAsleep(*nodes, &scene, nullptr);
    // Nothing of it woke, so nothing of it hears that it goes.
    _world.UnloadScene(scene);
    // Comes after the unload so that there is nothing left to wake. A failed build has already
    // ended its load.
    if (built) _world.EndLoad();
    if (previousActive) _world.SetActiveScene(previousActive);
    if (!built) return Fail("cannot load scene \"" + name + "\": " + built.message());
    return {};
}

Scene* SceneManager::GetActiveScene() {
    World* w = World::CurrentOrNull();
    return w ? w->activeScene() : nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    World* w = World::CurrentOrNull();
    if (!w || !scene || !scene->isLoaded()) return false;
    w->SetActiveScene(scene);
    // Reads the value back, so true means the world really took the scene.
    return w->activeScene() == scene;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    World* w = World::CurrentOrNull();
    return w ? w->FindScene(name) : nullptr;
}

int SceneManager::sceneCount() {
    World* w = World::CurrentOrNull();
    return w ? static_cast<int>(w->scenes().size()) : 0;
}

}  // namespace engine

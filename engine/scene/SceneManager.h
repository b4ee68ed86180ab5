#pragma once
// SceneManager: loads the scenes of the build list, alone (replacing every loaded scene except the
// objects kept across loads) or additively, at once or asynchronously.
//
// A load asked for inside a frame happens at that frame's scene-load point (after LateUpdate), so no
// behaviour sees the world change under it mid-update; asked for between frames (tools, the driver),
// it happens at once. An asynchronous load always completes at a scene-load point of a later frame:
// its operation's isDone turns true there, and a routine waiting on it resumes the frame after.
// A scene that is not in the build list, or whose file fails to load, logs one error and changes nothing.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class Scene;
class World;

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    bool isDone() const { return _done; }
    float progress() const { return _done ? 1.f : 0.f; }
    // True when the load was refused or failed (isDone is then true as well).
    bool failed() const { return _failed; }
    const std::string& sceneName() const { return _scene; }

private:
    friend class SceneManager;
    std::string _scene;
    LoadSceneMode _mode = LoadSceneMode::Single;
    bool _done = false;
    bool _failed = false;
    std::int64_t _requestedFrame = 0;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    static SceneManager* Current() { return s_current; }

    // The build list: scene names in build-index order, from assets/Scenes/build.json.
    bool LoadBuildList();
    void SetBuildList(std::vector<std::string> names) { _buildList = std::move(names); }
    const std::vector<std::string>& buildList() const { return _buildList; }
    int BuildIndexOf(const std::string& name) const;

    // Game-facing calls (the static forms act on the current manager).
    static bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    static Scene* GetSceneByName(const std::string& name);
    // True when `name` is in the build list and its file is in the assets: a load can be tried. (A file
    // that is there but damaged still fails when it loads.)
    static bool CanLoadScene(const std::string& name);
    static int sceneCount();

    // Loads now, whatever the point of the frame; true when the scene is loaded (else an error is logged).
    bool LoadNow(const std::string& name, LoadSceneMode mode);
    // Same, returning why a load failed instead of logging it.
    Result<void> TryLoadNow(const std::string& name, LoadSceneMode mode);
    // The scene built as a load builds it, asleep, and taken away again before anything of it wakes:
    // whether a load would succeed now (and why not), with nothing loaded or unloaded.
    Result<void> CheckLoad(const std::string& name);
    // The frame's scene-load point: pending loads run and asynchronous operations complete.
    void ProcessPending();

private:
    bool Request(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op, bool deferred);

    World& _world;
    std::vector<std::string> _buildList;
    std::vector<std::shared_ptr<AsyncOperation>> _pending;
    SceneManager* _previous = nullptr;
    static inline SceneManager* s_current = nullptr;
};

}  // namespace engine

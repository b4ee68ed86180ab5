/*
 * Gives each loaded scene a fixed name and build index, and keeps its root list read-only to
 * everything but its friends.
 */
#pragma once
// Scene: a loaded scene and the root objects it owns.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Scene {
public:
    Scene(std::string sceneName, int index) : name(std::move(sceneName)), buildIndex(index) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string name;
    const int buildIndex;

    bool isLoaded() const { return _loaded; }
    const std::vector<std::unique_ptr<GameObject>>& GetRootGameObjects() const { return _roots; }
    std::size_t rootCount() const { return _roots.size(); }

private:
    friend class World;
    friend class Transform;
    // Order is meaningful: Transform uses an object's position in this list as the sibling index
    // of an object without a parent.
    std::vector<std::unique_ptr<GameObject>> _roots;
    bool _loaded = true;
};

}  // namespace engine

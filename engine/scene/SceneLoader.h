#pragma once
// SceneLoader: turns scene and prefab files (docs/scene-format.md) into objects.
//
// A load runs in three steps: the file and every prefab it instances are read and expanded into one
// tree of node descriptions (prefab overrides applied, cycles refused); the objects and components are
// created inside World::BeginLoad/EndLoad; then every member is set, references last resolved against the
// built tree. Any failure removes everything the load created and returns one error naming the file, the
// JSON path and the reason; only a complete load is woken (Awake, OnEnable).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

struct NodeSpec {
    struct ComponentSpec {
        std::string type;
        nlohmann::json members = nlohmann::json::object();
        std::string file;      // where its members were last written (an override counts)
        std::string jsonPath;
    };
    std::string file;
    std::string jsonPath;
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;  // scene data may give it by name (PhysicsLayers)
    bool active = true;
    glm::vec3 position{0.f};
    float rotation = 0.f;
    glm::vec3 scale{1.f};
    std::vector<ComponentSpec> components;
    std::vector<NodeSpec> children;
};

class SceneLoader {
public:
    // Reads a node (plain or a prefab instance) with every prefab expanded.
    static Result<NodeSpec> ExpandNode(const nlohmann::json& node, const std::string& file, const std::string& jsonPath);
    // Reads a scene file into its root nodes.
    static Result<std::vector<NodeSpec>> ReadScene(const std::filesystem::path& file);
    // The same from a scene file's text (`file` names it in errors), or from its parsed JSON.
    static Result<std::vector<NodeSpec>> ReadSceneText(std::string_view text, const std::string& file);
    static Result<std::vector<NodeSpec>> ReadSceneJson(const nlohmann::json& scene, const std::string& file);
    // Reads a prefab file into its node.
    static Result<NodeSpec> ReadPrefab(const std::string& resourcePath);
    // Prefab files are parsed once and remembered; this forgets them, so the next reads see the files
    // as they are now (a stage author's edit, a tool that rewrites them).
    static void ForgetCachedFiles();

    // Builds the nodes as roots of `scene` (or under `parent`), wakes them, and returns the roots.
    // On failure nothing built stays and the error says where and why.
    static Result<std::vector<GameObject*>> Build(const std::vector<NodeSpec>& nodes, Scene* scene, Transform* parent);
    // Builds without waking: the caller ends the load (World::EndLoad) itself.
    static Result<std::vector<GameObject*>> BuildAsleep(const std::vector<NodeSpec>& nodes, Scene* scene,
                                                         Transform* parent);
};

}  // namespace engine

/*
 * Gives each scene test its own folder on disk and points the engine's resource lookup at it, so a
 * test writes JSON with Scene, Prefab or Write and then loads it through the runtime. The roots
 * are set through a static call, not per runtime: building an Assets replaces them and destroying
 * it resets them, so two must not be alive at once. The reflected components are what the JSON
 * fills in, and their counters show what Awake found.
 */
#pragma once
// A throwaway assets folder for scene tests, and a component with one field of every kind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/scene/Resources.h"
#include "engine/runtime/Runtime.h"

namespace scenetest {

enum class Size { Small, Normal, Big };

struct Wave {
    int count = 0;
    float every = 1.f;
    engine::Ref<engine::GameObject> spawnAt;
};

class Holder : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<Holder>& t);
    int count = 0;
    float speed = 0.f;
    std::string label;
    Size size = Size::Small;
    glm::vec3 offset{0.f};
    engine::Color tint;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Holder> peer;
    engine::Ref<engine::GameObject> templ;
    std::vector<Wave> waves;

    // What Awake saw: the loader must have set everything and resolved references before any Awake.
    bool sawPeerInAwake = false;
    int awakeCount = 0;
    void Awake() override {
        ++awakeCount;
        sawPeerInAwake = static_cast<bool>(peer);
    }
};

// One reference scene data may leave dangling (optional) and one it may not.
class OptionalHolder : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<OptionalHolder>& t);
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> required;
};

class Assets {
public:
    Assets() {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("finbite-scene-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "Scenes");
        std::filesystem::create_directories(root / "Resources");
        engine::Resources::SetRoots({root});
    }
    ~Assets() {
        // The error_code overload reports a failed delete instead of throwing, which matters in a
        // destructor: the folder is then just left behind.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        engine::Resources::SetRoots({});
    }
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        const auto p = root / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    void Scene(const std::string& name, const std::string& text) const { Write("Scenes/" + name + ".json", text); }
    void Prefab(const std::string& path, const std::string& text) const { Write("Resources/" + path + ".json", text); }

    std::filesystem::path root;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Debug::SetEcho(false); }
    // Declared before rt so that it is destroyed after it: the runtime never outlives its assets
    // folder.
    Assets assets;
    engine::Runtime rt;
};

}  // namespace scenetest

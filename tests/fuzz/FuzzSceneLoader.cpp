// Scene and prefab files: parse, expand every prefab instance, create the objects and set every member,
// then take it all down again. Nothing is woken, so what is fuzzed is the loader, not the components.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneLoader.h"
#include "tests/fuzz/FuzzSetup.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static Runtime* runtime = new Runtime;  // one world for the whole run, as the game has
    const std::string_view text = fuzz::Text(data, size);

    std::vector<NodeSpec> nodes;
    if (auto scene = SceneLoader::ReadSceneText(text, "Fuzz.json")) {
        nodes = std::move(*scene);
    } else if (auto j = ParseJsonText(text, true)) {
        // Not a scene: read it as a prefab's one node.
        if (auto node = SceneLoader::ExpandNode(*j, "Fuzz.json", "")) nodes.push_back(std::move(*node));
    }
    if (!nodes.empty()) {
        World& world = runtime->world;
        Scene& scene = world.CreateScene("Fuzz");
        // A failed build removes what it made and ends the load itself; a whole one is taken down here,
        // before the load ends, so nothing is woken.
        if (auto built = SceneLoader::BuildAsleep(nodes, &scene, nullptr)) {
            for (GameObject* g : *built) world.DestroyImmediate(g);
            world.EndLoad();
        }
        world.UnloadScene(scene);
    }
    fuzz::Forget();
    return 0;
}

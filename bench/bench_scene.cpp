// Loading a stage-sized scene: 500 objects, most of them prefab instances with overrides.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Times loading a generated stage. BenchAssets writes a fish prefab, a stage that instances it and
// an empty scene into a temporary folder, and deletes the folder when it goes out of scope. The
// benchmark points Resources there, then alternates a timed load of Stage with an untimed object
// count and a switch to Empty.
struct BenchAssets {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "finbite-bench-scene";
    BenchAssets() {
        std::filesystem::create_directories(root / "Scenes");
        // The stage's prefab path repeats this folder name, so the spelling must match in both
        // places.
        std::filesystem::create_directories(root / "Resources/Prefaps");
        // A fish: a body with a collider and a sprite renderer, a mouth trigger, a safe area.
        std::ofstream(root / "Resources/Prefaps/Fish.json") << R"({
          "name": "Fish", "tag": "Fish",
          "components": [ { "type": "SpriteRenderer", "sortingOrder": 3 },
                          { "type": "CircleCollider2D", "radius": 0.4 } ],
          "children": [
            { "name": "Mouth", "transform": { "position": [0.4, 0] },
              "components": [ { "type": "CircleCollider2D", "radius": 0.15 } ] },
            { "name": "SafeArea", "components": [ { "type": "CircleCollider2D", "radius": 2.0 } ] }
          ] })";
        nlohmann::json objects = nlohmann::json::array();
        nlohmann::json stage = {{"name", "Stage"}, {"children", nlohmann::json::array()}};
        // 125 fish instances of 3 objects each, plus 125 plain decor objects: 500 objects.
        for (int i = 0; i < 125; ++i) {
            // Rows of 25: i = 30 puts the fish at (5, 1) and its rock at (5, -1).
            stage["children"].push_back({{"prefab", "Prefaps/Fish"},
                                         {"name", "Fish_" + std::to_string(i)},
                                         {"transform", {{"position", {i % 25, i / 25}}}},
                                         {"overrides", {{"SpriteRenderer", {{"sortingOrder", i}}}}}});
            stage["children"].push_back({{"name", "Rock_" + std::to_string(i)},
                                         {"transform", {{"position", {i % 25, -i / 25}}, {"scale", {2, 2}}}},
                                         {"components", {{{"type", "BoxCollider2D"}, {"size", {1, 0.5}}}}}});
        }
        // The Stage parent comes on top of the 500.
        objects.push_back(stage);
        std::ofstream(root / "Scenes/Stage.json") << nlohmann::json{{"objects", objects}}.dump();
        std::ofstream(root / "Scenes/Empty.json") << R"({"objects": []})";
    }
    ~BenchAssets() {
        std::error_code ec;
        // The error_code form reports failure without throwing, which would end the program from a
        // destructor.
        std::filesystem::remove_all(root, ec);
    }
};

void BM_LoadStageOf500Objects(benchmark::State& state) {
    Debug::SetEcho(false);
    // Declared before the Runtime, so the files outlive it.
    BenchAssets assets;
    Resources::SetRoots({assets.root});
    Runtime rt;
    rt.scenes.SetBuildList({"Stage", "Empty"});
    std::size_t objects = 0;
    for (auto _ : state) {
        if (!rt.scenes.LoadNow("Stage", LoadSceneMode::Single)) state.SkipWithError("load failed");
        state.PauseTiming();
        objects = 0;
        rt.world.ForEachObject([&](GameObject&) { ++objects; });
        // Leaving Stage off the clock keeps that work out of the next timed load.
        rt.scenes.LoadNow("Empty", LoadSceneMode::Single);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    // Drops the root before assets deletes its folder.
    Resources::SetRoots({});
}
BENCHMARK(BM_LoadStageOf500Objects)->Unit(benchmark::kMillisecond);

}  // namespace

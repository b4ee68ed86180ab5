// One headless frame of a stage's sea: N fish wandering and bouncing in the band of the first stage's
// play area (36 x 14), built like the fish templates (a body edge, a small round mouth ahead of it) plus
// a safe area each (a detection circle; a puffed outline too on the puffers, one fish in four), around a
// player that sweeps across the crowd so the areas keep noticing it (runners flee, puffers puff up and
// prick).
//
//   BM_FishFrame/N        one frame of 1/60 s: the fixed steps that fall in it (trigger contacts), the
//                         behaviours' updates, routines and tweens; target < 1 ms at 300 fish. The band
//                         stays the same, so more fish are also a denser crowd with more near pairs.
//   BM_FishFrameSpread/N  the same at the density of 300 fish: the band widens with N, so the time per
//                         fish should stay about flat
//
// Every fish is of one size class, so no fish eats another and N stays N for the whole run: the mouths
// still receive and judge every contact.
//
// Each collider's object is on the layer the game puts it on, read from the game's own fish and player
// templates and its first stage (the game's layer table, Physics/Layers.json, decides which pairs touch).
//
// Run in Release: build/<folder>/bench/bench_fish

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/FishAnimator.h"
#include "game/sea/FishEatArea.h"
#include "game/sea/FishSafeArea.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"

using engine::GameObject;

namespace {

// A temporary resources folder holding the fish's animation states.
class Assets {
public:
    Assets() {
        _root = std::filesystem::temp_directory_path() / ("finbite-bench-fish-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_root / "Resources/Anim");
        std::string states;
        for (const char* s : {"Move", "Turn", "Defense", "BackToNormal", "Eat"})
            states += std::string(states.empty() ? "" : ",") + "{\"name\": \"" + s + "_03\", \"frames\": []}";
        std::ofstream(_root / "Resources/Anim/Fish.json") << "{\"default\": \"Move_03\", \"states\": [" << states << "]}";
        // The game's own assets after this folder: its templates, scenes and layer table.
        std::vector<std::filesystem::path> roots{_root};
        for (const auto& r : engine::Resources::roots()) roots.push_back(r);
        engine::Resources::SetRoots(roots);
        engine::Prefs::Open(_root / "prefs.db");
    }
    ~Assets() {
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

private:
    std::filesystem::path _root;
};

// The layers of the game's colliders, as its files give them.
struct GameLayers {
    int fishBody = 0, fishMouth = 0, fishSense = 0, playerBody = 0;
    std::string error;  // why they could not be read

    GameLayers() {
        auto fish = engine::SceneLoader::ReadPrefab("Prefaps/Fish/Grouper");
        auto player = engine::SceneLoader::ReadPrefab("Prefaps/Player/Skin_01");
        auto stageFile = engine::Resources::FindAsset("Scenes/Game_1.json");
        if (!fish || !player || !stageFile) {
            error = "the game's fish and player templates and its first stage are needed";
            return;
        }
        auto stage = engine::SceneLoader::ReadScene(*stageFile);
        if (!stage) {
            error = stage.message();
            return;
        }
        fishBody = fish->layer;
        playerBody = player->layer;
        const engine::NodeSpec* mouth = Find(*fish, "EatArea");
        const engine::NodeSpec* sense = nullptr;
        for (const auto& root : *stage)
            if (!sense) sense = Find(root, "SafeArea");
        if (!mouth || !sense) {
            error = "no EatArea in the fish template or no SafeArea in the first stage";
            return;
        }
        fishMouth = mouth->layer;
        fishSense = sense->layer;
    }

    static const engine::NodeSpec* Find(const engine::NodeSpec& node, const std::string& name) {
        if (node.name == name) return &node;
        for (const auto& ch : node.children)
            if (const engine::NodeSpec* found = Find(ch, name)) return found;
        return nullptr;
    }
};

struct Stage {
    // Fish spread over a band `halfWidth` to each side of the middle, 14 high.
    Stage(int n, const GameLayers& layers, float halfWidth = 18.f) : _halfWidth(halfWidth) {
        engine::Debug::SetEcho(false);
        engine::Random::InitState(42);
        stage = GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        rt.StepFrames(1);
        stage->LimitHorizontal = {-halfWidth, halfWidth};
        stage->LimitVertical = {-9.f, 5.f};
        stage->IsPlayingGame = true;

        GameObject* p = GameObject::Create("Player");
        p->tag = "Player";
        p->layer = layers.playerBody;
        p->AddComponent<engine::CircleCollider2D>()->radius = 0.5f;
        player = p->AddComponent<game::PlayerController>();
        // Held still by the bench itself (no input, no drop-in): only its size and position are read.
        player->SetEnabled(false);
        player->SetSizeOfFish(game::FishSize::Big);
        player->PlayerLive = 1 << 30;  // bites must not end the run

        for (int i = 0; i < n; ++i) {
            GameObject* g = GameObject::Create("Fish");
            g->tag = "Fish";
            g->layer = layers.fishBody;
            g->transform().SetPosition({engine::Random::Range(-halfWidth, halfWidth), engine::Random::Range(-9.f, 5.f), 0.f});
            g->transform().SetLocalScale({0.6f, 0.6f, 1.f});
            g->AddComponent<engine::SpriteRenderer>();
            g->AddComponent<engine::EdgeCollider2D>()->points = {{-0.8f, 0.f}, {0.8f, 0.f}};
            g->AddComponent<engine::Animator>()->controllerPath = "Anim/Fish";
            g->AddComponent<game::FishAnimator>()->SetFishIndex(3);
            auto* fish = g->AddComponent<game::Fish>();
            fish->SetSizeOfFish(game::FishSize::Normal);
            fish->SetLimitSpeedMove({3.f, 1.f});
            fish->SetRangeTimeChangeDirection({1.f, 3.f});
            fish->SetupForFish();

            const bool puffer = i % 4 == 0;
            GameObject* safe = GameObject::Create("SafeArea", &g->transform());
            safe->layer = layers.fishSense;
            safe->AddComponent<engine::CircleCollider2D>()->radius = 1.5f;
            if (puffer) safe->AddComponent<engine::PolygonCollider2D>()->points = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
            auto* area = safe->AddComponent<game::FishSafeArea>();
            area->SetOwner(fish);
            area->fishReact = puffer ? game::FishSafeArea::Reaction::Defense : game::FishSafeArea::Reaction::Run;

            GameObject* mouth = GameObject::Create("EatArea", &g->transform());
            mouth->layer = layers.fishMouth;
            mouth->transform().SetLocalPosition({0.9f, 0.f, 0.f});
            mouth->AddComponent<engine::CircleCollider2D>()->radius = 0.22f;
            mouth->AddComponent<game::FishEatArea>()->SetOwner(fish);
        }
        rt.StepFrames(30);
    }
    ~Stage() {
        engine::Debug::TakeLines();
        game::SingletonRegistry::ResetAll();
    }

    // The player sweeps the stage from side to side.
    void MovePlayer() {
        _x += _dx;
        if (_x > _halfWidth || _x < -_halfWidth) _dx = -_dx;
        player->transform().SetPosition({_x, -2.f + 3.f * std::sin(_x * 0.3f), 0.f});
    }

    engine::Runtime rt;
    game::GameManager* stage = nullptr;
    game::PlayerController* player = nullptr;
    float _halfWidth;
    float _x = 0.f;
    float _dx = 0.15f;
};

// The frame the benchmark times, apart from the setup's frames, so that
// `scripts/count-instructions bench_fish BM_FishFrame/300 '*MeasuredFrame*'` counts only it.
[[gnu::noinline]] void MeasuredFrame(engine::Runtime& rt) { rt.StepFrames(1); }

void RunFrames(benchmark::State& state, bool spread) {
    Assets assets;
    const GameLayers layers;
    if (!layers.error.empty()) {
        state.SkipWithError(layers.error.c_str());
        return;
    }
    const int n = static_cast<int>(state.range(0));
    Stage s(n, layers, spread ? 18.f * static_cast<float>(n) / 300.f : 18.f);
    for (auto _ : state) {
        s.MovePlayer();
        MeasuredFrame(s.rt);
    }
    state.counters["fish"] = static_cast<double>(s.rt.world.FindObjectsOfType<game::Fish>().size());
    // Pairs near enough to be tested, and pairs touching, at the end of the run.
    state.counters["pairs"] = static_cast<double>(s.rt.physics.candidatePairCount());
    state.counters["touching"] = static_cast<double>(s.rt.physics.touchingPairCount());
    engine::Debug::TakeLines();
}

void BM_FishFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_FishFrameSpread(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FishFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FishFrameSpread)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

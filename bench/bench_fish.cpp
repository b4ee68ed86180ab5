// One headless frame of a stage's sea: N fish wandering and bouncing in the band of the first stage's
// play area (36 x 14), built like the fish templates (a body edge, a small round mouth ahead of it) plus
// a safe area each (a detection circle; a puffed outline too on the puffers, one fish in four), around a
// player that sweeps across the crowd so the areas keep noticing it (runners flee, puffers puff up and
// prick).
//
//   BM_FishFrame/N   one frame of 1/60 s: the fixed steps that fall in it (trigger contacts), the
//                    behaviours' updates, routines and tweens; target < 1 ms at 300 fish
//
// Every fish is of one size class, so no fish eats another and N stays N for the whole run: the mouths
// still receive and judge every contact.
//
// Run in Release: build/<folder>/bench/bench_fish

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/time/Runtime.h"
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
        engine::Resources::SetRoots({_root});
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

struct Stage {
    explicit Stage(int n) {
        engine::Debug::SetEcho(false);
        engine::Random::InitState(42);
        stage = GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        rt.StepFrames(1);
        stage->LimitHorizontal = {-18.f, 18.f};
        stage->LimitVertical = {-9.f, 5.f};
        stage->IsPlayingGame = true;

        GameObject* p = GameObject::Create("Player");
        p->tag = "Player";
        p->AddComponent<engine::CircleCollider2D>()->radius = 0.5f;
        player = p->AddComponent<game::PlayerController>();
        // Held still by the bench itself (no input, no drop-in): only its size and position are read.
        player->SetEnabled(false);
        player->SetSizeOfFish(game::FishSize::Big);
        player->PlayerLive = 1 << 30;  // bites must not end the run

        for (int i = 0; i < n; ++i) {
            GameObject* g = GameObject::Create("Fish");
            g->tag = "Fish";
            g->transform().SetPosition({engine::Random::Range(-18.f, 18.f), engine::Random::Range(-9.f, 5.f), 0.f});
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
            safe->AddComponent<engine::CircleCollider2D>()->radius = 1.5f;
            if (puffer) safe->AddComponent<engine::PolygonCollider2D>()->points = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
            auto* area = safe->AddComponent<game::FishSafeArea>();
            area->SetOwner(fish);
            area->fishReact = puffer ? game::FishSafeArea::Reaction::Defense : game::FishSafeArea::Reaction::Run;

            GameObject* mouth = GameObject::Create("EatArea", &g->transform());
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
        if (_x > 18.f || _x < -18.f) _dx = -_dx;
        player->transform().SetPosition({_x, -2.f + 3.f * std::sin(_x * 0.3f), 0.f});
    }

    engine::Runtime rt;
    game::GameManager* stage = nullptr;
    game::PlayerController* player = nullptr;
    float _x = 0.f;
    float _dx = 0.15f;
};

void BM_FishFrame(benchmark::State& state) {
    Assets assets;
    Stage s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.MovePlayer();
        s.rt.StepFrames(1);
    }
    state.counters["fish"] = static_cast<double>(s.rt.world.FindObjectsOfType<game::Fish>().size());
    engine::Debug::TakeLines();
}
BENCHMARK(BM_FishFrame)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

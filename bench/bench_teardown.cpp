// Tearing a stage down and finding objects by type, at stage sizes from 300 to 3,000 fish.
//
// A fish here is built like the game's: a body with a sprite renderer, an edge collider and a behaviour
// running two routines and a tween, a mouth and a detection area with a circle collider and a behaviour
// each. Every fish is a root of one scene, as spawned fish are.
//
//   BM_TeardownStage/N      unloading the scene of N fish (every OnDisable and OnDestroy, the colliders'
//                           exits, routines and tweens ended, memory freed). "per_fish_x300" is the time
//                           per fish against the same at 300 in this run: 1 means linear.
//   BM_FindObjectOfType/N   the one player among N fish, as the autopilot and the singletons look for it
//   BM_FindObjectsOfType/N  every fish of the N (the autopilot does it every frame)
//
// Run in Release: build/<folder>/bench/bench_teardown

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/tween/TransformTweens.h"

using namespace engine;

namespace {

Routine Wander() {
    while (true) co_await WaitForSeconds(2.f);
}
Routine Blink() {
    while (true) co_await WaitForSeconds(0.5f);
}

class Swimmer : public Behaviour {
public:
    void Start() override {
        StartCoroutine(Wander());
        StartCoroutine(Blink());
        tween::LocalMoveX(transform(), 3.f, 4.f).SetLoops(-1, tween::LoopType::Yoyo);
    }
};
class Sense : public Behaviour {
public:
    void Start() override { StartCoroutine(Blink()); }
};
class Player : public Behaviour {};

struct Stage {
    Runtime rt;
    Scene* scene = nullptr;

    explicit Stage(int fish) {
        Debug::SetEcho(false);
        scene = &rt.world.CreateScene("Stage");
        rt.world.SetActiveScene(scene);
        for (int i = 0; i < fish; ++i) {
            GameObject* body = GameObject::CreateIn(*scene, "Fish");
            body->transform().SetPosition({static_cast<float>(i % 60) * 1.5f, static_cast<float>(i / 60) * 1.5f, 0.f});
            body->AddComponent<SpriteRenderer>();
            body->AddComponent<EdgeCollider2D>()->points = {{-0.8f, 0.f}, {0.8f, 0.f}};
            body->AddComponent<Swimmer>();
            for (const char* part : {"EatArea", "SafeArea"}) {
                GameObject* child = GameObject::Create(part, &body->transform());
                child->AddComponent<CircleCollider2D>()->radius = part[0] == 'E' ? 0.2f : 1.2f;
                child->AddComponent<Sense>();
            }
        }
        GameObject::CreateIn(*scene, "Player")->AddComponent<Player>();
        rt.StepFrames(2);  // started, routines waiting, contacts made
    }
};

std::map<int, double> g_perFish;  // seconds per fish by N, for the growth ratio

void BM_TeardownStage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double total = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Stage stage(n);
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            stage.rt.world.UnloadScene(*stage.scene);
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++runs;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const double perFish = total / static_cast<double>(runs) / n;
    g_perFish[n] = perFish;
    state.counters["us_per_fish"] = perFish * 1e6;
    if (auto it = g_perFish.find(300); it != g_perFish.end() && it->second > 0.0)
        state.counters["per_fish_x300"] = perFish / it->second;
}
BENCHMARK(BM_TeardownStage)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindObjectOfType(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(stage.rt.world.FindObjectOfType<Player>());
}
BENCHMARK(BM_FindObjectOfType)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_FindObjectsOfType(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(stage.rt.world.FindObjectsOfType<Swimmer>());
}
BENCHMARK(BM_FindObjectsOfType)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

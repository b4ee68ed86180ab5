// Frame costs of the engine core: the per-frame dispatch over many behaviours and waiting routines.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class Empty : public Behaviour {
public:
    void Update() override {}
};

class Waiter : public Behaviour {};

Routine WaitLong() {
    while (true) co_await WaitForSeconds(1000.f);
}

Routine EveryFrame() {
    while (true) co_await NextFrame();
}

// One whole frame with N behaviours whose Update does nothing.
void BM_FrameEmptyUpdates(benchmark::State& state) {
    Debug::SetEcho(false);
    World world;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("B")->AddComponent<Empty>();
    world.Step(1.f / 60.f);  // starts
    for (auto _ : state) world.Step(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameEmptyUpdates)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame with N routines waiting on a long timer (checked, not resumed).
void BM_FrameWaitingRoutines(benchmark::State& state) {
    Debug::SetEcho(false);
    World world;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    for (int i = 0; i < state.range(0); ++i) w->StartCoroutine(WaitLong());
    for (auto _ : state) world.Step(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWaitingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame with N routines that resume every frame.
void BM_FrameResumingRoutines(benchmark::State& state) {
    Debug::SetEcho(false);
    World world;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    for (int i = 0; i < state.range(0); ++i) w->StartCoroutine(EveryFrame());
    for (auto _ : state) world.Step(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameResumingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

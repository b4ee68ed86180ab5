// Frame cost of the tweening library: one manager Update over many running tweens.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tweens.h"

using namespace engine::tween;

namespace {

constexpr float kFrame = 1.f / 60.f;

class Target : public engine::Object {};

// N float tweens (default ease, looping so that they never finish), each writing its own value.
void BM_TweenFrameFloat(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    TweenManager manager;
    std::vector<float> values(n, 0.f);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &values[i];
        manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 1.f + 0.001f * static_cast<float>(i))
            .SetLoops(-1, LoopType::Yoyo);
    }
    manager.Update(kFrame, kFrame);  // they join and start
    for (auto _ : state) {
        manager.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenFrameFloat)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with every tween targeting an object (a life check per step) and an OnUpdate callback.
void BM_TweenFrameFloatTargeted(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    TweenManager manager;
    std::vector<float> values(n, 0.f);
    std::vector<std::unique_ptr<Target>> targets;
    int updates = 0;
    for (std::size_t i = 0; i < n; ++i) {
        targets.push_back(std::make_unique<Target>());
        float* v = &values[i];
        manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 2.f)
            .SetLoops(-1, LoopType::Restart)
            .SetEase(Ease::OutElastic)
            .SetTarget(targets.back().get())
            .OnUpdate([&updates] { ++updates; });
    }
    manager.Update(kFrame, kFrame);
    for (auto _ : state) {
        manager.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    benchmark::DoNotOptimize(updates);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenFrameFloatTargeted)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N/10 looping sequences of ten float tweens each, so N tweens in all.
void BM_TweenFrameSequences(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    TweenManager manager;
    std::vector<float> values(n, 0.f);
    for (std::size_t s = 0; s < n / 10; ++s) {
        SequenceHandle seq = manager.Sequence();
        for (std::size_t k = 0; k < 10; ++k) {
            float* v = &values[s * 10 + k];
            seq.Append(manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.2f));
        }
        seq.SetLoops(-1, LoopType::Yoyo);
    }
    manager.Update(kFrame, kFrame);
    for (auto _ : state) {
        manager.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenFrameSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

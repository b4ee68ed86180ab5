// Headless autoplay: the first stage played by the autopilot from its loading to its end, as
// `finbite --headless --autoplay --stage 1` plays it (the interface scene and the stage's scene, the
// player steered through scripted input), seeds 1 to 3 in turn.
//
//   BM_AutoplayStage1   one whole stage a run. "x_realtime" is the simulated seconds the stages ran for
//                       over the real seconds the runs took (target: 400 or more); "us_per_frame" the
//                       real time of one frame.
//
// Run in Release: build/<folder>/bench/bench_autoplay

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "game/autoplay/StageRun.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"

namespace {

void BM_AutoplayStage1(benchmark::State& state) {
    engine::Debug::SetEcho(false);
    const auto folder = std::filesystem::temp_directory_path() / ("finbite-bench-autoplay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
    engine::Prefs::Open(folder / "prefs.db");
    engine::Screen::SetResolution(1334, 750);

    double simulated = 0.0, real = 0.0;
    long long frames = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        engine::Time::Reset();
        engine::Input::Reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        const auto t0 = std::chrono::steady_clock::now();
        {
            engine::Runtime rt;
            engine::ScriptedInput input;
            rt.scenes.LoadBuildList();
            game::StageRunOptions options;
            options.stage = 1;
            options.seed = seed;
            options.afterFrame = [&frames](long long) { ++frames; };
            auto run = game::StageRun::Play(rt, input, options);
            if (!run) {
                state.SkipWithError(run.message().c_str());
                break;
            }
            simulated += run->seconds;
        }
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seed = seed % 3 + 1;
        engine::Debug::TakeLines();
    }
    game::SingletonRegistry::ResetAll();
    engine::Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (real > 0.0 && frames > 0) {
        state.counters["x_realtime"] = simulated / real;
        state.counters["us_per_frame"] = real / static_cast<double>(frames) * 1e6;
    }
}
BENCHMARK(BM_AutoplayStage1)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

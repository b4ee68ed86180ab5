// The frames the browser page times with ?measure, timed on the desktop: stage 1 played by the autopilot
// at a fixed 1/60 s from seed 1, 120 frames to settle and 600 timed, each stepped (logic, physics, the
// render list) and drawn by the offscreen backend's SoftwareRaster, the path the page draws with too.
// The screen is what a phone-sized page draws (844 x 390 CSS pixels at its capped pixel ratio:
// 1471 x 680) unless the arguments say otherwise. The counters are the medians in milliseconds.
//   build/release/bench/bench_frame_cost
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlSystem.h"
#include "engine/core/Debug.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/FrameCost.h"
#include "game/services/AdsvertMachine.h"

using namespace engine;

namespace {

void BM_StageFrame(benchmark::State& state) {
    Debug::SetEcho(false);
    std::error_code ec;
    const auto data = std::filesystem::temp_directory_path() / ("finbite-bench-frame-" + std::to_string(::getpid()));
    DataFolder::Set(data);
    Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe", ec));
    Screen::SetResolution(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto sdl = SdlSystem::Start(SdlSystem::Display::Dummy);
    if (!sdl) {
        state.SkipWithError(sdl.message().c_str());
        return;
    }
    std::unique_ptr<SdlOffscreen> offscreen;
    if (auto made = SdlOffscreen::Create(); made) {
        offscreen = std::move(*made);
    } else {
        state.SkipWithError(made.message().c_str());
        return;
    }
    game::FrameCostResult last;
    for (auto _ : state) {
        Runtime runtime;
        ScriptedInput input;
        if (!runtime.scenes.LoadBuildList()) {
            state.SkipWithError("the build list cannot be read");
            return;
        }
        game::AdsvertMachine::CreateSelf();
        game::FrameCostOptions options;
        auto result = game::MeasureFrameCost(
            runtime, input, options, [&] { (void)offscreen->Draw(runtime.renderer.list()); },
            [] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
        if (!result) {
            state.SkipWithError(result.message().c_str());
            return;
        }
        last = std::move(*result);
    }
    state.counters["step_ms"] = game::FrameCostResult::Median(last.stepMs);
    state.counters["draw_ms"] = game::FrameCostResult::Median(last.drawMs);
    state.counters["frame_ms"] = game::FrameCostResult::Median(last.FrameMs());
    state.counters["frame_p95_ms"] = game::FrameCostResult::Percentile(last.FrameMs(), 0.95);
    offscreen.reset();
    Prefs::Close();
    std::filesystem::remove_all(data, ec);
}

}  // namespace

BENCHMARK(BM_StageFrame)->Args({1471, 680})->Iterations(1)->Unit(benchmark::kMillisecond);

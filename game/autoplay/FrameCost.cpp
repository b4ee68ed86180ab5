/*
 * Plays a stage with the autopilot, times it and reduces the samples to medians, means and a 95th
 * percentile. MeasureFrameCost checks its options, prepares and loads the scene, runs the warmup
 * untimed, then fills two lists with one entry each per timed frame. The result's methods derive
 * their figures from those lists on demand and change nothing in them.
 */
#include "game/autoplay/FrameCost.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/Random.h"
#include "engine/runtime/Runtime.h"
#include "game/autoplay/AutoPilot.h"
#include "game/state/CommonDefine.h"

namespace game {

double FrameCostResult::Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

double FrameCostResult::Percentile(std::vector<double> values, double share) {
    // Must come before the rank is computed: size() - 1 on an empty list would wrap round to a
    // huge index.
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // A rank between two samples is interpolated: for 10, 20, 30, 40 and a share of 0.5, `at` is
    // 1.5, giving 20 + 10 * 0.5 = 25.
    const double at = std::clamp(share, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at)), hi = static_cast<std::size_t>(std::ceil(at));
    return values[lo] + (values[hi] - values[lo]) * (at - static_cast<double>(lo));
}

std::vector<double> FrameCostResult::FrameMs() const {
    std::vector<double> out(stepMs.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = stepMs[i] + (i < drawMs.size() ? drawMs[i] : 0.0);
    return out;
}

nlohmann::ordered_json FrameCostResult::ToJson() const {
    const auto mean = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    };
    const auto round = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    // Step and draw are summed frame by frame before ranking, because the median of sums is in
    // general not the sum of the medians.
    const std::vector<double> frame = FrameMs();
    return {{"stage", stage},
            {"frames", stepMs.size()},
            {"step", {{"median", round(Median(stepMs))}, {"mean", round(mean(stepMs))}}},
            {"draw", {{"median", round(Median(drawMs))}, {"mean", round(mean(drawMs))}}},
            {"frame", {{"median", round(Median(frame))}, {"mean", round(mean(frame))}, {"p95", round(Percentile(frame, 0.95))}}}};
}

engine::Result<FrameCostResult> MeasureFrameCost(engine::Runtime& runtime, engine::ScriptedInput& input,
                                                 const FrameCostOptions& options, const std::function<void()>& draw,
                                                 const std::function<double()>& nowMs) {
    if (options.stage < 1 || options.stage > CommonDefine::Max_Stage)
        return engine::Fail("the stage must be 1.." + std::to_string(CommonDefine::Max_Stage) + ", got " +
                            std::to_string(options.stage));
    if (options.frames < 1 || options.warmup < 0) return engine::Fail("the frame counts must be positive");
    // Seed and stage are set ahead of the load, so whatever the scene draws or reads while loading
    // already follows them.
    engine::Random::InitState(options.seed);
    CommonDefine::SetCurrentStage(options.stage);
    runtime.renderer.SetBuildEveryFrame(true);
    if (auto loaded = runtime.scenes.TryLoadNow(options.scene, engine::LoadSceneMode::Single); !loaded)
        return std::move(loaded).error();
    AutoPilot pilot(runtime.world, input);
    for (int i = 0; i < options.warmup; ++i) {
        runtime.StepFrames(1);
        if (draw) draw();
    }
    FrameCostResult r;
    r.stage = options.stage;
    r.stepMs.reserve(static_cast<std::size_t>(options.frames));
    r.drawMs.reserve(static_cast<std::size_t>(options.frames));
    for (int i = 0; i < options.frames; ++i) {
        const double t0 = nowMs();
        runtime.StepFrames(1);
        // One reading ends the step and starts the draw, so the two costs add up to t2 - t0 with
        // no gap; storing them falls outside both.
        const double t1 = nowMs();
        if (draw) draw();
        const double t2 = nowMs();
        r.stepMs.push_back(t1 - t0);
        r.drawMs.push_back(t2 - t1);
    }
    return r;
}

}  // namespace game

#pragma once
// FrameCost: what frames of a stage cost, the autopilot playing it at a fixed 1/60 s a frame from a given
// seed, so the same frames can be timed on every platform (the desktop's benchmark and the browser page
// measure the same sequence). After `warmup` frames (the stage's drop-in, the first rasters of its art),
// `frames` frames are timed: the world's step (logic, physics, the render list) and the drawing the caller
// gives, each frame's costs kept. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace engine {
class Runtime;
class ScriptedInput;
}  // namespace engine

namespace game {

struct FrameCostOptions {
    int stage = 1;
    std::uint64_t seed = 1;
    std::string scene = "GameScene";
    int warmup = 120;
    int frames = 600;
};

struct FrameCostResult {
    int stage = 0;
    std::vector<double> stepMs, drawMs;  // per timed frame

    static double Median(std::vector<double> values);
    static double Percentile(std::vector<double> values, double share);
    std::vector<double> FrameMs() const;
    // {"stage", "frames", "step": {"median", "mean"}, "draw": {...}, "frame": {"median", "mean", "p95"}}
    nlohmann::ordered_json ToJson() const;
};

// Loads the stage (saved as the current one) in `options.scene`, lets an AutoPilot on `input` play, and
// times the frames. `draw` draws the frame just stepped; `nowMs` is a clock in milliseconds.
engine::Result<FrameCostResult> MeasureFrameCost(engine::Runtime& runtime, engine::ScriptedInput& input,
                                                 const FrameCostOptions& options, const std::function<void()>& draw,
                                                 const std::function<double()>& nowMs);

}  // namespace game

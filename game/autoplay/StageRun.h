#pragma once
// StageRun: one stage played by the autopilot from its loading to its end, headless, with what happened
// counted on the way: how it ended (cleared, lost, or out of time), the simulated seconds, the score, the
// player's size class, the fish eaten by size (from the player's EatFish event) and the highest frenzy
// level reached. The app's `--headless --autoplay` and the autopilot's tests both run stages through it.
//
// The stage's end is the stage manager's OnGameEnd (true: cleared, false: lost); a stage still running
// after the time limit of simulated time is a timeout. Frozen time (the first stage's tutorial) counts
// against a frame limit as well, so a run always ends. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "game/autoplay/AutoPilot.h"
#include "game/stage/StageEnums.h"

namespace engine {
class Runtime;
class ScriptedInput;
}  // namespace engine

namespace game {

struct StageRunOptions {
    int stage = 1;
    std::uint64_t seed = 1;
    // The scene to load: the interface scene, which loads the stage's content scene, or a content scene.
    std::string scene = "GameScene";
    float timeLimit = 300.f;  // simulated seconds
    // The bot's handicaps: none for the perfect autopilot, Handicap::Person for a person's.
    AutoPilot::Handicap handicap;
    // Called after every frame with the number of frames run so far (a screenshot, a trace).
    std::function<void(long long frame)> afterFrame;
};

struct StageRunResult {
    int stage = 0;
    std::uint64_t seed = 0;
    std::string result;  // "cleared", "lost" or "timeout"
    double seconds = 0.0;  // written rounded to hundredths
    int score = 0;
    FishSize size = FishSize::Small;
    std::array<int, 4> eaten{};  // by FishSize
    int frenzyPeak = 0;
    int deaths = 0;  // times the player was bitten, stung to death or blown up
    int starfish = 0;
    int pearls = 0;
    // The HUD's item buttons the autopilot tapped, and the lethal contacts a shield took.
    int shields = 0;
    int furies = 0;
    int shieldHits = 0;
    // What ended a lost run: "mine", "oyster", the biting fish's object name, or "unknown"; empty otherwise.
    std::string killedBy;
    // The stage's goal when a counter runs one (a bonus stage, or the time-attack clock): what it counts,
    // how many were counted, of how many (0 when only growing clears), and the clock's rest.
    std::optional<nlohmann::ordered_json> goal;

    // {"stage":N,"seed":S,"result":..,"seconds":..,"score":..,"size":..,"eaten":{..},"frenzyPeak":..,
    //  "deaths":..,"starfish":..,"pearls":..,"shields":..,"furies":..,"shieldHits":..[,"killedBy":".."]
    //  [,"goal":{"kind":..,"count":..,"required":..,"secondsLeft":..}]}
    nlohmann::ordered_json ToJson() const;
};

class StageRun {
public:
    // Seeds the engine's random draws, saves `stage` as the current stage, loads the scene alone,
    // installs an AutoPilot on `input` and steps the runtime frame by frame until the stage ends.
    // Fails only when the scene cannot be loaded or the stage number is outside 1..40.
    static engine::Result<StageRunResult> Play(engine::Runtime& runtime, engine::ScriptedInput& input,
                                               const StageRunOptions& options);
    // The size class's name as results write it ("Small", "Normal", "Big", "Monster").
    static const char* SizeName(FishSize size);
};

}  // namespace game

#pragma once
// WholeGameRun: the whole game played as a person plays it, from a fresh profile, headless: the title's
// play button, the stage select's play popup, the stage itself (the autopilot), the clear tally and its
// Next button, and round again, until the all-clear after the last stage. Everything is done by taps on
// the buttons a person would tap, found by what they call and tapped where they are on screen, and only
// when the tap would land on them (nothing over them); the consent question, rating prompts and the
// house video are answered as they come (no consent is given). A lost stage is tried again from the game-over panel's retry,
// a few times at most.
//
// It stops at the all-clear, at a stage whose next stage is not written yet (the build list decides),
// when a stage is lost too often, or when nothing happens for too long; it says which. What each clear
// banked is counted as it happens (the fish the stage's tallies counted), so the saved state can be held
// to it afterwards: every stage up to the last cleared one unlocked, the food bank as the tallies gave
// it, the coins untouched (no tally gives coins). Main thread only; the saved store must be open and is
// expected empty (a fresh profile).

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"
#include "game/autoplay/AutoPilot.h"

namespace engine {
class Runtime;
class ScriptedInput;
}  // namespace engine

namespace game {

struct WholeGameOptions {
    AutoPilot::Handicap handicap;  // none: the perfect autopilot
    int triesPerStage = 3;         // a stage lost this many times ends the run
    float stageTimeLimit = 600.f;  // simulated seconds a stage may take before the run gives up
    int lastStage = 0;             // stop after clearing this stage (0: play to the all-clear)
    float menuTimeLimit = 60.f;    // simulated seconds the menus may take between two stages
};

struct WholeGameStage {
    int stage = 0;
    int tries = 0;         // plays of it, the clearing one included
    bool cleared = false;
    double seconds = 0.0;  // the clearing (or last) play's, simulated
    int score = 0;
    int banked = 0;        // fish its clear tally counted
    int bankGrew = 0;      // how much the food bank grew by its clear
};

struct WholeGameResult {
    std::vector<WholeGameStage> stages;
    bool allClear = false;   // the all-clear was on screen after the last stage
    std::string stopped;     // why the run ended short of it; empty with allClear
    bool stoppedAsAsked = false;  // it ended after the last stage it was asked to play
    long long frames = 0;
    double seconds = 0.0;    // simulated
    // What the clears gave, counted as they happened.
    int lastCleared = 0;
    int expectedFoodBank = 0;
    int expectedCoins = 0;

    nlohmann::ordered_json ToJson() const;
};

// The saved state after a run, read from the store, against what the run's clears gave.
struct WholeGameSaved {
    int unlockedStage = 0;
    int foodBank = 0;
    int coins = 0;
    std::vector<std::string> problems;  // one line per value that is not as the clears gave it

    bool ok() const { return problems.empty(); }
    nlohmann::ordered_json ToJson() const;
};

class WholeGameRun {
public:
    // Loads the title and plays on from there. Fails only when the title cannot be loaded.
    static engine::Result<WholeGameResult> Play(engine::Runtime& runtime, engine::ScriptedInput& input,
                                                const WholeGameOptions& options = {});
    // Reads the store as it is now and holds it to the run.
    static WholeGameSaved CheckSaved(const WholeGameResult& run);
    // One line per stage, then how it ended.
    static std::string ToText(const WholeGameResult& run, const WholeGameSaved& saved);
};

}  // namespace game

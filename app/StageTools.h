#pragma once
// The level designer's tools on the command line, all headless:
//   --check-stages [--stages LIST] [--json]       every written stage of the build list loads and has
//                                                 what its goal and its spawners need (exit 1 if not)
//   --stage-report [--stages LIST] [--seeds LIST] [--modes normal,attack] [--bots perfect,human]
//                  [--jobs N] [--json]            autopilot runs, per stage and both bots side by side
//   --whole-game [--seed N] [--bots human] [--last-stage N] [--json]
//                                                 a fresh profile played from the title to the all-clear
// LIST is numbers and ranges: "1-10", "2,8,13-16". Without --data-dir each tool saves into a scratch
// folder of its own, so a player's progress is neither read nor touched.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace finbite_app {

struct ToolOptions {
    bool checkStages = false;
    bool stageReport = false;
    bool wholeGame = false;
    bool json = false;
    std::optional<std::vector<int>> stages;
    std::optional<std::vector<std::uint64_t>> seeds;
    std::vector<std::string> modes{"normal", "attack"};
    std::vector<std::string> bots{"perfect", "human"};
    std::optional<int> jobs;
    int lastStage = 0;  // --last-stage N: the whole game stops after clearing stage N

    bool any() const { return checkStages || stageReport || wholeGame; }
    // Takes the tools' own options out of `args`, leaving the rest.
    static engine::Result<ToolOptions> Take(std::vector<std::string>& args);
    static std::string Usage();
};

// `dataDir`: the --data-dir option; `seed`: --seed (the whole game's).
int RunTool(const ToolOptions& options, const std::optional<std::string>& dataDir, std::optional<std::uint64_t> seed);

// "1-3,7" -> {1, 2, 3, 7}; numbers from `lo` to `hi`.
engine::Result<std::vector<std::uint64_t>> ParseNumberList(const std::string& text, std::uint64_t lo, std::uint64_t hi);

}  // namespace finbite_app

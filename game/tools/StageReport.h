#pragma once
// StageReport: how the stages play, from autopilot runs — for the stage author balancing them.
//
// A run is one stage played to its end by a bot, from a fresh profile, in a fresh headless session:
// in normal mode through "GameScene", in time attack through "GameScene_Attack" with nothing carried
// (the stage's own allowance alone). Two bots: the perfect autopilot and the one with a person's
// handicaps (AutoPilot::Handicap::Person). A chain is a time-attack play from stage 1 that carries the
// clock from each clear into the next stage, as the game does, until a stage is lost or the stages run
// out.
//
// Per stage, mode and bot the report gives the clear rate over the seeds, the median clear time, the
// deaths, the median score and the frenzy peak; then the first ten stages against the last ten; then the
// chains. Text for people (the two bots side by side), JSON for scripts (every run as well).
//
// Runs are independent: the app runs them in parallel processes (app/StageTools.cpp) and hands the results
// back here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

enum class ReportMode { Normal, TimeAttack };
enum class ReportBot { Perfect, Human };

struct ReportRun {
    int stage = 1;
    std::uint64_t seed = 1;
    ReportMode mode = ReportMode::Normal;
    ReportBot bot = ReportBot::Perfect;
    // "cleared"; "died" (bitten, stung, blown up); "clock" (a bonus or time-attack clock ran out);
    // "stuck" (still going at the time limit).
    std::string outcome;
    double seconds = 0.0;
    int score = 0;
    int deaths = 0;
    int frenzyPeak = 0;
    std::optional<double> clockLeft;  // the goal clock's rest at the end, where a clock runs

    nlohmann::ordered_json ToJson() const;
    static std::optional<ReportRun> FromJson(const nlohmann::json& j);
};

struct ReportChain {
    std::uint64_t seed = 1;
    ReportBot bot = ReportBot::Perfect;
    std::vector<int> cleared;  // stages cleared in a row from stage 1
    int stoppedAt = 0;         // the stage it did not clear (0: it cleared them all)
    std::string why;           // "died", "clock", "stuck", "not written yet", "" when all were cleared
    double clockLeft = 0.0;    // the carried clock after the last clear

    nlohmann::ordered_json ToJson() const;
    static std::optional<ReportChain> FromJson(const nlohmann::json& j);
};

struct StageReportOptions {
    std::vector<int> stages;  // written stages to play, in order
    std::vector<int> unwritten;
    std::vector<std::uint64_t> seeds;
    std::vector<ReportMode> modes;
    std::vector<ReportBot> bots;
};

class StageReport {
public:
    // One run in a fresh session, from a fresh profile (the saved store is cleared first).
    static ReportRun Play(int stage, std::uint64_t seed, ReportMode mode, ReportBot bot);
    // A time-attack chain from stage 1 over `stages` (the written ones, in order; a gap stops it).
    static ReportChain PlayChain(std::uint64_t seed, ReportBot bot, const std::vector<int>& stages);

    StageReportOptions options;
    std::vector<ReportRun> runs;
    std::vector<ReportChain> chains;

    // One line per stage of each mode, the bots side by side; the first ten against the last ten; the chains.
    std::string ToText() const;
    nlohmann::ordered_json ToJson() const;

    // One stage, mode and bot over its seeds.
    struct Row {
        int stage = 0;
        ReportMode mode = ReportMode::Normal;
        ReportBot bot = ReportBot::Perfect;
        int runs = 0;
        int clears = 0;
        int deaths = 0;
        int clocksOut = 0;
        int stuck = 0;
        std::optional<double> medianClearSeconds;
        int medianScore = 0;
        int frenzyPeak = 0;
        double clearRate() const { return runs > 0 ? static_cast<double>(clears) / runs : 0.0; }
    };
    std::optional<Row> RowOf(int stage, ReportMode mode, ReportBot bot) const;

    static const char* ModeName(ReportMode mode);  // "normal", "attack"
    static const char* BotName(ReportBot bot);     // "perfect", "human"
    static double Median(std::vector<double> values);
};

}  // namespace game

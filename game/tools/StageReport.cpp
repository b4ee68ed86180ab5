/*
 * Plays stages headlessly with bots and turns the results into a text table and a JSON report.
 * Play and PlayChain both go through PlayInSession, which reduces a finished run to a ReportRun
 * with an outcome word. RowOf later picks runs by stage, mode and bot and totals them by that
 * word, so the words must stay the same wherever they are compared. ToText and ToJson recompute
 * these rows from the run list on every call. Runs also share the engine's saved preferences: Play
 * wipes them first, while a chain wipes them once and lets later stages see what earlier ones
 * left.
 */
#include "game/tools/StageReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/store/Prefs.h"
#include "game/autoplay/AutoPilot.h"
#include "game/autoplay/HeadlessSession.h"
#include "game/autoplay/StageRun.h"
#include "game/goals/Counter.h"
#include "game/goals/CounterAttackMode.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/Singleton.h"
#include "game/state/CommonDefine.h"

namespace game {

namespace {

using ojson = nlohmann::ordered_json;

// The result is cut at 255 characters, so long lines are built from several calls. The values go
// to a C variadic function: pass strings through c_str(), and match each integer's width to its
// specifier.
std::string Format(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Fractions are dropped and negatives become zero: 125.9 gives "02:05", -3 gives "00:00". Minutes
// don't roll into hours, so 3600 gives "60:00".
std::string Clock(double seconds) {
    const int s = std::max(0, static_cast<int>(seconds));
    return Format("%02d:%02d", s / 60, s % 60);
}

// Inverse of ModeName, as BotOf is of BotName. Change both sides together, or FromJson will reject
// the records ToJson writes.
std::optional<ReportMode> ModeOf(const std::string& name) {
    if (name == "normal") return ReportMode::Normal;
    if (name == "attack") return ReportMode::TimeAttack;
    return std::nullopt;
}
std::optional<ReportBot> BotOf(const std::string& name) {
    if (name == "perfect") return ReportBot::Perfect;
    if (name == "human") return ReportBot::Human;
    return std::nullopt;
}

// What the stage asks: "grow" on an ordinary stage, the bonus goal and its clock on a bonus stage.
std::string GoalOf(int stage) {
    // An empty result marks an ordinary stage. A bonus type other than starfish or pearls is
    // worded as "fish".
    const auto bonus = Counter::StatsFor(stage);
    if (!bonus) return "grow";
    const char* what = bonus->type == Counter::BonusStageType::EataStarFish ? "starfish"
                       : bonus->type == Counter::BonusStageType::EatPearl   ? "pearls"
                                                                            : "fish";
    return Format("%d %s, %d s", bonus->required, what, static_cast<int>(bonus->seconds));
}

// Plays one stage without touching the saved preferences itself, so the caller decides what the
// run starts from.
ReportRun PlayInSession(int stage, std::uint64_t seed, ReportMode mode, ReportBot bot) {
    ReportRun out;
    out.stage = stage;
    out.seed = seed;
    out.mode = mode;
    out.bot = bot;
    // The session lives for this call only, so each run gets its own, built from the same seed as
    // the stage run and the human handicap.
    HeadlessSession session(seed);
    // The mode has to be set before the stage is played. The instance is looked up after the
    // session exists and may still be null, in which case this is skipped.
    if (AdsvertMachine* ads = Singleton<AdsvertMachine>::Instance())
        ads->SetCurrentGameMode(mode == ReportMode::TimeAttack ? GameMode::TimeAttack : GameMode::Normal);
    StageRunOptions options;
    options.stage = stage;
    options.seed = seed;
    options.scene = mode == ReportMode::TimeAttack ? "GameScene_Attack" : "GameScene";
    if (bot == ReportBot::Human) options.handicap = AutoPilot::Handicap::Person(seed);
    auto run = StageRun::Play(session.runtime(), session.input(), options);
    // A run that could not be played still returns a record, with the reason in its outcome and
    // the result fields at their defaults.
    if (!run) {
        out.outcome = "error: " + run.message();
        return out;
    }
    out.seconds = run->seconds;
    out.score = run->score;
    out.deaths = run->deaths;
    out.frenzyPeak = run->frenzyPeak;
    // Stays empty when the run reports no goal, which is different from a goal without
    // "secondsLeft", read as 0.
    if (run->goal) out.clockLeft = run->goal->value("secondsLeft", 0.0);
    // A loss is told apart by deaths: one or more makes it "died", none makes it "clock". A run
    // still going at the limit is "stuck" even if the bot died on the way.
    if (run->result == "cleared")
        out.outcome = "cleared";
    else if (run->result == "timeout")
        out.outcome = "stuck";
    else
        out.outcome = run->deaths > 0 ? "died" : "clock";
    return out;
}

}  // namespace

const char* StageReport::ModeName(ReportMode mode) { return mode == ReportMode::TimeAttack ? "attack" : "normal"; }
const char* StageReport::BotName(ReportBot bot) { return bot == ReportBot::Human ? "human" : "perfect"; }

// Takes a copy, so sorting leaves the caller's list alone. {3, 1, 2} gives 2, {1, 2, 3, 4} gives
// 2.5, and an empty list gives 0, so callers that must tell "no data" from zero check first.
double StageReport::Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Times are rounded to hundredths, so 12.346 is stored as 12.35 and a reloaded run can differ
// slightly from the one played.
ojson ReportRun::ToJson() const {
    ojson j{{"stage", stage},
            {"seed", seed},
            {"mode", StageReport::ModeName(mode)},
            {"bot", StageReport::BotName(bot)},
            {"outcome", outcome},
            {"seconds", std::round(seconds * 100.0) / 100.0},
            {"score", score},
            {"deaths", deaths},
            {"frenzyPeak", frenzyPeak}};
    if (clockLeft) j["clockLeft"] = std::round(*clockLeft * 100.0) / 100.0;
    return j;
}

// Reads what ToJson writes. A missing key, a wrong type or an unknown mode or bot name gives
// nullopt, never a half-filled run; the outcome text is taken as it is.
std::optional<ReportRun> ReportRun::FromJson(const nlohmann::json& j) {
    try {
        ReportRun r;
        r.stage = j.at("stage").get<int>();
        r.seed = j.at("seed").get<std::uint64_t>();
        const auto mode = ModeOf(j.at("mode").get<std::string>());
        const auto bot = BotOf(j.at("bot").get<std::string>());
        if (!mode || !bot) return std::nullopt;
        r.mode = *mode;
        r.bot = *bot;
        r.outcome = j.at("outcome").get<std::string>();
        r.seconds = j.at("seconds").get<double>();
        r.score = j.at("score").get<int>();
        r.deaths = j.at("deaths").get<int>();
        r.frenzyPeak = j.at("frenzyPeak").get<int>();
        // The one optional key, as ToJson leaves it out when no clock was recorded.
        if (j.contains("clockLeft")) r.clockLeft = j.at("clockLeft").get<double>();
        return r;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

ojson ReportChain::ToJson() const {
    return {{"seed", seed},      {"bot", StageReport::BotName(bot)}, {"cleared", cleared},
            {"stoppedAt", stoppedAt}, {"why", why},                  {"clockLeft", std::round(clockLeft * 100.0) / 100.0}};
}

// As strict as ReportRun::FromJson, except that every key is required here, clockLeft included.
std::optional<ReportChain> ReportChain::FromJson(const nlohmann::json& j) {
    try {
        ReportChain c;
        c.seed = j.at("seed").get<std::uint64_t>();
        const auto bot = BotOf(j.at("bot").get<std::string>());
        if (!bot) return std::nullopt;
        c.bot = *bot;
        c.cleared = j.at("cleared").get<std::vector<int>>();
        c.stoppedAt = j.at("stoppedAt").get<int>();
        c.why = j.at("why").get<std::string>();
        c.clockLeft = j.at("clockLeft").get<double>();
        return c;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

ReportRun StageReport::Play(int stage, std::uint64_t seed, ReportMode mode, ReportBot bot) {
    // Wipes what earlier runs saved, so the result doesn't depend on the order in which stages are
    // played.
    engine::Prefs::DeleteAll();
    return PlayInSession(stage, seed, mode, bot);
}

ReportChain StageReport::PlayChain(std::uint64_t seed, ReportBot bot, const std::vector<int>& stages) {
    ReportChain chain;
    chain.seed = seed;
    chain.bot = bot;
    // Cleared once, before the loop. Calling Play for each stage instead would wipe the
    // preferences between stages.
    engine::Prefs::DeleteAll();
    for (int stage = 1; stage <= CommonDefine::Max_Stage; ++stage) {
        // A gap ends the chain: with stages {1, 2, 4}, clearing 1 and 2 stops it at 3. The cleared
        // list is therefore an unbroken run from stage 1.
        if (std::find(stages.begin(), stages.end(), stage) == stages.end()) {
            chain.stoppedAt = stage;
            chain.why = "not written yet";
            return chain;
        }
        // Each stage starts with the clock the last clear carried over, as the clear tally saves it.
        const ReportRun run = PlayInSession(stage, seed, ReportMode::TimeAttack, bot);
        // clockLeft keeps the value from the last clear, not from the failed run.
        if (run.outcome != "cleared") {
            chain.stoppedAt = stage;
            chain.why = run.outcome;
            return chain;
        }
        chain.cleared.push_back(stage);
        chain.clockLeft = run.clockLeft.value_or(0.0);
        // Must happen before the next pass, whose stage starts from this value.
        CounterAttackMode::SetTimeRemain(static_cast<float>(chain.clockLeft));
    }
    return chain;
}

// Deaths are summed, the frenzy peak is the highest of any run, and the score median covers all
// matching runs, while the time median covers clears only. Runs that died or failed with an error
// raise only the run count, so clears, clocksOut and stuck need not add up to it.
std::optional<StageReport::Row> StageReport::RowOf(int stage, ReportMode mode, ReportBot bot) const {
    Row row;
    row.stage = stage;
    row.mode = mode;
    row.bot = bot;
    std::vector<double> clears, scores;
    for (const ReportRun& r : runs) {
        if (r.stage != stage || r.mode != mode || r.bot != bot) continue;
        ++row.runs;
        row.deaths += r.deaths;
        row.frenzyPeak = std::max(row.frenzyPeak, r.frenzyPeak);
        scores.push_back(r.score);
        if (r.outcome == "cleared") {
            ++row.clears;
            clears.push_back(r.seconds);
        } else if (r.outcome == "clock") {
            ++row.clocksOut;
        } else if (r.outcome == "stuck") {
            ++row.stuck;
        }
    }
    // No matching runs gives nullopt, which ToText shows as "-" and ToJson leaves out.
    if (row.runs == 0) return std::nullopt;
    if (!clears.empty()) row.medianClearSeconds = Median(clears);
    // Halves round away from zero: scores 100 and 101 have median 100.5, giving 101.
    row.medianScore = static_cast<int>(std::lround(Median(scores)));
    return row;
}

std::string StageReport::ToText() const {
    std::string out = "Stage report: " + std::to_string(options.seeds.size()) + " seeds, stages";
    for (int s : options.stages) out += " " + std::to_string(s);
    if (!options.unwritten.empty()) out += " (" + std::to_string(options.unwritten.size()) + " not written yet)";
    out += "\n";
    const auto title = [](ReportMode m) {
        return m == ReportMode::TimeAttack ? std::string("Time attack, each stage alone (its own allowance, nothing carried)")
                                           : std::string("Normal mode");
    };
    for (ReportMode mode : options.modes) {
        out += "\n" + title(mode) + "\n";
        std::string head = Format("%5s  %-20s", "stage", "goal");
        std::string sub = Format("%5s  %-20s", "", "");
        for (ReportBot bot : options.bots) {
            // 43 is the width of the six columns below it: 7+8+6+7+6+4 plus five spaces. Change a
            // column and this width, and the one for an empty cell, must follow.
            head += Format(" | %-43s", (std::string(BotName(bot)) + " bot").c_str());
            sub += Format(" | %7s %8s %6s %7s %6s %4s", "clears", "median s", "deaths", "score", "frenzy", "out");
        }
        out += head + "\n" + sub + "\n";
        for (int stage : options.stages) {
            std::string line = Format("%5d  %-20s", stage, GoalOf(stage).c_str());
            for (ReportBot bot : options.bots) {
                const auto row = RowOf(stage, mode, bot);
                if (!row) {
                    line += Format(" | %-43s", "-");
                    continue;
                }
                const std::string median = row->medianClearSeconds ? Format("%.1f", *row->medianClearSeconds) : "-";
                // "out": runs that ran out of a clock (c) or were still going at the limit (s).
                std::string outs = row->clocksOut ? std::to_string(row->clocksOut) + "c" : "";
                // Both kinds can appear in one cell: two clocks out and one stuck give "2c1s".
                if (row->stuck) outs += std::to_string(row->stuck) + "s";
                line += Format(" | %7s %8s %6d %7d %6d %4s",
                               (std::to_string(row->clears) + "/" + std::to_string(row->runs)).c_str(), median.c_str(),
                               row->deaths, row->medianScore, row->frenzyPeak, outs.empty() ? "-" : outs.c_str());
            }
            out += line + "\n";
        }
        // Difficulty along the game: the first ten stages against the last ten.
        for (ReportBot bot : options.bots) {
            // Works on single runs, not on rows, so a stage with more runs weighs more. Stages 11
            // to 30 fall in neither band.
            for (const auto& [lo, hi] : {std::pair{1, 10}, std::pair{31, 40}}) {
                int n = 0, cleared = 0, deaths = 0;
                std::vector<double> times;
                for (const ReportRun& r : runs) {
                    if (r.mode != mode || r.bot != bot || r.stage < lo || r.stage > hi) continue;
                    ++n;
                    deaths += r.deaths;
                    if (r.outcome == "cleared") {
                        ++cleared;
                        times.push_back(r.seconds);
                    }
                }
                // Skips an empty band and keeps the divisions below from dividing by zero. With 4
                // runs, 3 clears and 6 deaths the line reads 75% and 1.50.
                if (n == 0) continue;
                out += Format("  %-7s stages %2d-%-2d: %3.0f%% cleared, median clear %s s, %.2f deaths a run\n",
                              BotName(bot), lo, hi, 100.0 * cleared / n,
                              times.empty() ? "-" : Format("%.1f", Median(times)).c_str(), static_cast<double>(deaths) / n);
            }
        }
    }
    if (!chains.empty()) {
        out += "\nTime attack from stage 1, the clock carried from each clear\n";
        for (const ReportChain& c : chains) {
            // First and last are enough because PlayChain clears stages without gaps: {1, 2, 3}
            // prints "1-3", a single clear "1-1".
            std::string cleared = c.cleared.empty() ? "none"
                                                    : std::to_string(c.cleared.front()) + "-" + std::to_string(c.cleared.back());
            // The cast matches %llu on platforms where the 64-bit seed type is unsigned long.
            out += Format("  %-7s seed %-4llu cleared %-6s", BotName(c.bot), static_cast<unsigned long long>(c.seed), cleared.c_str());
            // Zero means the chain never stopped, since stages count from 1.
            if (c.stoppedAt)
                out += Format(" stopped at %d (%s)", c.stoppedAt, c.why.c_str());
            else
                out += " all stages";
            out += ", clock left " + Clock(c.clockLeft) + "\n";
        }
    }
    return out;
}

// Holds the summary rows and also the raw runs and chains, in the form their FromJson functions
// read.
ojson StageReport::ToJson() const {
    ojson rows = ojson::array();
    for (ReportMode mode : options.modes)
        for (int stage : options.stages)
            for (ReportBot bot : options.bots) {
                const auto row = RowOf(stage, mode, bot);
                if (!row) continue;
                ojson r{{"stage", stage},        {"mode", ModeName(mode)},       {"bot", BotName(bot)},
                        {"goal", GoalOf(stage)}, {"runs", row->runs},            {"clears", row->clears},
                        {"clearRate", row->clearRate()}, {"deaths", row->deaths}, {"clocksOut", row->clocksOut},
                        {"stuck", row->stuck},   {"medianScore", row->medianScore}, {"frenzyPeak", row->frenzyPeak}};
                // The key is present in every row and null when nothing was cleared, so a reader
                // can't mistake that for a time of 0. Both arms are wrapped in ojson because the
                // conditional needs one common type.
                r["medianClearSeconds"] = row->medianClearSeconds ? ojson(std::round(*row->medianClearSeconds * 100.0) / 100.0)
                                                                  : ojson(nullptr);
                rows.push_back(std::move(r));
            }
    ojson runList = ojson::array();
    for (const ReportRun& r : runs) runList.push_back(r.ToJson());
    ojson chainList = ojson::array();
    for (const ReportChain& c : chains) chainList.push_back(c.ToJson());
    ojson modes = ojson::array(), bots = ojson::array();
    for (ReportMode m : options.modes) modes.push_back(ModeName(m));
    for (ReportBot b : options.bots) bots.push_back(BotName(b));
    return {{"stages", options.stages}, {"unwritten", options.unwritten}, {"seeds", options.seeds},
            {"modes", modes},           {"bots", bots},                   {"rows", rows},
            {"runs", runList},          {"chains", chainList}};
}

}  // namespace game

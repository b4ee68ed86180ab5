/*
 * Runs three headless command-line tools: a stage check, a statistics report over many autopilot
 * plays, and one whole-game playthrough. ToolOptions::Take strips the tools' options from the
 * argument list, and RunTool then hands them to one of three runners. Each runner creates a
 * ToolData first, because that decides which folder the saves go to, and returns 0 or 1 as the
 * exit code. The report is the involved one: it builds a list of WorkItems, forks workers that
 * draw indexes from a counter in shared memory, and merges their JSON-lines files by index once
 * the workers have ended.
 */
#include "app/StageTools.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/HeadlessSession.h"
#include "game/autoplay/WholeGameRun.h"
#include "game/state/CommonDefine.h"
#include "game/tools/StageCheck.h"
#include "game/tools/StageReport.h"

namespace finbite_app {

namespace {

// Where a tool saves: the --data-dir folder, or a scratch folder of its own, removed at the end.
class ToolData {
public:
    // Must be constructed before anything opens the saved store, since it sets the folder that the
    // store lives in. The process id in the scratch name keeps two tools running at once apart,
    // and removing the folder first clears what an earlier process with the same id may have left.
    ToolData(const std::optional<std::string>& dataDir, const std::string& tool) {
        if (dataDir) {
            engine::DataFolder::Set(*dataDir);
        } else {
            _scratch = std::filesystem::temp_directory_path() /
                       ("finbite-" + tool + "-" + std::to_string(::getpid()));
            std::filesystem::remove_all(_scratch);
            engine::DataFolder::Set(_scratch);
        }
    }
    // Closes the store before deleting the folder its file is in. The removal takes an error_code
    // because a destructor must not throw. An empty _scratch means --data-dir was given, and that
    // folder is kept.
    ~ToolData() {
        engine::Prefs::Close();
        std::error_code ec;
        if (!_scratch.empty()) std::filesystem::remove_all(_scratch, ec);
    }
    // A copy would delete the scratch folder when it went out of scope, while the first object was
    // still using it.
    ToolData(const ToolData&) = delete;
    ToolData& operator=(const ToolData&) = delete;

private:
    std::filesystem::path _scratch;
};

// Accepts plain decimal digits only. from_chars takes no leading space or plus sign, and no minus
// for an unsigned type; it also reports overflow through ec. The end check refuses trailing text,
// so "12x" fails instead of giving 12.
engine::Result<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return engine::Fail("\"" + std::string(text) + "\" is not a whole number");
    return n;
}

// Keeps empty pieces: "1,,2" gives "1", "" and "2", and an empty text gives one empty piece. The
// callers depend on this to refuse stray commas, since an empty piece is neither a number nor a
// known name.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(by, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

int RunCheckStages(const ToolOptions& o, const std::optional<std::string>& dataDir) {
    ToolData data(dataDir, "check");
    // Every error the stages log while they run is in the report; the log keeps the rest.
    engine::Debug::SetEcho(false);
    const game::StageCheckReport report = game::StageCheck::CheckBuildList(o.stages);
    engine::Debug::SetEcho(true);
    if (o.json)
        std::cout << report.ToJson().dump() << "\n";
    else
        std::cout << report.ToText();
    // The exit code carries the verdict in both output forms, so a script can use it without
    // reading the text.
    return report.ok() ? 0 : 1;
}

// One piece of a stage report's work: a run, or a time-attack chain.
struct WorkItem {
    // When true, only seed and bot are used, and the chain runs over the whole stage list given to
    // RunWorker.
    bool chain = false;
    int stage = 1;
    std::uint64_t seed = 1;
    game::ReportMode mode = game::ReportMode::Normal;
    game::ReportBot bot = game::ReportBot::Perfect;
};

// Takes items off the shared counter until there are none left, writing each result as one JSON line
// {"index": i, "run"|"chain": {...}} to `out`. Each worker saves into a data folder of its own.
void RunWorker(const std::vector<WorkItem>& items, std::atomic<int>& next, const std::vector<int>& stages,
               const std::filesystem::path& data, const std::filesystem::path& out) {
    // The store is closed before the folder changes and again at the end, so none stays open
    // across a switch. This also matters in a forked worker, which starts with a copy of the
    // parent's state.
    engine::Prefs::Close();
    engine::DataFolder::Set(data);
    engine::Debug::SetLogFile(data / "finbite.log");
    engine::Debug::SetEcho(false);
    std::ofstream file(out);
    // fetch_add hands out an index once, whichever process asks, so no item is played twice. A
    // worker stops at its first index past the end, which leaves the counter above the item count.
    for (int i = next.fetch_add(1); i < static_cast<int>(items.size()); i = next.fetch_add(1)) {
        const WorkItem& w = items[static_cast<std::size_t>(i)];
        nlohmann::ordered_json line{{"index", i}};
        if (w.chain)
            line["chain"] = game::StageReport::PlayChain(w.seed, w.bot, stages).ToJson();
        else
            line["run"] = game::StageReport::Play(w.stage, w.seed, w.mode, w.bot).ToJson();
        // Flushed line by line so that the results already finished survive if a later play brings
        // the process down.
        file << line.dump() << "\n" << std::flush;
    }
    engine::Prefs::Close();
}

// The default number of worker processes: what the machine is said to allow (OMP_NUM_THREADS, which the
// shared build machine sets), else its cores.
int DefaultJobs() {
    if (const char* env = std::getenv("OMP_NUM_THREADS")) {
        int n = 0;
        const std::string_view v(env);
        // Only the leading number counts, so a list such as "4,2" gives 4. Zero, a negative number
        // or text falls through to the core count. The cap of 64 is the same limit that --jobs
        // has.
        if (std::from_chars(v.data(), v.data() + v.size(), n).ec == std::errc() && n > 0) return std::min(n, 64);
    }
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // worker.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 64);
}

// Runs the items in `jobs` processes (forked before any game starts, so no thread is copied) and returns
// their result lines by item; an item whose worker died is missing.
std::map<int, nlohmann::json> RunItems(const std::vector<WorkItem>& items, int jobs, const std::vector<int>& stages,
                                       const std::filesystem::path& folder) {
    // More workers than items would have nothing to do: 16 jobs for 12 items become 12. The inner
    // max keeps the upper bound at 1 for an empty list, as clamp needs its low bound not to exceed
    // its high one.
    jobs = std::clamp(jobs, 1, std::max(1, static_cast<int>(items.size())));
    // An ordinary variable would be duplicated by fork, and each worker would then play the full
    // list. A shared anonymous mapping stays one piece of memory in parent and children.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Without shared memory the work is done in this process, where the local counter is enough.
    if (shared == MAP_FAILED) jobs = 1;
    std::atomic<int> local{0};
    std::atomic<int>& next = shared == MAP_FAILED ? local : *new (shared) std::atomic<int>(0);
    const auto outFile = [&](int w) { return folder / ("worker-" + std::to_string(w) + ".jsonl"); };
    const auto dataOf = [&](int w) { return folder / ("data-" + std::to_string(w)); };
    if (jobs == 1) {
        RunWorker(items, next, stages, dataOf(0), outFile(0));
    } else {
        std::vector<pid_t> workers;
        for (int w = 0; w < jobs; ++w) {
            // Text still in the buffers would be copied into the child and could be printed twice.
            std::cout.flush();
            std::cerr.flush();
            const pid_t pid = ::fork();
            if (pid == 0) {
                RunWorker(items, next, stages, dataOf(w), outFile(w));
                // The child must end here. If it returned, it would carry on through the parent's
                // code and delete the scratch folder that the other workers are using. _Exit also
                // skips static destructors and exit handlers inherited from the parent. The result
                // file is already closed, being local to RunWorker.
                std::_Exit(0);
            }
            // Fewer workers still finish the list, because the items are drawn from the counter
            // and not divided up beforehand.
            if (pid < 0) {
                std::cerr << "finbite: could not start a worker process; going on with " << workers.size() << "\n";
                break;
            }
            workers.push_back(pid);
        }
        // If not even the first fork worked, the items are played here. The file for worker 0 is
        // among those read below.
        if (workers.empty()) RunWorker(items, next, stages, dataOf(0), outFile(0));
        const bool tty = ::isatty(2);
        // Polls with WNOHANG rather than blocking, so the progress line can be redrawn about five
        // times a second. After a worker is reaped the loop looks for another at once, without
        // sleeping.
        for (std::size_t left = workers.size(); left > 0;) {
            int status = 0;
            const pid_t done = ::waitpid(-1, &status, WNOHANG);
            if (done > 0) {
                --left;
                // An abnormal end is only reported here. The lines that worker had written are
                // still read, and its unfinished item shows up as missing in RunStageReport.
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    std::cerr << "finbite: a stage report worker stopped abnormally (status " << status << ")\n";
                continue;
            }
            if (done < 0) break;
            // The count is capped because the finishing workers push the counter past the end:
            // with 60 items and 4 workers it stops at 64. It shows items started, not finished.
            if (tty)
                std::cerr << "\r  " << std::min<int>(next.load(), static_cast<int>(items.size())) << "/" << items.size()
                          << " started" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (tty) std::cerr << "\r" << std::string(30, ' ') << "\r";
    }
    // The counter must not be used after this, since next refers into the mapping. Outside the
    // single-process case, the workers have been waited for by now.
    if (shared != MAP_FAILED) ::munmap(shared, sizeof(std::atomic<int>));
    std::map<int, nlohmann::json> results;
    // Goes over the requested number of jobs, even if fewer started; a file that was never created
    // just yields no lines.
    for (int w = 0; w < jobs; ++w) {
        std::ifstream in(outFile(w));
        for (std::string line; std::getline(in, line);) {
            // Parsing with exceptions off gives a discarded value for bad text. A last line cut
            // short by a dying worker therefore fails is_object and is skipped.
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("index")) results[j["index"].get<int>()] = j;
        }
    }
    return results;
}

int RunStageReport(const ToolOptions& o, const std::optional<std::string>& dataDir) {
    ToolData data(dataDir, "report");
    const game::BuildListStages list = game::StageCheck::ReadBuildList();
    if (!list.readable) {
        std::cerr << "finbite: the build list (Scenes/build.json) cannot be read\n";
        return 1;
    }
    // Without --stages all stages pass. The order of the report follows the build list, not the
    // order typed on the command line.
    const auto chosen = [&](int s) { return !o.stages || std::find(o.stages->begin(), o.stages->end(), s) != o.stages->end(); };
    game::StageReport report;
    for (int s : list.written)
        if (chosen(s)) report.options.stages.push_back(s);
    for (int s : list.unwritten)
        if (chosen(s)) report.options.unwritten.push_back(s);
    if (o.seeds)
        report.options.seeds = *o.seeds;
    else
        for (std::uint64_t s = 1; s <= 10; ++s) report.options.seeds.push_back(s);
    // Take has already refused unknown names, so whatever is not "attack" is "normal"; the same
    // holds for the bots below.
    for (const std::string& m : o.modes)
        report.options.modes.push_back(m == "attack" ? game::ReportMode::TimeAttack : game::ReportMode::Normal);
    for (const std::string& b : o.bots)
        report.options.bots.push_back(b == "human" ? game::ReportBot::Human : game::ReportBot::Perfect);
    // Reached when the choice matches no written stage. It also guards the front() call further
    // down, which needs a non-empty list.
    if (report.options.stages.empty()) {
        std::cerr << "finbite: none of the chosen stages is written yet\n";
        return 1;
    }

    std::vector<WorkItem> items;
    // The chains are the longest pieces: they go first, so no worker is left with one at the end. A
    // chain starts at stage 1, so it is played only when stage 1 is among the chosen ones.
    const bool attack = std::find(report.options.modes.begin(), report.options.modes.end(),
                                  game::ReportMode::TimeAttack) != report.options.modes.end();
    if (attack && report.options.stages.front() == 1)
        for (game::ReportBot bot : report.options.bots)
            for (std::uint64_t seed : report.options.seeds) items.push_back({true, 1, seed, game::ReportMode::TimeAttack, bot});
    // With the default modes, bots and seeds this makes 2 x 2 x 10 = 40 plays per stage, and the
    // chains above add 2 x 10 = 20. Stages 1-3 thus come to 140 items. An item's position in this
    // list is its identity in the result files.
    for (int stage : report.options.stages)
        for (game::ReportMode mode : report.options.modes)
            for (game::ReportBot bot : report.options.bots)
                for (std::uint64_t seed : report.options.seeds) items.push_back({false, stage, seed, mode, bot});

    // Taken before RunItems, which points the data folder elsewhere when it plays in this process.
    const std::filesystem::path folder = engine::DataFolder::Path() / "stage-report";
    // A --data-dir folder outlives the run, so old worker files may be there. Their indexes belong
    // to another item list and would be merged into this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto started = std::chrono::steady_clock::now();
    const auto results = RunItems(items, o.jobs.value_or(DefaultJobs()), report.options.stages, folder);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::size_t missing = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Looked up in item order, so the report comes out in the same order however the workers
        // shared the plays.
        auto it = results.find(static_cast<int>(i));
        if (it == results.end()) {
            ++missing;
            continue;
        }
        if (items[i].chain) {
            if (auto c = game::ReportChain::FromJson(it->second.at("chain"))) report.chains.push_back(*c);
        } else if (auto r = game::ReportRun::FromJson(it->second.at("run"))) {
            report.runs.push_back(*r);
        }
    }
    if (o.json) {
        auto j = report.ToJson();
        // Rounded to tenths: 12.34 becomes 123.4, then 123, then 12.3.
        j["wallSeconds"] = std::round(seconds * 10.0) / 10.0;
        std::cout << j.dump() << "\n";
    } else {
        std::cout << report.ToText();
        std::cout << "\n" << items.size() << " plays in " << static_cast<int>(std::lround(seconds)) << " s\n";
    }
    // The report is printed even when plays are missing; only the exit code and this message tell
    // that it is incomplete.
    if (missing) {
        std::cerr << "finbite: " << missing << " of " << items.size() << " plays gave no result (a worker died)\n";
        return 1;
    }
    return 0;
}

// The whole game from a fresh profile: the saved store emptied first, read back from its file at the end.
int RunWholeGame(const ToolOptions& o, const std::optional<std::string>& dataDir, std::uint64_t seed) {
    ToolData data(dataDir, "whole-game");
    // With --data-dir this empties the store in the named folder, so the option must not point at
    // progress worth keeping.
    engine::Prefs::DeleteAll();
    engine::Debug::SetEcho(false);
    game::WholeGameOptions options;
    // By default both bots are listed, which leaves the autopilot without a handicap. Only "--bots
    // human" alone selects the human-like one, seeded like the session.
    if (o.bots.size() == 1 && o.bots.front() == "human") options.handicap = game::AutoPilot::Handicap::Person(seed);
    options.lastStage = o.lastStage;
    // Declared outside the block below so that the outcome outlives the session, which is
    // destroyed before the store is saved and checked.
    std::optional<game::WholeGameResult> run;
    std::string failure;
    {
        game::HeadlessSession session(seed);
        if (!session.ready()) {
            failure = "the build list (Scenes/build.json) cannot be read";
        } else if (auto played = game::WholeGameRun::Play(session.runtime(), session.input(), options)) {
            run = *played;
        } else {
            failure = played.message();
        }
    }
    engine::Debug::SetEcho(true);
    if (!run) {
        std::cerr << "finbite: " << failure << "\n";
        return 1;
    }
    // What the next start of the game would read.
    engine::Prefs::Save();
    // Closing makes CheckSaved start from the file and not from values still in memory.
    engine::Prefs::Close();
    const game::WholeGameSaved saved = game::WholeGameRun::CheckSaved(*run);
    if (o.json) {
        nlohmann::ordered_json j = run->ToJson();
        j["saved"] = saved.ToJson();
        std::cout << j.dump() << "\n";
    } else {
        std::cout << game::WholeGameRun::ToText(*run, saved);
    }
    // Stopping at --last-stage counts as success just as clearing the whole game does, but in both
    // cases the saved state must also match.
    return (run->allClear || run->stoppedAsAsked) && saved.ok() ? 0 : 1;
}

}  // namespace

// Order and duplicates are kept: "3,1-3" gives 3, 1, 2, 3. The first bad part fails the whole
// list.
engine::Result<std::vector<std::uint64_t>> ParseNumberList(const std::string& text, std::uint64_t lo, std::uint64_t hi) {
    std::vector<std::uint64_t> out;
    for (const std::string& part : Split(text, ',')) {
        // The first dash splits the range, so "-5" fails on an empty first number and "1-2-3"
        // fails on "2-3".
        const auto dash = part.find('-');
        auto first = ParseNumber(dash == std::string::npos ? part : part.substr(0, dash));
        if (!first) return std::move(first).error();
        auto last = dash == std::string::npos ? first : ParseNumber(part.substr(dash + 1));
        if (!last) return std::move(last).error();
        // Checked before the width below, whose unsigned subtraction would wrap for a backward
        // range.
        if (*first > *last) return engine::Fail("\"" + part + "\" runs backwards");
        if (*first < lo || *last > hi)
            return engine::Fail("\"" + part + "\" goes beyond " + std::to_string(lo) + ".." + std::to_string(hi));
        // A range as wide as a careless "1-99999999" would be a run of days: refused, not started.
        if (*last - *first >= 100000) return engine::Fail("\"" + part + "\" is too long a range");
        // Needs hi to be below the largest 64-bit value; otherwise n would wrap to 0 after it and
        // the loop would not end.
        for (std::uint64_t n = *first; n <= *last; ++n) out.push_back(n);
    }
    return out;
}

// args is replaced only on success; after an error it is as the caller passed it. A repeated
// option overrides the earlier one.
engine::Result<ToolOptions> ToolOptions::Take(std::vector<std::string>& args) {
    ToolOptions o;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not see the value as an
        // option. Another option in its place counts as a missing value: "--stages --json" is an
        // error.
        const auto value = [&]() -> engine::Result<std::string> {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return engine::Fail(a + " needs a value");
            return args[++i];
        };
        if (a == "--check-stages") {
            o.checkStages = true;
        } else if (a == "--stage-report") {
            o.stageReport = true;
        } else if (a == "--whole-game") {
            o.wholeGame = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--stages") {
            auto v = value();
            if (!v) return std::move(v).error();
            auto list = ParseNumberList(*v, 1, static_cast<std::uint64_t>(game::CommonDefine::Max_Stage));
            if (!list) return engine::Fail("--stages: " + list.message());
            o.stages.emplace();
            for (std::uint64_t n : *list) o.stages->push_back(static_cast<int>(n));
        } else if (a == "--seeds") {
            auto v = value();
            if (!v) return std::move(v).error();
            // The upper bound stops one short of the 64-bit maximum for the sake of the counting
            // loop in ParseNumberList.
            auto list = ParseNumberList(*v, 0, UINT64_MAX - 1);
            if (!list) return engine::Fail("--seeds: " + list.message());
            o.seeds = *list;
        } else if (a == "--modes" || a == "--bots") {
            auto v = value();
            if (!v) return std::move(v).error();
            const bool modes = a == "--modes";
            // The names are checked before they replace the default pair, so a later lookup meets
            // known ones only.
            std::vector<std::string> names = Split(*v, ',');
            for (const std::string& n : names) {
                const bool known = modes ? (n == "normal" || n == "attack") : (n == "perfect" || n == "human");
                if (!known)
                    return engine::Fail(a + ": unknown " + (modes ? "mode" : "bot") + " \"" + n + "\" (" +
                                        (modes ? "normal, attack" : "perfect, human") + ")");
            }
            (modes ? o.modes : o.bots) = std::move(names);
        } else if (a == "--last-stage") {
            auto v = value();
            if (!v) return std::move(v).error();
            auto n = ParseNumber(*v);
            if (!n || *n < 1 || *n > static_cast<std::uint64_t>(game::CommonDefine::Max_Stage))
                return engine::Fail("--last-stage needs a stage number from 1 to " +
                                    std::to_string(game::CommonDefine::Max_Stage) + ", got " + *v);
            o.lastStage = static_cast<int>(*n);
        } else if (a == "--jobs") {
            auto v = value();
            if (!v) return std::move(v).error();
            auto n = ParseNumber(*v);
            if (!n || *n < 1 || *n > 64) return engine::Fail("--jobs needs a number from 1 to 64, got " + *v);
            o.jobs = static_cast<int>(*n);
        } else {
            // Options not known here are passed on for the caller to judge.
            rest.push_back(a);
        }
    }
    const int tools = (o.checkStages ? 1 : 0) + (o.stageReport ? 1 : 0) + (o.wholeGame ? 1 : 0);
    if (tools > 1) return engine::Fail("--check-stages, --stage-report and --whole-game go one at a time");
    args = std::move(rest);
    return o;
}

std::string ToolOptions::Usage() {
    return "  --check-stages        check every written stage of the build list (with --stages LIST, --json)\n"
           "  --stage-report        autopilot runs per stage: clear rate, median clear time, deaths, score,\n"
           "                        frenzy peak (--stages LIST, --seeds LIST, --modes normal,attack,\n"
           "                        --bots perfect,human, --jobs N, --json)\n"
           "  --whole-game          a fresh profile played by the autopilot from the title to the all-clear,\n"
           "                        the saved state checked at the end (--seed N, --bots human,\n"
           "                        --last-stage N to stop after stage N, --json)\n";
}

int RunTool(const ToolOptions& options, const std::optional<std::string>& dataDir, std::optional<std::uint64_t> seed) {
    if (options.checkStages) return RunCheckStages(options, dataDir);
    if (options.stageReport) return RunStageReport(options, dataDir);
    // The whole game is the fallback, so callers should ask options.any() first. The seed is used
    // by this tool only, with 1 when none is given.
    return RunWholeGame(options, dataDir, seed.value_or(1));
}

}  // namespace finbite_app

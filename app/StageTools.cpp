#include "app/StageTools.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <iostream>

#include "engine/core/Debug.h"
#include "engine/store/DataFolder.h"
#include "engine/store/Prefs.h"
#include "game/state/CommonDefine.h"
#include "game/tools/StageCheck.h"

namespace finbite_app {

namespace {

// Where a tool saves: the --data-dir folder, or a scratch folder of its own, removed at the end.
class ToolData {
public:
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
    ~ToolData() {
        engine::Prefs::Close();
        std::error_code ec;
        if (!_scratch.empty()) std::filesystem::remove_all(_scratch, ec);
    }
    ToolData(const ToolData&) = delete;
    ToolData& operator=(const ToolData&) = delete;

private:
    std::filesystem::path _scratch;
};

engine::Result<std::uint64_t> ParseNumber(std::string_view text) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return engine::Fail("\"" + std::string(text) + "\" is not a whole number");
    return n;
}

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
    return report.ok() ? 0 : 1;
}

}  // namespace

engine::Result<std::vector<std::uint64_t>> ParseNumberList(const std::string& text, std::uint64_t lo, std::uint64_t hi) {
    std::vector<std::uint64_t> out;
    for (const std::string& part : Split(text, ',')) {
        const auto dash = part.find('-');
        auto first = ParseNumber(dash == std::string::npos ? part : part.substr(0, dash));
        if (!first) return std::move(first).error();
        auto last = dash == std::string::npos ? first : ParseNumber(part.substr(dash + 1));
        if (!last) return std::move(last).error();
        if (*first > *last) return engine::Fail("\"" + part + "\" runs backwards");
        if (*first < lo || *last > hi)
            return engine::Fail("\"" + part + "\" goes beyond " + std::to_string(lo) + ".." + std::to_string(hi));
        // A range as wide as a careless "1-99999999" would be a run of days: refused, not started.
        if (*last - *first >= 100000) return engine::Fail("\"" + part + "\" is too long a range");
        for (std::uint64_t n = *first; n <= *last; ++n) out.push_back(n);
    }
    return out;
}

engine::Result<ToolOptions> ToolOptions::Take(std::vector<std::string>& args) {
    ToolOptions o;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            auto list = ParseNumberList(*v, 0, UINT64_MAX - 1);
            if (!list) return engine::Fail("--seeds: " + list.message());
            o.seeds = *list;
        } else if (a == "--modes" || a == "--bots") {
            auto v = value();
            if (!v) return std::move(v).error();
            const bool modes = a == "--modes";
            std::vector<std::string> names = Split(*v, ',');
            for (const std::string& n : names) {
                const bool known = modes ? (n == "normal" || n == "attack") : (n == "perfect" || n == "human");
                if (!known)
                    return engine::Fail(a + ": unknown " + (modes ? "mode" : "bot") + " \"" + n + "\" (" +
                                        (modes ? "normal, attack" : "perfect, human") + ")");
            }
            (modes ? o.modes : o.bots) = std::move(names);
        } else if (a == "--jobs") {
            auto v = value();
            if (!v) return std::move(v).error();
            auto n = ParseNumber(*v);
            if (!n || *n < 1 || *n > 64) return engine::Fail("--jobs needs a number from 1 to 64, got " + *v);
            o.jobs = static_cast<int>(*n);
        } else {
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
           "  --whole-game          a fresh profile played by the autopilot from the title (--seed N, --json)\n";
}

int RunTool(const ToolOptions& options, const std::optional<std::string>& dataDir, std::optional<std::uint64_t>) {
    if (options.checkStages) return RunCheckStages(options, dataDir);
    std::cerr << "finbite: this tool is not built yet\n";
    return 2;
}

}  // namespace finbite_app

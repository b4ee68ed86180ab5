/*
 * Sorts the build list against the scene files on disk, then plays the written stages one at a
 * time and gathers what is wrong with them. CheckBuildList starts from ReadBuildList, reports the
 * mismatches and calls CheckStage for each written stage wanted. CheckStage loads the interface
 * scene in its own session, lets an AutoPilot play, turns logged errors into problems and hands
 * the live scene to CheckStageContent. The saved current stage and the debug line buffer outlive a
 * session, so each check sets the one and drains the other before it begins.
 */
#include "game/tools/StageCheck.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "game/autoplay/AutoPilot.h"
#include "game/autoplay/HeadlessSession.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/Singleton.h"
#include "game/state/CommonDefine.h"
#include "game/tools/StageCheckRules.h"

namespace game {

namespace {

constexpr const char* kInterfaceScene = "GameScene";

std::string StageName(int stage) { return "Game_" + std::to_string(stage); }

StageProblem StageWide(int stage, std::string message) {
    return StageProblem{StageName(stage), {}, std::move(message)};
}

// Scene files named "Game_N.json" in any of the assets' scene folders.
std::set<int> WrittenStageFiles() {
    // An ordered set, so a stage present under two asset roots counts once and the numbers come
    // out ascending.
    std::set<int> out;
    std::error_code ec;
    for (const auto& root : engine::Resources::roots()) {
        const std::filesystem::path folder = root / "Scenes";
        // With the error code passed in, a root without a Scenes folder is skipped instead of
        // throwing.
        if (!std::filesystem::is_directory(folder, ec)) continue;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            if (e.path().extension() != ".json") continue;
            if (auto n = StageCheck::StageNumberOf(e.path().stem().string())) out.insert(*n);
        }
    }
    return out;
}

}  // namespace

std::string StageProblem::ToString() const {
    return object.empty() ? stage + ": " + message : stage + ": " + object + ": " + message;
}

std::string StageCheckReport::ToText() const {
    std::string out;
    for (const StageProblem& p : problems) out += p.ToString() + "\n";
    out += std::to_string(checked.size()) + " stages checked, " + std::to_string(problems.size()) +
           (problems.size() == 1 ? " problem" : " problems");
    if (!unwritten.empty()) {
        out += "; not written yet:";
        for (int s : unwritten) out += " " + std::to_string(s);
    }
    return out + "\n";
}

nlohmann::ordered_json StageCheckReport::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const StageProblem& p : problems)
        list.push_back({{"stage", p.stage}, {"object", p.object}, {"message", p.message}});
    return {{"checked", checked}, {"unwritten", unwritten}, {"problems", list}, {"ok", ok()}};
}

// Accepts only the plain decimal form, so each number has one spelling: "Game_7" gives 7, while
// "Game_07", "Game_0" and "Game_" give nothing. There is no upper limit here; ReadBuildList sets
// aside numbers above Max_Stage.
std::optional<int> StageCheck::StageNumberOf(const std::string& sceneName) {
    constexpr std::string_view kPrefix = "Game_";
    if (!sceneName.starts_with(kPrefix)) return std::nullopt;
    const std::string_view digits = std::string_view(sceneName).substr(kPrefix.size());
    if (digits.empty() || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A digit string too long for an int makes from_chars report an error, and the name then
    // counts as no stage.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

// With 1, 2 and 3 listed and files for 1, 3 and 4, written is 1 and 3, unwritten is 2 and
// notListed is 4.
BuildListStages StageCheck::ReadBuildList() {
    BuildListStages out;
    std::vector<int> listed;
    {
        engine::World world;
        engine::SceneManager scenes(world);
        // Returning here leaves readable false, which tells an unreadable list from an empty one.
        if (!scenes.LoadBuildList()) return out;
        for (const std::string& name : scenes.buildList()) {
            const auto n = StageNumberOf(name);
            if (!n) continue;
            if (*n > CommonDefine::Max_Stage)
                out.beyondLast.push_back(name);
            else
                listed.push_back(*n);
        }
    }
    out.readable = true;
    std::sort(listed.begin(), listed.end());
    // A stage listed twice is checked once. The sorted order also serves the binary search below
    // and keeps the result lists ascending.
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    const std::set<int> files = WrittenStageFiles();
    for (int n : files)
        if (n <= CommonDefine::Max_Stage && !std::binary_search(listed.begin(), listed.end(), n)) out.notListed.push_back(n);
    for (int n : listed) (files.contains(n) ? out.written : out.unwritten).push_back(n);
    return out;
}

// The filter narrows only the checked and unwritten stages; mismatches between list and files are
// reported whatever it holds.
StageCheckReport StageCheck::CheckBuildList(const std::optional<std::vector<int>>& only) {
    StageCheckReport report;
    const BuildListStages stages = ReadBuildList();
    if (!stages.readable) {
        report.problems.push_back({"build list", {}, "Scenes/build.json cannot be read"});
        return report;
    }
    for (const std::string& name : stages.beyondLast)
        report.problems.push_back(
            {name, {}, "is in the build list, but the game has " + std::to_string(CommonDefine::Max_Stage) + " stages"});
    for (int n : stages.notListed)
        report.problems.push_back(
            StageWide(n, "Scenes/" + StageName(n) + ".json is written but not in the build list: the game cannot load it"));
    const auto wanted = [&](int n) { return !only || std::find(only->begin(), only->end(), n) != only->end(); };
    for (int n : stages.unwritten)
        if (wanted(n)) report.unwritten.push_back(n);
    for (int n : stages.written) {
        if (!wanted(n)) continue;
        report.checked.push_back(n);
        for (StageProblem& p : CheckStage(n)) report.problems.push_back(std::move(p));
    }
    return report;
}

std::vector<StageProblem> StageCheck::CheckStage(int stage) {
    std::vector<StageProblem> out;
    // Drops lines logged earlier, so that an old error is not blamed on this stage.
    engine::Debug::TakeLines();
    // The files as they are now, not as an earlier load of this run read them.
    engine::SceneLoader::ForgetCachedFiles();
    // Must come before the interface scene loads, because that scene picks its content by the
    // saved stage.
    CommonDefine::SetCurrentStage(stage);
    {
        HeadlessSession session(1);
        engine::Runtime& rt = session.runtime();
        if (AdsvertMachine* ads = Singleton<AdsvertMachine>::Instance()) ads->SetCurrentGameMode(GameMode::Normal);
        if (auto loaded = rt.scenes.TryLoadNow(kInterfaceScene, engine::LoadSceneMode::Single); !loaded) {
            out.push_back(StageWide(stage, "the interface scene does not load: " + loaded.message()));
            return out;
        }
        // The interface loads the stage's content at the end of its first frame; a person then plays.
        AutoPilot pilot(rt.world, session.input());
        rt.StepFrames(1);
        const engine::Scene* content = rt.world.FindScene(StageName(stage));
        // Without content there is nothing to play, so the frames are skipped and the logged
        // errors explain why.
        if (content) {
            rt.StepFrames(kPlayFrames);
            // Looked up again because the scene may have been unloaded during play, which would
            // leave the first pointer dangling.
            content = rt.world.FindScene(StageName(stage));
        }
        // What went wrong while it loaded and ran, the load's own error first.
        for (const engine::Debug::Line& line : engine::Debug::TakeLines())
            if (line.level == engine::Debug::Level::Error) out.push_back(StageWide(stage, line.text));
        if (!content) {
            // The general message is added only when no logged error already gives a cause.
            if (out.empty()) out.push_back(StageWide(stage, "the stage's scene did not load"));
            return out;
        }
        // Has to run inside this block, while the session still owns the world and the scene.
        CheckStageContent(rt.world, *content, stage, out);
    }
    // Discards what the session logged while it was being torn down.
    engine::Debug::TakeLines();
    return out;
}

}  // namespace game

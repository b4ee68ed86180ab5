#pragma once
// StageCheck: the stage author's first line of defence. Every stage "Game_N" (N = 1..40) of the build list
// whose scene file is written is loaded as the game loads it — the normal interface scene with the stage
// saved as the current one, the stage's content on top — and played headless for a few seconds; then
// what its goal and its spawners need is looked at:
//
//   - it loads, and nothing logs an error while it runs;
//   - the stage manager has its four limit markers around a play area, and a player;
//   - every spawner has its template, one balance record per player size (Small, Normal, Big) with a
//     wait between batches, and sane limits (caps, rates, time ranges, spawn points);
//   - the stage's music is there to play;
//   - the fish the spawners may bring can grow the player and clear the stage (an upper bound: a stage
//     that fails it can never be cleared, fury aside);
//   - a bonus stage brings the fish, starfish or pearls its goal counts, enough of them within its clock
//     to clear at least at time-out;
//   - the HUD's fish slots show fish the stage brings, of the size of their slot, and on the stages with
//     four kinds of fish the fourth slot shows a fourth kind;
//   - the stage has its text in the stage text data.
//
// One problem, one message, naming the stage and the object: "Game_7: GameManager/Spawners/Minnows
// (SpawnFish): _listBalance has 2 records; each player size needs one (Small, Normal, Big)". A stage of
// the build list whose file is not written yet is listed as such and is no problem; the build list
// decides which stages the game has. Each stage runs in a fresh headless session; the saved store must be
// open (the check writes the current stage and the game mode into it).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

struct StageProblem {
    std::string stage;    // "Game_7"
    std::string object;   // "GameManager/Spawners/Minnows (SpawnFish)"; empty for the stage as a whole
    std::string message;

    // "Game_7: <object>: <message>", or "Game_7: <message>".
    std::string ToString() const;
};

struct StageCheckReport {
    std::vector<int> checked;    // stages loaded and looked at, in stage order
    std::vector<int> unwritten;  // stages of the build list with no scene file yet
    std::vector<StageProblem> problems;

    bool ok() const { return problems.empty(); }
    // One problem a line, then a summary line.
    std::string ToText() const;
    // {"checked":[..],"unwritten":[..],"problems":[{"stage","object","message"}..],"ok":bool}
    nlohmann::ordered_json ToJson() const;
};

// The stages the build list names, read from the assets without starting a game.
struct BuildListStages {
    bool readable = false;
    std::vector<int> written;           // listed and with a scene file, in stage order
    std::vector<int> unwritten;         // listed, no scene file yet
    std::vector<int> notListed;         // a scene file "Game_N.json" the list leaves out
    std::vector<std::string> beyondLast;  // listed names "Game_N" with N above the last stage
};

class StageCheck {
public:
    // Simulated seconds each stage plays before it is looked at: the drop-in, the spawners' first
    // batches, the first schedules.
    static constexpr int kPlayFrames = 240;

    // Every stage of the build list (or only those of `only`), each in its own session.
    static StageCheckReport CheckBuildList(const std::optional<std::vector<int>>& only = std::nullopt);
    // One stage, whose scene file is written, in a fresh session.
    static std::vector<StageProblem> CheckStage(int stage);

    static BuildListStages ReadBuildList();
    // The stage number of a build-list name "Game_N" (1..40), or nothing ("Game_1_Skin2", "Title").
    static std::optional<int> StageNumberOf(const std::string& sceneName);
};

}  // namespace game

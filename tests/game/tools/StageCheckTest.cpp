// The stage check over the game's own stages, and over the first stage with one fault written into a copy
// of it: each fault gives its one message naming the stage and the object.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "game/state/CommonDefine.h"
#include "game/tools/StageCheck.h"
#include "tests/engine/store/TempFolder.h"

using game::StageCheck;
using game::StageCheckReport;
using game::StageProblem;
using json = nlohmann::json;

namespace {

// Puts the problems one to a line, for the message of a failed assertion.
std::string Joined(const std::vector<StageProblem>& problems) {
    std::string out;
    for (const StageProblem& p : problems) out += p.ToString() + "\n";
    return out;
}

// The members are public because the fault cases further down are plain functions that get the
// fixture as an argument and write through it.
class StageCheckTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // The link /proc/self/exe names the running test program, and the default roots are set
        // from that path.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        // Kept before the test's folder is added, so GameFile reads the game's own files even
        // after a test has written a changed copy.
        _gameRoots = engine::Resources::roots();
        // The test's own files go in front of the game's.
        std::vector<std::filesystem::path> roots{_folder.Path()};
        for (const auto& r : _gameRoots) roots.push_back(r);
        // With the test's folder first, a file written there hides the game's file of the same
        // relative path, while all other files still come from the game.
        engine::Resources::SetRoots(roots);
    }
    void TearDown() override {
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        // Takes the lines logged during the test so that they do not reach the next one, then
        // turns the echo back on.
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    // A file of the game's assets as JSON (from the game's roots, not the test's).
    json GameFile(const std::string& relative) const {
        // The first root that has the file wins. If none has it, the test is marked as failed and
        // gets an empty object, so the caller can run on to its end.
        for (const auto& r : _gameRoots)
            if (auto text = engine::Resources::ReadFile(r / relative)) return json::parse(*text);
        ADD_FAILURE() << "no " << relative << " in the game's assets";
        return json::object();
    }
    // Lands in the folder that is searched first, and so replaces the game's file for the rest of
    // the test or until the folder is cleared.
    void Write(const std::string& relative, const json& j) { _folder.Write(relative, j.dump(1)); }

    // The first stage's content prefab with one change.
    void WriteStage1Prefab(const std::function<void(json&)>& change) {
        // Starts from the game's prefab on each call, so changes from two calls do not add up; the
        // second replaces the first.
        json prefab = GameFile("Resources/Prefaps/Stages/Game_1.json");
        change(prefab);
        Write("Resources/Prefaps/Stages/Game_1.json", prefab);
    }
    // Returns a reference into the given tree, so an edit through it changes the prefab that is
    // written afterwards. The first child with the name is taken.
    static json& Child(json& node, const std::string& name) {
        for (json& c : node["children"])
            if (c.value("name", "") == name) return c;
        ADD_FAILURE() << "no child " << name;
        // Static, so the reference returned after a miss still points to something once the
        // function has ended.
        static json none;
        return none;
    }
    // Spawners are children of the prefab's "Spawners" node, so the name is looked up two levels
    // down.
    static json& Spawner(json& prefab, const std::string& name) { return Child(Child(prefab, "Spawners"), name); }

    // The game's assets as they are but for the scene files of `stages`: each root stands in as a folder
    // of links to its entries, its Scenes folder without those files. The test's own folder stays first.
    void HideStageFiles(const std::vector<int>& stages) {
        namespace fs = std::filesystem;
        std::vector<fs::path> roots{_folder.Path()};
        int i = 0;
        for (const fs::path& r : _gameRoots) {
            // One numbered folder per root keeps roots with equal entries apart, and pushing them
            // in the same order keeps the search order.
            const fs::path farm = _folder / ("game-root-" + std::to_string(i++));
            fs::create_directories(farm);
            for (const auto& entry : fs::directory_iterator(r)) {
                // Everything but Scenes is linked whole. Scenes has to be a real folder, since
                // single files can be left out only there and the game's own assets must not be
                // touched.
                if (entry.path().filename() != "Scenes") {
                    fs::create_directory_symlink(entry.path(), farm / entry.path().filename());
                    continue;
                }
                fs::create_directories(farm / "Scenes");
                for (const auto& scene : fs::directory_iterator(entry.path())) {
                    const std::string name = scene.path().filename().string();
                    const bool hidden = std::any_of(stages.begin(), stages.end(), [&](int n) {
                        // Compares the whole file name, so hiding stage 5 leaves a file such as
                        // Game_5_Skin2.json visible.
                        return name == "Game_" + std::to_string(n) + ".json";
                    });
                    if (!hidden) fs::create_symlink(scene.path(), farm / "Scenes" / name);
                }
            }
            roots.push_back(farm);
        }
        engine::Resources::SetRoots(roots);
    }

    // Holds the store and the files that a test writes; it is the first asset root.
    finbite_test::TempFolder _folder;
    std::vector<std::filesystem::path> _gameRoots;
};

// Each written stage of the game, one test apiece, so they run side by side; a stage not written yet
// is skipped, as the check itself skips it.
class GameStageCheckTest : public StageCheckTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameStageCheckTest, AWrittenStageLoadsAndHasWhatItsGoalAndSpawnersNeed) {
    const int stage = GetParam();
    // A list of one stage runs the same path as the full check but reports on this stage alone.
    const StageCheckReport report = StageCheck::CheckBuildList(std::vector<int>{stage});
    // A stage that is not written lands in the report's unwritten list, which leaves the checked
    // list empty.
    if (report.checked.empty()) GTEST_SKIP() << "Game_" << stage << " is not written yet";
    EXPECT_TRUE(report.ok()) << report.ToText();
}

// Range leaves out its end, so the + 1 takes in the last stage.
INSTANTIATE_TEST_SUITE_P(EveryStage, GameStageCheckTest, ::testing::Range(1, game::CommonDefine::Max_Stage + 1));

// One fault written into the first stage, and the message it must give.
struct FaultCase {
    const char* name;
    // Writes the fault into the fixture's folder; it runs after the files of the case before it
    // are gone.
    std::function<void(StageCheckTest&)> write;
    std::string expected;  // the whole problem line
};

// The records of _listBalance stand in the order Small, Normal, Big, so erasing index 2 leaves two
// records and index 1 is the Normal one. The case without a template clears both _fishPrefap and
// the children, since either could supply the fish. The case of too few small fish lowers
// TotalQuantity in every spawner that has records and also the _maxQuantity of NeonTetras, which
// caps its fish in another field. A misspelled field, _listBalanse, is enough to keep the scene
// from loading.
TEST_F(StageCheckTest, EachFaultOfTheFirstStageGivesOneMessageNamingTheStageAndTheObject) {
    const std::vector<FaultCase> cases{
        {"a spawner with a record for only two sizes",
         [](StageCheckTest& t) {
             t.WriteStage1Prefab([](json& p) { Spawner(p, "Minnows")["components"][0]["_listBalance"].erase(2); });
         },
         "Game_1: GameManager/Spawners/Minnows (SpawnFish): _listBalance has 2 records; each player size needs one "
         "(Small, Normal, Big)"},
        {"a record without a wait between its batches",
         [](StageCheckTest& t) {
             t.WriteStage1Prefab([](json& p) { Spawner(p, "Tuna")["components"][0]["_listBalance"][1]["TimeSpawn"] = 0; });
         },
         "Game_1: GameManager/Spawners/Tuna (SpawnFish): the Normal record has TimeSpawn 0: its schedule would run "
         "every frame"},
        {"a spawner without a template",
         [](StageCheckTest& t) {
             t.WriteStage1Prefab([](json& p) {
                 json& s = Spawner(p, "Minnows");
                 s["components"][0]["_fishPrefap"] = nullptr;
                 s.erase("children");
             });
         },
         "Game_1: GameManager/Spawners/Minnows (SpawnFish): no fish template: _fishPrefap is not set and no Fish is "
         "among its children"},
        {"a limit marker left out",
         [](StageCheckTest& t) { t.WriteStage1Prefab([](json& p) { p["components"][0]["_limitTop"] = nullptr; }); },
         "Game_1: GameManager (GameManager): _limitTop is not set: the play area needs all four limit markers"},
        {"a roaming monster without spawn points",
         [](StageCheckTest& t) {
             t.WriteStage1Prefab([](json& p) { Spawner(p, "Shark")["components"][0]["_spawnPointList"] = json::array(); });
         },
         "Game_1: GameManager/Spawners/Shark (SpawnMonsterFish): _spawnPointList is empty: every monster would appear "
         "where the template lies"},
        {"more experience than the sea can give",
         [](StageCheckTest& t) {
             json scene = t.GameFile("Scenes/Game_1.json");
             bool set = false;
             for (json& root : scene["objects"])
                 if (root.value("name", "") == "PlayerRoot") {
                     root["children"][0]["overrides"]["PlayerController"]["_maximumExperience"] = 100000;
                     set = true;
                 }
             ASSERT_TRUE(set);
             t.Write("Scenes/Game_1.json", scene);
         },
         "Game_1: PlayerRoot/Player (PlayerController): the stage can never be cleared: the fish its spawners may bring"},
        {"too few small fish to grow on",
         [](StageCheckTest& t) {
             t.WriteStage1Prefab([](json& p) {
                 for (json& s : Child(p, "Spawners")["children"])
                     if (s["components"][0].contains("_listBalance"))
                         for (json& r : s["components"][0]["_listBalance"]) r["TotalQuantity"] = 1;
                 Spawner(p, "NeonTetras")["components"][0]["_maxQuantity"] = 1;
             });
         },
         "Game_1: PlayerRoot/Player (PlayerController): the player can never grow to Normal: the fish its spawners may "
         "bring while it is Small give at most"},
        {"a hub icon of the wrong size",
         [](StageCheckTest& t) {
             json hub = t.GameFile("Resources/Prefaps/UI/FishHub.json");
             hub["children"][0]["children"][1]["components"][0]["sprite"] = "Sprites/Fish/Grouper/Move_0";
             t.Write("Resources/Prefaps/UI/FishHub.json", hub);
         },
         "the icon Fish_1 shows the Grouper, a Big fish, in the slot of the Small fish"},
        {"a hub icon of a fish the stage does not bring",
         [](StageCheckTest& t) {
             json hub = t.GameFile("Resources/Prefaps/UI/FishHub.json");
             hub["children"][1]["children"][1]["components"][0]["sprite"] = "Sprites/Fish/Lionfish/Move_0";
             t.Write("Resources/Prefaps/UI/FishHub.json", hub);
         },
         "the icon Fish_1 shows the Lionfish, which the stage does not bring"},
        {"a scene file that does not load",
         [](StageCheckTest& t) {
             t.WriteStage1Prefab([](json& p) { Spawner(p, "Tuna")["components"][0]["_listBalanse"] = json::array(); });
         },
         "Game_1: cannot load scene \"Game_1\": "},
        {"no stage text",
         [](StageCheckTest& t) { t._folder.Write("Resources/data.txt", "StagesText;;Second;\r\ntotalStage;2\r\n"); },
         "Game_1: no stage text: entry 1 of Resources/data.txt is missing or empty"},
    };
    for (const FaultCase& c : cases) {
        // Adds the name of the case to any failure inside the loop, which would otherwise not tell
        // which fault was at work.
        SCOPED_TRACE(c.name);
        // Removes the files of the previous case, so that faults do not pile up and each check
        // sees exactly one. The store file beside them stays open and is left alone.
        std::filesystem::remove_all(_folder / "Resources");
        std::filesystem::remove_all(_folder / "Scenes");
        c.write(*this);
        const auto problems = StageCheck::CheckStage(1);
        // Exactly one problem: a fault must not set off further messages about its consequences.
        // It has to be an ASSERT because the next line reads the first element; on failure the
        // remaining cases do not run.
        ASSERT_EQ(problems.size(), 1u) << Joined(problems);
        // Searched for as a part of the line, because some expected texts stop where computed
        // figures begin and others leave out the stage's name.
        EXPECT_NE(problems[0].ToString().find(c.expected), std::string::npos) << problems[0].ToString();
    }
}

// A bonus stage must bring what its goal counts, enough of it within its clock.
TEST_F(StageCheckTest, ABonusStageThatCannotBringEnoughOfWhatItCountsSaysHowMuchItCanBring) {
    // Every starfish spawner of the stage capped at six.
    json scene = GameFile("Scenes/Game_8.json");
    int spawners = 0;
    // Walks the tree to any depth, as spawners may be nested. A std::function is used so that the
    // lambda can call itself by name.
    std::function<void(json&)> cap = [&](json& node) {
        if (node.value("prefab", "") == "Prefaps/Spawners/StarFish") {
            node["overrides"]["SpawnStarFish"]["_maxQuantiy"] = 6;
            ++spawners;
        }
        if (node.contains("children"))
            for (json& c : node["children"]) cap(c);
    };
    for (json& root : scene["objects"]) cap(root);
    // Makes sure that the cap reached both starfish spawners; one left uncapped could bring enough
    // and hide the problem.
    ASSERT_EQ(spawners, 2);
    Write("Scenes/Game_8.json", scene);
    const auto problems = StageCheck::CheckStage(8);
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    // The goal's own figures, 40 and 33, are fixed in the text, while the amount the spawners can
    // bring is computed and so left out.
    EXPECT_NE(problems[0].ToString().find("Game_8: the bonus goal counts starfish (40, at least 33 at time-out), but "
                                          "its starfish spawners bring at most "),
              std::string::npos)
        << problems[0].ToString();
}

// The build list decides which stages the game has: a stage listed but not written is no problem, one
// written but not listed is, and so is a stage beyond the last.
TEST_F(StageCheckTest, TheBuildListDecidesWhichStagesAreCheckedAndWhichAreNotWrittenYet) {
    // Put in front of the game's build list. It holds the cases to tell apart: scenes that are no
    // stages, a written stage (1), one without a file (5), one past the last (41) and a skin scene
    // that must not count as a second stage 1.
    _folder.Write("Scenes/build.json", R"({"scenes": ["Title", "SelectScene", "GameScene", "GameScene_Attack",
                                             "Game_1", "Game_5", "Game_41", "Game_1_Skin2"]})");
    // Makes 5 and 6 missing from the game's assets whether or not the game has them, so the result
    // does not change as more stages get written.
    HideStageFiles({5, 6});
    json stage = GameFile("Scenes/Game_1.json");
    // A copy of stage 1 will do, because an unlisted stage is not checked: only the presence of
    // the file matters. GameFile can still read it, as it uses the roots kept in SetUp.
    Write("Scenes/Game_6.json", stage);
    const StageCheckReport report = StageCheck::CheckBuildList();
    // Stage 41 is in neither list; it shows up as a problem instead.
    EXPECT_EQ(report.checked, std::vector<int>{1});
    EXPECT_EQ(report.unwritten, std::vector<int>{5});
    // The game's own written stages are not in this list either; they say so too.
    std::vector<std::string> lines;
    for (const StageProblem& p : report.problems) lines.push_back(p.ToString());
    // Contains lets other problems stand beside the expected ones, which the game's unlisted
    // stages bring about.
    EXPECT_THAT(lines, ::testing::Contains("Game_41: is in the build list, but the game has 40 stages"));
    EXPECT_THAT(lines, ::testing::Contains(
                           "Game_6: Scenes/Game_6.json is written but not in the build list: the game cannot load it"));
    // The colon ends the name, so lines about Game_10 and the like do not match.
    EXPECT_THAT(lines, ::testing::Each(::testing::Not(::testing::StartsWith("Game_1:"))));
    // Goes through text and back, so the values are checked as a reader of the written report
    // would get them.
    const json j = json::parse(report.ToJson().dump());
    EXPECT_EQ(j.at("unwritten"), json::array({5}));
    // The unwritten stage 5 is no problem in itself; the report fails because of stages such as 41
    // and 6.
    EXPECT_EQ(j.at("ok"), false);
    EXPECT_NE(report.ToText().find("1 stages checked, "), std::string::npos) << report.ToText();
    EXPECT_NE(report.ToText().find("; not written yet: 5\n"), std::string::npos) << report.ToText();
}

// A name counts only if nothing but a plain number follows "Game_". The leading zero in "Game_01"
// is refused, so each stage has a single name, and a refused name gives nullopt rather than zero.
TEST(StageNumberTest, OnlyTheNumberedStageScenesAreStages) {
    EXPECT_EQ(StageCheck::StageNumberOf("Game_1"), 1);
    EXPECT_EQ(StageCheck::StageNumberOf("Game_40"), 40);
    for (const char* name : {"Game_1_Skin2", "Game_", "Game_01", "Game_x", "GameScene", "Title", "Game_-1"})
        EXPECT_EQ(StageCheck::StageNumberOf(name), std::nullopt) << name;
}

}  // namespace

// Live reload of a stage while it plays: an edit to the stage's scene file or to a prefab it uses brings
// the stage back with the edit and the fish's size kept; an edit that does not load keeps the stage that
// runs and says why, on screen and in the log, until the file is mended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/render/RenderList.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "game/autoplay/HeadlessSession.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"
#include "game/state/CommonDefine.h"
#include "game/tools/StageWatch.h"
#include "tests/engine/store/TempFolder.h"

using game::FishSize;
using game::PlayerController;
using game::StageWatch;
using json = nlohmann::json;
using ::testing::HasSubstr;

namespace {

constexpr const char* kStagePrefab = "Resources/Prefaps/Stages/Game_1.json";
constexpr const char* kStageScene = "Scenes/Game_1.json";

class StageWatchTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _gameRoots = engine::Resources::roots();
        // Copies of the stage's files in front of the game's: the test edits those.
        _prefab = GameFile(kStagePrefab);
        _scene = GameFile(kStageScene);
        Write(kStagePrefab, _prefab);
        Write(kStageScene, _scene);
        std::vector<std::filesystem::path> roots{_folder.Path()};
        for (const auto& r : _gameRoots) roots.push_back(r);
        engine::Resources::SetRoots(roots);

        game::CommonDefine::SetCurrentStage(1);
        _session = std::make_unique<game::HeadlessSession>(3);
        ASSERT_TRUE(_session->ready());
        ASSERT_TRUE(runtime().scenes.TryLoadNow("GameScene", engine::LoadSceneMode::Single));
        _watch = std::make_unique<StageWatch>(runtime());
        runtime().StepFrames(45);  // the stage's content is in and the watch has looked at its files
        ASSERT_EQ(_watch->stageScene(), "Game_1");
        ASSERT_NE(Player(), nullptr);
    }
    void TearDown() override {
        _watch.reset();
        _session.reset();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    engine::Runtime& runtime() { return _session->runtime(); }
    PlayerController* Player() { return runtime().world.FindObjectOfType<PlayerController>(true); }

    json GameFile(const std::string& relative) const {
        for (const auto& r : _gameRoots)
            if (auto text = engine::Resources::ReadFile(r / relative)) return json::parse(*text);
        ADD_FAILURE() << "no " << relative << " in the game's assets";
        return json::object();
    }
    void Write(const std::string& relative, const json& j) { _folder.Write(relative, j.dump(1)); }
    void WriteText(const std::string& relative, const std::string& text) { _folder.Write(relative, text); }

    // Lets the watch see the files as they are now: a little more than one look's worth of real time.
    void LetTheWatchLook() { runtime().StepFrames(static_cast<int>(StageWatch::kPollSeconds * 60) + 15); }

    // The stage's player grown to Normal by eating, as in play.
    void GrowToNormal() {
        Player()->AddExperience(PlayerController::NormalThreshold + 5.f);
        runtime().StepFrames(60);
        ASSERT_EQ(Player()->SizeOfFish(), FishSize::Normal);
    }

    bool ErrorOnScreen(const std::string& fragment) {
        runtime().renderer.Build();
        const auto& commands = runtime().renderer.list().commands;
        return std::any_of(commands.begin(), commands.end(), [&](const engine::DrawCommand& c) {
            return c.kind == engine::DrawCommand::Kind::Text && c.text.text.find(fragment) != std::string::npos;
        });
    }

    finbite_test::TempFolder _folder;
    std::vector<std::filesystem::path> _gameRoots;
    json _prefab;
    json _scene;
    std::unique_ptr<game::HeadlessSession> _session;
    std::unique_ptr<StageWatch> _watch;
};

TEST_F(StageWatchTest, WatchesTheStageSceneAndThePrefabsItUses) {
    const auto& files = _watch->files();
    const auto has = [&](const std::string& tail) {
        return std::any_of(files.begin(), files.end(), [&](const std::filesystem::path& f) {
            return f.generic_string().ends_with(tail);
        });
    };
    EXPECT_TRUE(has(kStageScene));
    EXPECT_TRUE(has(kStagePrefab));  // instanced by the stage's scene
    EXPECT_TRUE(has("Scenes/GameScene.json"));  // the interface it plays in
    // A fish template a spawner of the stage copies, reached through the stage's prefab.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::filesystem::path& f) {
        return f.generic_string().find("Resources/Prefaps/Fish") != std::string::npos;
    }));
    EXPECT_EQ(_watch->reloads(), 0);  // looking is not reloading
}

// An edit to either file reloads the stage with the edit in it, and the fish as big as it was.
TEST_F(StageWatchTest, AnEditReloadsTheStageKeepingThePlayersSize) {
    struct Case {
        const char* what;
        std::function<void(StageWatchTest&)> edit;
    };
    const std::vector<Case> cases = {
        {"the stage's prefab",
         [](StageWatchTest& t) {
             json prefab = t._prefab;
             prefab["children"].push_back({{"name", "EditedInPrefab"}});
             t.Write(kStagePrefab, prefab);
         }},
        {"the stage's scene file",
         [](StageWatchTest& t) {
             json scene = t._scene;
             scene["objects"].push_back({{"name", "EditedInScene"}});
             t.Write(kStageScene, scene);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrowToNormal();
        const float experience = Player()->GetCurrentExperience();
        engine::Ref<PlayerController> before(Player());
        engine::Ref<game::GameManager> stageBefore(runtime().world.FindObjectOfType<game::GameManager>(true));
        ASSERT_TRUE(stageBefore.IsAlive());
        const int reloads = _watch->reloads();

        c.edit(*this);
        LetTheWatchLook();

        EXPECT_EQ(_watch->reloads(), reloads + 1);
        EXPECT_EQ(_watch->error(), "");
        EXPECT_FALSE(before.IsAlive()) << "the stage was not loaded again";
        EXPECT_FALSE(stageBefore.IsAlive());
        ASSERT_NE(Player(), nullptr);
        EXPECT_EQ(Player()->SizeOfFish(), FishSize::Normal);
        EXPECT_FLOAT_EQ(Player()->GetCurrentExperience(), experience);
        EXPECT_NE(runtime().world.FindScene("Game_1"), nullptr);
        const bool edited = engine::GameObject::Find("EditedInPrefab") || engine::GameObject::Find("EditedInScene");
        EXPECT_TRUE(edited) << "the reloaded stage is not the edited file";
        EXPECT_THAT(engine::Debug::TakeLines(), ::testing::Not(::testing::Contains(::testing::Field(
                                                    &engine::Debug::Line::level, engine::Debug::Level::Error))));
        // Back to the file as it was, for the next case.
        Write(kStagePrefab, _prefab);
        Write(kStageScene, _scene);
        LetTheWatchLook();
        ASSERT_EQ(_watch->error(), "");
    }
}

// A file that does not load, for each way it can fail: the stage that runs stays (the same fish, the
// same size), the loader's error is on screen and in the log, and mending the file reloads.
TEST_F(StageWatchTest, AnEditThatDoesNotLoadKeepsTheRunningStageAndShowsWhy) {
    struct Case {
        const char* what;
        std::function<void(StageWatchTest&)> edit;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"not JSON", [](StageWatchTest& t) { t.WriteText(kStagePrefab, "{\"name\": \"Game_1\", "); },
         "Game_1.json"},
        {"a member of the wrong type",
         [](StageWatchTest& t) {
             json scene = t._scene;
             scene["objects"].push_back({{"name", "Broken"}, {"components", {{{"type", "Camera"}, {"orthographicSize", "big"}}}}});
             t.Write(kStageScene, scene);
         },
         "orthographicSize"},
        {"an instance of a prefab that is not there",
         [](StageWatchTest& t) {
             json scene = t._scene;
             scene["objects"].push_back({{"prefab", "Prefaps/NoSuchThing"}});
             t.Write(kStageScene, scene);
         },
         "Prefaps/NoSuchThing"},
    };
    GrowToNormal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Ref<PlayerController> before(Player());
        const int reloads = _watch->reloads();
        engine::Debug::TakeLines();

        c.edit(*this);
        LetTheWatchLook();

        EXPECT_EQ(_watch->reloads(), reloads);
        EXPECT_THAT(_watch->error(), HasSubstr(c.reason));
        ASSERT_TRUE(before.IsAlive()) << "the running stage went";
        EXPECT_EQ(Player(), before.get());
        EXPECT_EQ(Player()->SizeOfFish(), FishSize::Normal);
        EXPECT_NE(runtime().world.FindScene("Game_1"), nullptr);
        EXPECT_TRUE(ErrorOnScreen(c.reason));
        EXPECT_TRUE(ErrorOnScreen("not reloaded"));
        bool logged = false;
        for (const auto& line : engine::Debug::TakeLines())
            if (line.level == engine::Debug::Level::Error && line.text.find(c.reason) != std::string::npos) logged = true;
        EXPECT_TRUE(logged);
        // The stage plays on meanwhile: the broken file is not tried again until it changes.
        runtime().StepFrames(90);
        EXPECT_TRUE(before.IsAlive());

        Write(kStagePrefab, _prefab);
        Write(kStageScene, _scene);
        LetTheWatchLook();
        EXPECT_EQ(_watch->error(), "");
        EXPECT_EQ(_watch->reloads(), reloads + 1);
        EXPECT_FALSE(before.IsAlive());
        ASSERT_NE(Player(), nullptr);
        EXPECT_EQ(Player()->SizeOfFish(), FishSize::Normal);
        EXPECT_FALSE(ErrorOnScreen("not reloaded"));
    }
}

// The kept size never ends the stage: a stage whose maximum is now below the fish's experience keeps
// the fish just short of it.
TEST_F(StageWatchTest, AReloadNeverClearsTheStage) {
    Player()->AddExperience(50.f);
    runtime().StepFrames(30);
    json scene = _scene;
    // The player's maximum, as the stage's scene writes it over the player's prefab.
    bool set = false;
    std::function<void(json&)> visit = [&](json& node) {
        if (node.is_object()) {
            if (auto o = node.find("overrides"); o != node.end() && o->contains("PlayerController")) {
                (*o)["PlayerController"]["_maximumExperience"] = 40;
                set = true;
            }
            for (auto& [key, value] : node.items()) visit(value);
        } else if (node.is_array()) {
            for (json& v : node) visit(v);
        }
    };
    visit(scene);
    ASSERT_TRUE(set) << "the stage's scene does not set its player's maximum";
    Write(kStageScene, scene);
    LetTheWatchLook();
    ASSERT_EQ(_watch->error(), "");
    ASSERT_EQ(_watch->reloads(), 1);
    ASSERT_NE(Player(), nullptr);
    EXPECT_LT(Player()->GetCurrentExperience(), 40.f);
    EXPECT_GT(Player()->GetCurrentExperience(), 39.f);
    EXPECT_EQ(Player()->SizeOfFish(), FishSize::Normal);
    runtime().StepFrames(60);
    auto* stage = runtime().world.FindObjectOfType<game::GameManager>(true);
    ASSERT_NE(stage, nullptr);
    EXPECT_FALSE(stage->IsGameEnd);
}

}  // namespace

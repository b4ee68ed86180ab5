// The autopilot plays real stages through input alone: a small stage made here, and the game's first stage.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "game/autoplay/StageRun.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerEatControl.h"
#include "game/sea/Item.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using game::CommonDefine;
using game::StageRun;
using game::StageRunOptions;
using game::StageRunResult;

namespace {

// A fish of the game's templates placed by hand at (x, y): it sets itself off when it starts.
std::string FishNode(const std::string& templ, const std::string& name, float x, float y) {
    return R"({"prefab": "Prefaps/Fish/)" + templ + R"(", "name": ")" + name + R"(", "transform": {"position": [)" +
           std::to_string(x) + "," + std::to_string(y) + R"(]}, "overrides": {"Fish": {"_shouldAutoSetUpForFish": true}}})";
}

// A small stage: the camera, the stage manager with its play area (`halfWidth` either side of the middle),
// the game's first player skin (which clears at `maxExperience`), the given fish.
std::string SmallStage(float maxExperience, const std::vector<std::string>& fish, float halfWidth = 9.f) {
    std::string nodes;
    for (const std::string& f : fish) nodes += "," + f;
    return R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "CameraFollowPlayer"}]},
      {"name": "GameManager",
       "components": [{"type": "GameManager", "_limitLeft": "Limits/Left", "_limitRight": "Limits/Right",
                       "_limitTop": "Limits/Top", "_limitBottom": "Limits/Bottom",
                       "_playerController": "/PlayerRoot/Player:PlayerController"}],
       "children": [{"name": "Limits", "children": [
         {"name": "Left", "transform": {"position": [)" + std::to_string(-halfWidth) + R"(, 0]}},
         {"name": "Right", "transform": {"position": [)" + std::to_string(halfWidth) + R"(, 0]}},
         {"name": "Top", "transform": {"position": [0, 4]}}, {"name": "Bottom", "transform": {"position": [0, -4]}}]}]},
      {"name": "PlayerRoot", "children": [
        {"prefab": "Prefaps/Player/Skin_01", "overrides": {"PlayerController": {"_maximumExperience": )" +
           std::to_string(maxExperience) + R"(}}}]},
      {"name": "Fishes", "children": [{"name": "Anchor"})" +
           nodes + "]}]}";
}

class AutoPilotTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Input::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // The game's assets as the game finds them, behind a folder of the test's own scenes.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        std::vector<std::filesystem::path> roots{_folder.Path()};
        for (const auto& r : engine::Resources::roots()) roots.push_back(r);
        engine::Resources::SetRoots(roots);
        Debug::TakeLines();
    }
    void TearDown() override {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Input::Reset();
        engine::Time::Reset();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    void WriteScene(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(_folder / "Scenes");
        finbite_test::WriteFile(_folder / "Scenes" / (name + ".json"), text);
    }

    // The game's build list and the test's own scenes.
    void NewRuntime() {
        _rt = std::make_unique<engine::Runtime>();
        EXPECT_TRUE(_rt->scenes.LoadBuildList());
        std::vector<std::string> list = _rt->scenes.buildList();
        list.insert(list.end(), {"Bot_Small", "Bot_Empty"});
        _rt->scenes.SetBuildList(list);
    }

    // One stage run on a fresh runtime, as the app runs it.
    StageRunResult Play(const StageRunOptions& options) {
        NewRuntime();
        engine::Input::Reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::ScriptedInput input;
        auto run = StageRun::Play(*_rt, input, options);
        EXPECT_TRUE(run) << (run ? "" : run.message());
        StageRunResult r = run ? *run : StageRunResult{};
        _rt.reset();
        return r;
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
};

// Six small fish to eat and a grouper that bites a small player: the bot has to hunt and keep clear.
TEST_F(AutoPilotTest, ClearsASmallStageByInputAloneAndCountsWhatItAte) {
    WriteScene("Bot_Small", SmallStage(6.f, {FishNode("Minnow", "M1", -6.f, 2.f), FishNode("Minnow", "M2", 5.f, -2.5f),
                                             FishNode("Sardine", "S1", 6.f, 2.f), FishNode("Sardine", "S2", -5.f, -3.f),
                                             FishNode("Clownfish", "C1", 2.f, 1.f), FishNode("Clownfish", "C2", -2.f, -1.f),
                                             FishNode("Grouper", "G1", -7.f, -1.f)}));
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        StageRunOptions options;
        options.stage = 3;  // no tutorial, experience factor 1
        options.seed = seed;
        options.scene = "Bot_Small";
        options.timeLimit = 60.f;
        const StageRunResult r = Play(options);
        EXPECT_EQ(r.result, "cleared");
        EXPECT_LT(r.seconds, 60.0);
        EXPECT_GE(r.eaten[0], 6);
        EXPECT_EQ(r.eaten[2] + r.eaten[3], 0);
        EXPECT_EQ(r.score, 10 * (r.eaten[0] + 2 * r.eaten[1]));
        EXPECT_EQ(CommonDefine::GetCurrentStage(), 3);

        const nlohmann::json line = nlohmann::json::parse(r.ToJson().dump());
        EXPECT_EQ(line.at("stage"), 3);
        EXPECT_EQ(line.at("seed"), seed);
        EXPECT_EQ(line.at("result"), "cleared");
        EXPECT_EQ(line.at("eaten").at("Small"), r.eaten[0]);
        EXPECT_EQ(line.at("size"), "Small");
    }
}

// A person sees only the screen: a minnow far beyond its edge, in a wide stage, is eaten by the perfect bot,
// which goes straight for it, and never found by the handicapped one, which waits in the middle where it
// has seen nothing. Both play the same sea (the handicaps draw from their own generator).
TEST_F(AutoPilotTest, TheHandicappedBotDoesNotSeeAFishFarOffScreen) {
    WriteScene("Bot_Small", SmallStage(6.f, {FishNode("Minnow", "Far", 21.f, 0.f)}, 24.f));
    for (const bool person : {false, true}) {
        SCOPED_TRACE(person ? "human bot" : "perfect bot");
        StageRunOptions options;
        options.stage = 3;
        options.scene = "Bot_Small";
        options.timeLimit = 8.f;
        if (person) options.handicap = game::AutoPilot::Handicap::Person(1);
        const StageRunResult r = Play(options);
        EXPECT_EQ(r.eaten[0], person ? 0 : 1);
    }
}

// Without fish the stage can never end: the run stops at its time limit and says so.
TEST_F(AutoPilotTest, AStageThatCannotEndIsATimeout) {
    WriteScene("Bot_Empty", SmallStage(6.f, {}));
    StageRunOptions options;
    options.stage = 3;
    options.scene = "Bot_Empty";
    options.timeLimit = 8.f;
    const StageRunResult r = Play(options);
    EXPECT_EQ(r.result, "timeout");
    EXPECT_NEAR(r.seconds, 8.0, 0.05);
    EXPECT_EQ(r.eaten, (std::array<int, 4>{}));
}

TEST_F(AutoPilotTest, RefusesAStageOutsideTheGameAndAMissingScene) {
    NewRuntime();
    engine::ScriptedInput input;
    for (int stage : {0, 41, -3}) {
        StageRunOptions options;
        options.stage = stage;
        auto run = StageRun::Play(*_rt, input, options);
        ASSERT_FALSE(run) << stage;
        EXPECT_NE(run.message().find("1..40"), std::string::npos) << run.message();
    }
    StageRunOptions missing;
    missing.scene = "NoSuchScene";
    EXPECT_FALSE(StageRun::Play(*_rt, input, missing));
}

// The game's first stage, as the app plays it, ten times: the bot must clear it in at least eight, each in
// under five simulated minutes.
TEST_F(AutoPilotTest, ClearsTheFirstStageInEightOfTenSeeds) {
    const bool withInterface = engine::Resources::FindAsset("Scenes/GameScene.json").has_value();
    if (!withInterface && !engine::Resources::FindAsset("Scenes/Game_1.json")) GTEST_SKIP() << "no first stage yet";
    int clears = 0;
    std::string log;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        StageRunOptions options;
        options.stage = 1;
        options.seed = seed;
        options.scene = withInterface ? "GameScene" : "Game_1";
        const StageRunResult r = Play(options);
        log += r.ToJson().dump() + "\n";
        if (r.result == "cleared" && r.seconds < 300.0) ++clears;
    }
    EXPECT_GE(clears, 8) << log;
}

}  // namespace

// ---- goals ----

namespace {

// The game's bonus stages as the app plays them, ten seeds each: the bot must clear each in seven.
class AutoPilotBonusTest : public AutoPilotTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutoPilotBonusTest, ClearsTheBonusStageInSevenOfTenSeeds) {
    const int stage = GetParam();
    if (!engine::Resources::FindAsset("Scenes/Game_" + std::to_string(stage) + ".json")) GTEST_SKIP() << "not built";
    int clears = 0;
    std::string log;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        StageRunOptions options;
        options.stage = stage;
        options.seed = seed;
        options.timeLimit = 120.f;
        const StageRunResult r = Play(options);
        log += r.ToJson().dump() + "\n";
        ASSERT_TRUE(r.goal) << "a bonus stage runs its counter";
        if (r.result == "cleared") ++clears;
    }
    EXPECT_GE(clears, 7) << log;
}

INSTANTIATE_TEST_SUITE_P(Stages, AutoPilotBonusTest, ::testing::Values(2, 8, 20));

// A time-attack clock, a minnow close by and a starfish further off: with the clock low the bot goes for
// the starfish's five seconds first; with time to spare, for the meal.
TEST_F(AutoPilotTest, InTimeAttackAStarfishComesFirstOnlyWhenTheClockIsLow) {
    std::string stage = SmallStage(50.f, {FishNode("Minnow", "M1", -2.5f, 0.5f)});
    stage.insert(stage.rfind("]}"), R"(, {"prefab": "Prefaps/Items/StarFish", "name": "Star", "transform": {"position": [5, 1.5]}},
        {"name": "Hud", "components": [{"type": "CounterAttackMode"}]})");
    WriteScene("Bot_Small", stage);
    for (const auto& [carried, starfishFirst] : {std::pair{-10.f, true}, std::pair{100.f, false}}) {
        SCOPED_TRACE(carried);
        engine::Prefs::SetFloat("Time_Attack_Mode_Remain", carried);
        int starAt = -1, fishAt = -1;
        StageRunOptions options;
        options.stage = 4;  // thirty seconds of its own
        options.scene = "Bot_Small";
        options.timeLimit = 10.f;
        options.afterFrame = [&](long long frame) {
            const game::GameManager* gm = game::GameManager::Instance();
            if (!gm) return;
            if (starAt < 0 && gm->GetTotalStarfish() > 0) starAt = static_cast<int>(frame);
            if (fishAt < 0 && gm->GetFishNumber(game::FishSize::Small) > 0) fishAt = static_cast<int>(frame);
        };
        Play(options);
        ASSERT_GE(starAt, 0) << "the starfish is taken within ten seconds";
        ASSERT_GE(fishAt, 0) << "the minnow is eaten within ten seconds";
        EXPECT_EQ(starAt < fishAt, starfishFirst) << "starfish at frame " << starAt << ", minnow at " << fishAt;
    }
}

}  // namespace

// ---- the sea's hazards ----

namespace {

// An item of the game's templates placed by hand at (x, y), where it stays.
std::string ItemNode(const std::string& templ, const std::string& name, float x, float y) {
    return R"({"prefab": "Prefaps/Items/)" + templ + R"(", "name": ")" + name + R"(", "transform": {"position": [)" +
           std::to_string(x) + "," + std::to_string(y) + "]}}";
}

// A wall of three of `templ` a little off the middle on each side, and three clownfish to eat beyond each
// wall (a mine may take one): every straight run to a meal goes through a wall.
std::string WalledStage(const std::string& templ) {
    std::vector<std::string> nodes;
    for (int k = 0; k < 3; ++k) {
        nodes.push_back(FishNode("Clownfish", "R" + std::to_string(k), 6.f, 1.5f - 1.5f * static_cast<float>(k)));
        nodes.push_back(FishNode("Clownfish", "L" + std::to_string(k), -6.f, 1.5f - 1.5f * static_cast<float>(k)));
    }
    for (int side : {-1, 1})
        for (int k = -1; k <= 1; ++k)
            nodes.push_back(ItemNode(templ, templ + std::to_string(side * 10 + k), 3.f * static_cast<float>(side),
                                     0.9f * static_cast<float>(k)));
    return SmallStage(4.f, nodes);
}

// Mines and jellyfish stand between the bot and every meal: it swims round them, is never blown up and
// never stung, and still clears.
TEST_F(AutoPilotTest, SwimsRoundMinesAndJellyfishToItsMeals) {
    for (const std::string templ : {"Mine", "JellyFish"}) {
        WriteScene("Bot_Small", WalledStage(templ));
        for (std::uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE(templ + " seed " + std::to_string(seed));
            bool stung = false;
            StageRunOptions options;
            options.stage = 3;
            options.seed = seed;
            options.scene = "Bot_Small";
            options.timeLimit = 40.f;
            options.afterFrame = [&](long long) {
                if (const auto* p = _rt->world.FindObjectOfType<game::PlayerController>(); p && p->IsStun) stung = true;
            };
            const StageRunResult r = Play(options);
            EXPECT_EQ(r.result, "cleared") << r.ToJson().dump();
            EXPECT_FALSE(stung);
            EXPECT_EQ(r.killedBy, "");
        }
    }
}

// A lost run says what ended it: here a mine that keeps to the fish's tail (a mouth would swallow it)
// once the fish is in the bot's hands.
TEST_F(AutoPilotTest, ALostRunNamesWhatKilledTheFish) {
    WriteScene("Bot_Small", SmallStage(4.f, {ItemNode("Mine", "Mine", 6.f, 3.f), FishNode("Clownfish", "C1", -6.f, 0.f)}));
    StageRunOptions options;
    options.stage = 3;
    options.scene = "Bot_Small";
    options.timeLimit = 10.f;
    options.afterFrame = [&](long long frame) {
        if (frame < 120) return;
        const auto* p = _rt->world.FindObjectOfType<game::PlayerController>();
        const auto* mouth = _rt->world.FindObjectOfType<game::PlayerEatControl>();
        auto* mine = _rt->world.FindObjectOfType<game::Item>();
        if (!p || !mouth || !mine) return;
        const glm::vec3 at = p->transform().position();
        mine->transform().SetPosition(at - 0.4f * glm::normalize(mouth->transform().position() - at));
    };
    const StageRunResult r = Play(options);
    EXPECT_EQ(r.result, "lost");
    EXPECT_EQ(r.killedBy, "mine");
    EXPECT_EQ(nlohmann::json::parse(r.ToJson().dump()).at("killedBy"), "mine");
}

}  // namespace

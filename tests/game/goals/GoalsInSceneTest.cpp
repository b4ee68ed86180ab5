// The goals as the game ships them: the interface scenes with their goal panel and fish hub, the game's
// bonus stages, and the clear panel's copies of the hub's icons.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "game/goals/Counter.h"
#include "game/goals/CounterAttackMode.h"
#include "game/goals/FishOnHub.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/ui/menus/TutorialManager.h"
#include "tests/engine/store/TempFolder.h"

using game::CommonDefine;
using game::Counter;

namespace {

// Runs the interface scenes from the default resource roots and build list, but with a saved store
// in a temporary folder, so each test starts with no progress. Paths given to At and Text start at
// the UI root.
class GoalsInSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // The default roots are worked out from the executable's own path, read here through
        // /proc, which ties these tests to Linux.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        // Messages from the setup are dropped so that Play judges only what comes after it.
        engine::Debug::TakeLines();
    }
    void TearDown() override {
        // The runtime goes before the singletons, events and store, so no scene object outlives
        // what it uses.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }
    // The interface scene with `stage` saved as the current one, until the stage is in play.
    void Play(int stage, const std::string& scene = "GameScene", const std::string& unbuilt = "") {
        // The stage has to be saved before the scene loads, since the scene picks its content by
        // it.
        CommonDefine::SetCurrentStage(stage);
        ASSERT_TRUE(engine::SceneManager::LoadScene(scene));
        // Stops at the first frame in play, when the clock still shows its whole time. The manager
        // arrives with the stage's content, so it can be missing for the first frames, and stays
        // missing when a stage has no content.
        for (int i = 0; i < 300; ++i) {
            _rt->StepFrames(1);
            if (const auto* gm = _rt->world.FindObjectOfType<game::GameManager>(); gm && gm->IsPlayingGame) break;
        }
        // A line at a level other than Info fails the test unless it contains the unbuilt text.
        // The check for an empty text matters: find with an empty string matches every line, which
        // would excuse them all.
        std::vector<std::string> complaints;
        for (const engine::Debug::Line& line : engine::Debug::TakeLines())
            if (line.level != engine::Debug::Level::Info &&
                (unbuilt.empty() || line.text.find(unbuilt) == std::string::npos))
                complaints.push_back(line.text);
        EXPECT_EQ(complaints, std::vector<std::string>{});
    }
    engine::GameObject* At(const std::string& path) const {
        auto* root = _rt->world.FindObjectOfType<engine::UIRoot>(true);
        engine::Transform* t = root ? root->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    std::string Text(const std::string& path) const {
        engine::GameObject* g = At(path);
        // A missing object gives a readable mismatch here instead of a null access.
        return g ? g->GetComponent<engine::UILabel>()->text : "<none>";
    }
    std::vector<bool> HubShown() const {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i) out.push_back(At("HUD/TopUI/GrowthBar/FishHub/Slot" + std::to_string(i))->activeSelf());
        return out;
    }
    // The sprite of the one icon a hub slot kept.
    std::string KeptIcon(const std::string& slot) const {
        auto* hub = At(slot)->GetComponent<game::FishOnHub>();
        engine::GameObject* icon = hub ? hub->MainFish() : nullptr;
        return icon ? icon->GetComponent<engine::UISprite>()->spriteName() : "<none>";
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
};

TEST_F(GoalsInSceneTest, EachBuiltBonusStageRunsItsGoalOnTheHud) {
    struct Case {
        int stage;
        const char* count;
        const char* clock;
        std::vector<bool> hub;
        const char* goalIcon;
    };
    // The clock is the stage's seconds, so 70 reads 01:10. The fish stage keeps its first hub
    // slot, while the starfish and pearl stages hide all four.
    const Case cases[] = {
        {2, "0/38", "01:00", {true, false, false, false}, "Sprites/Fish/NeonTetra/Move_0"},
        {8, "0/40", "01:10", {false, false, false, false}, "Sprites/Items/StarFish"},
        {20, "0/6", "00:30", {false, false, false, false}, "Sprites/Items/PearlWhite"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stage);
        Play(k.stage);
        ASSERT_NE(At("BonusCounter"), nullptr);
        EXPECT_TRUE(At("BonusCounter")->activeSelf());
        EXPECT_EQ(Text("BonusCounter/Count/Label"), k.count);
        EXPECT_EQ(Text("BonusCounter/Time"), k.clock) << "the whole time shows at the drop-in's end";
        EXPECT_EQ(HubShown(), k.hub);
        EXPECT_EQ(KeptIcon("BonusCounter/Count/Icon"), k.goalIcon);
        // Each row leaves a fresh runtime for the next, taken down in the same order as TearDown,
        // while the store stays open. A new runtime needs its build list loaded before it can load
        // scenes by name.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        _rt = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
    }
}

TEST_F(GoalsInSceneTest, AnOrdinaryStageHasNoGoalPanelAndItsHubShowsItsThreeFish) {
    Play(1);
    EXPECT_FALSE(At("BonusCounter")->activeSelf());
    EXPECT_EQ(HubShown(), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(KeptIcon("HUD/TopUI/GrowthBar/FishHub/Slot0"), "Sprites/Fish/Minnow/Move_0");
    EXPECT_EQ(KeptIcon("HUD/TopUI/GrowthBar/FishHub/Slot1"), "Sprites/Fish/Butterflyfish/Move_0");
    EXPECT_EQ(KeptIcon("HUD/TopUI/GrowthBar/FishHub/Slot2"), "Sprites/Fish/Grouper/Move_0");

    // The clear panel's fish rows hold copies of those icons (past the first stage's tutorial).
    _rt->world.FindObjectOfType<game::TutorialManager>(true)->CloseTutorial();
    _rt->world.FindObjectOfType<game::GameManager>()->GameClear();
    // The panel opens some frames after the clear, so the loop waits for it, for at most 200
    // frames.
    for (int i = 0; i < 200 && !At("GameClearCanvas")->activeSelf(); ++i) _rt->StepFrames(1);
    ASSERT_TRUE(At("GameClearCanvas")->activeSelf());
    // Destroyed objects go at the end of a frame, so the rows get two more frames before their
    // children are listed.
    _rt->StepFrames(2);
    for (const char* row : {"Small", "Normal", "Big"}) {
        engine::GameObject* image = At(std::string("GameClearCanvas/Panel/Normal/Grid/") + row + "/Image");
        ASSERT_NE(image, nullptr) << row;
        EXPECT_TRUE(image->activeSelf()) << row;
        std::vector<std::string> held;
        for (const auto& child : image->children()) held.push_back(child->name);
        EXPECT_EQ(held, std::vector<std::string>{"Fish_1"}) << row << " holds the stage's icon";
    }
}

TEST_F(GoalsInSceneTest, AFourKindStageShowsTheFourthSlotAndTheHubMakesRoomForIt) {
    // Stage 25's content is not built yet; its interface is.
    Play(25, "GameScene", "Game_25");
    // The slots follow the saved stage number, so they can be checked without the stage's content.
    EXPECT_EQ(HubShown(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(At("HUD/TopUI/GrowthBar/FishHub")->transform().localPosition(), glm::vec3(-6.f, 0.f, 0.f));
    // The third bubble keeps clear of the big-size star.
    const float star = At("HUD/TopUI/GrowthBar/Markers/Marker_Big")->transform().position().x;
    const float third = At("HUD/TopUI/GrowthBar/FishHub/Slot2")->transform().position().x;
    // The marker and the slot hang under different parents, so world positions are compared; the
    // slot must lie more than 18 + 23 = 41 to the right.
    EXPECT_GT(third - star, 18.f + 23.f);
}

TEST_F(GoalsInSceneTest, TheTimeAttackScenesClockStartsFromTheCarriedTimeAndHidesItsCount) {
    // Saved before Play, because the clock takes the carried time as the scene starts. Stage 1
    // adds 90 seconds, and of the resulting 3740 the hour is not shown.
    game::CounterAttackMode::SetTimeRemain(3650.f);
    Play(1, "GameScene_Attack");
    EXPECT_EQ(At("BonusCounter"), nullptr) << "the bonus counter belongs to the normal scene";
    EXPECT_EQ(Text("AttackClock/Time"), "02:20");
    EXPECT_FALSE(At("AttackClock/Count")->activeSelf());
}

}  // namespace

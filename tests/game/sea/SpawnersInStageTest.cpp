// The first stage as the game loads it (the interface scene with Game_1 on top): its spawners fill the sea,
// follow the player's growth, and its shark comes in behind a warning mark at the screen's edge on the
// shark's side.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/UISprite.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/SpawnFish.h"
#include "game/sea/SpawnMonsterFish.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/ui/ingame/GameUIManager.h"
#include "game/ui/menus/TutorialManager.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using engine::GameObject;
using game::BalanceInfo;
using game::Fish;
using game::FishSize;
using game::GameManager;
using game::SpawnFish;

namespace {

class SpawnersInStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _rt = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        Debug::TakeLines();
    }
    void TearDown() override {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    // The stage, played from the moment the player has dropped in and the tutorial is closed.
    GameManager& Playing() {
        engine::Random::InitState(8);
        EXPECT_TRUE(engine::SceneManager::LoadScene("GameScene"));
        GameManager* stage = nullptr;
        for (int frame = 0; frame < 300 && !(stage && stage->IsPlayingGame); ++frame) {
            _rt->StepFrames(1);
            stage = _rt->world.FindObjectOfType<GameManager>();
        }
        EXPECT_TRUE(stage && stage->IsPlayingGame);
        if (auto* tutorial = _rt->world.FindObjectOfType<game::TutorialManager>()) tutorial->CloseTutorial();
        return *stage;
    }
    std::vector<BalanceInfo> Records(const SpawnFish& s) const {
        const auto j = engine::ClassSlot<SpawnFish>::info->GetMember(s, "_listBalance");
        std::vector<BalanceInfo> out;
        for (const auto& r : *j)
            out.push_back({r.at("TotalQuantity"), r.at("TimeSpawn"), r.at("RangeSpawn"), r.at("RateSpawn")});
        return out;
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
};

TEST_F(SpawnersInStageTest, TheFirstStageFillsItselfAndFollowsThePlayersGrowth) {
    GameManager& stage = Playing();
    const std::vector<SpawnFish*> spawners = stage.gameObject().GetComponentsInChildren<SpawnFish>();
    ASSERT_GE(spawners.size(), 10u);
    int fishOut = 0;
    for (const SpawnFish* s : spawners) {
        SCOPED_TRACE(s->gameObject().path());
        const std::vector<BalanceInfo> records = Records(*s);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(s->CurrentBalance(), records[0]);
        // The opening batch came at once, before the drop-in ended.
        EXPECT_GE(s->CurrentQuantity(), std::min(records[0].RateSpawn, records[0].TotalQuantity));
        ASSERT_NE(s->FishPrefap(), nullptr);
        EXPECT_FALSE(s->FishPrefap()->gameObject().activeInHierarchy());
        fishOut += s->CurrentQuantity();
    }
    EXPECT_GE(fishOut, 30);
    EXPECT_GE(_rt->world.FindObjectsOfType<Fish>().size(), 20u) << "with the first school";

    // Growing to Normal: the spawners with a Normal record take it up; the opening shoals have none.
    _rt->world.FindObjectOfType<game::PlayerController>()->UpLevel(FishSize::Normal);
    int following = 0;
    for (const SpawnFish* s : spawners) {
        const std::vector<BalanceInfo> records = Records(*s);
        EXPECT_EQ(s->CurrentBalance(), records[std::min<std::size_t>(1, records.size() - 1)]) << s->gameObject().path();
        following += records.size() > 1 ? 1 : 0;
    }
    EXPECT_GE(following, 10);
    for (const Debug::Line& line : Debug::TakeLines())
        EXPECT_EQ(line.level, Debug::Level::Info) << line.text;
}

TEST_F(SpawnersInStageTest, TheSharkIsMarkedAtTheScreensEdgeOnItsOwnSide) {
    GameManager& stage = Playing();
    // The player idles in the middle: with the stage's play flag down no fish bites it, so the stage goes
    // on (a lost stage would hold the shark back) while the spawners carry on.
    stage.IsPlayingGame = false;
    auto* sharks = stage.gameObject().GetComponentInChildren<game::SpawnMonsterFish>();
    ASSERT_NE(sharks, nullptr);
    for (int frame = 0; frame < 40 * 60 && sharks->CurrentQuantity() == 0; ++frame) _rt->StepFrames(1);
    ASSERT_EQ(sharks->CurrentQuantity(), 1);
    const Fish* shark = sharks->gameObject().GetComponentInChildren<Fish>();
    ASSERT_NE(shark, nullptr);
    const bool fromRight = shark->transform().localPosition().x > 0.f;

    const auto* hud = _rt->world.FindObjectOfType<game::GameUIManager>(true);
    ASSERT_NE(hud, nullptr);
    const engine::Transform& templ = hud->GetWarningText()->transform();
    const engine::Transform* mark = nullptr;
    for (std::size_t i = 0; i < templ.parent()->childCount(); ++i) {
        const engine::Transform* t = templ.parent()->GetChild(i);
        if (t != &templ && t->gameObject().name == templ.gameObject().name) mark = t;
    }
    ASSERT_NE(mark, nullptr) << "the warning mark is up";
    // The interface is 750 units high; the narrowest window (16:9) is about 1333 wide.
    const float halfWidth = 750.f * 16.f / 9.f / 2.f;
    const float x = mark->localPosition().x;
    EXPECT_EQ(x > 0.f, fromRight);
    EXPECT_GT(std::abs(x), 0.75f * halfWidth) << "at the edge, not in the middle of the screen";
    const auto* sprite = mark->gameObject().GetComponent<engine::UISprite>();
    EXPECT_LT(std::abs(x) + sprite->width / 2.f, halfWidth) << "whole on screen";
    const engine::Transform& arrow = hud->GetArrowObj()->transform();
    EXPECT_TRUE(arrow.gameObject().activeSelf());
    EXPECT_GT(arrow.localPosition().x * (fromRight ? 1.f : -1.f), std::abs(x)) << "the arrow beyond the mark";
    EXPECT_LT(std::abs(arrow.localPosition().x), halfWidth);
}

}  // namespace

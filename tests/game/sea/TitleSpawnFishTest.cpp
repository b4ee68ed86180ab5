// The title screen's fish, in a small scene of their own: the game's minnow as the template, four limit
// markers, and no stage manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/sea/Fish.h"
#include "game/sea/TitleSpawnFish.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using game::Fish;
using game::TitleSpawnFish;

namespace {

// The spawner stands at (6, -2); the fish keep to x in [-8, 8] and y in [-4, 3].
std::string TitleScene(float rate) {
    // The names tie the scene together: the limit paths, "Minnow:Fish" and the tests'
    // Find("Minnow") all depend on them. std::to_string writes the rate as plain decimals, so 2.f
    // becomes 2.000000, a valid JSON number.
    return R"({"objects": [
      {"name": "Limits", "children": [
        {"name": "Left", "transform": {"position": [-8, 0]}}, {"name": "Right", "transform": {"position": [8, 0]}},
        {"name": "Top", "transform": {"position": [0, 3]}}, {"name": "Bottom", "transform": {"position": [0, -4]}}]},
      {"name": "TitleFish", "transform": {"position": [6, -2]},
       "components": [{"type": "TitleSpawnFish", "_fishPrefap": "Minnow:Fish", "_totalQuantity": 5,
                       "_timeSpawn": 2, "_rangeSpawn": 3, "_rateSpawn": )" +
           std::to_string(rate) + R"(, "_limitLeft": "/Limits/Left", "_limitRight": "/Limits/Right",
                       "_limiTop": "/Limits/Top", "_limitBottom": "/Limits/Bottom"}],
       "children": [{"prefab": "Prefaps/Fish/Minnow", "overrides": {"Fish": {"_forTitle": true}}}]}]})";
}

class TitleSpawnFishTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // The game's assets, behind a folder holding the test's scene.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        // UseDefaultRoots has to run first, because its roots are copied in here after the
        // temporary folder.
        std::vector<std::filesystem::path> roots{_folder.Path()};
        for (const auto& r : engine::Resources::roots()) roots.push_back(r);
        engine::Resources::SetRoots(roots);
        _rt = std::make_unique<engine::Runtime>();
        _rt->scenes.SetBuildList({"TitleFish"});
        // A fixed seed makes the random draws repeat from run to run.
        engine::Random::InitState(11);
        // Drops what set-up logged, so a test that expects an empty log judges only its own
        // frames.
        Debug::TakeLines();
    }
    void TearDown() override {
        // The runtime goes first, while the registry, the events and the preferences its objects
        // may use are still up.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        // Without this the next test would inherit roots that point into this test's temporary
        // folder.
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    // Writes the scene file and loads it, but steps no frame: the caller steps one to see the
    // opening batch. The rate is the number of fish per batch.
    TitleSpawnFish& Loaded(float rate) {
        std::filesystem::create_directories(_folder / "Scenes");
        finbite_test::WriteFile(_folder / "Scenes" / "TitleFish.json", TitleScene(rate));
        const bool loaded = engine::SceneManager::LoadScene("TitleFish");
        EXPECT_TRUE(loaded);
        // The engine's own log says why a load failed, so its lines are turned into test failures.
        if (!loaded)
            for (const Debug::Line& line : Debug::TakeLines()) ADD_FAILURE() << line.text;
        TitleSpawnFish* spawner = _rt->world.FindObjectOfType<TitleSpawnFish>();
        EXPECT_NE(spawner, nullptr);
        return *spawner;
    }
    // Looks the fish up anew on each call. The switched-off template is not counted, which is why
    // a rate of 0 can give an empty list.
    std::vector<Fish*> Swimming() const { return _rt->world.FindObjectsOfType<Fish>(); }
    // The added 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 2 s gives 120.5, cut to 120 frames.
    void Run(float seconds) { _rt->StepFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
};

TEST_F(TitleSpawnFishTest, TheSpawnerFillsUpInBatchesThenIdles) {
    TitleSpawnFish& spawner = Loaded(2.f);
    _rt->StepFrames(1);
    EXPECT_FALSE(spawner.transform().Find("Minnow")->gameObject().activeSelf()) << "the template waits, switched off";
    std::vector<std::size_t> counts{Swimming().size()};
    for (int batch = 0; batch < 4; ++batch) {
        // The same length as the scene's _timeSpawn, so each pass covers one spawn interval.
        Run(2.f);
        counts.push_back(Swimming().size());
    }
    // With a rate of 2 and a total of 5 the third batch has room for one fish only: 2, 4, then 5,
    // and the later intervals add nothing.
    EXPECT_EQ(counts, (std::vector<std::size_t>{2, 4, 5, 5, 5}));
    EXPECT_EQ(spawner.CurrentQuantity(), 5);
    EXPECT_EQ(Debug::TakeLines().size(), 0u);
}

TEST_F(TitleSpawnFishTest, TitleFishStartRightOfTheSpawnerHeadLeftAndKeepToTheMarkersBox) {
    // A rate equal to the total brings all five fish in the first frame, so their starting places
    // can be checked before they wander off.
    TitleSpawnFish& spawner = Loaded(5.f);
    _rt->StepFrames(1);
    const std::vector<Fish*> fish = Swimming();
    ASSERT_EQ(fish.size(), 5u);
    for (const Fish* f : fish) {
        EXPECT_EQ(f->transform().parent(), &spawner.transform());
        const glm::vec3 p = f->transform().position();
        // The spawner's x of 6 plus 0.5. In y the fish spread upward from the spawner by the range
        // of 3, from -2 to 1. Both checks allow 0.03 of slack.
        EXPECT_NEAR(p.x, 6.5f, 0.03f);
        EXPECT_GE(p.y, -2.03f);
        EXPECT_LE(p.y, 1.03f);
        EXPECT_LT(f->DirectionMove().x, 0.f) << "right of the spawner: toward the middle of the box";
        // The bands are the markers' own coordinates: x of Left and Right, y of Bottom and Top.
        EXPECT_EQ(f->LimitHorizontalBand(), glm::vec2(-8.f, 8.f));
        EXPECT_EQ(f->LimitVerticalBand(), glm::vec2(-4.f, 3.f));
    }
    // Wandering for a minute, they turn back at the box's sides (a frame's overshoot allowed).
    for (int second = 0; second < 60; ++second) {
        // Positions are sampled once a second, not every frame, and may lie up to 0.2 outside the
        // box.
        Run(1.f);
        for (const Fish* f : Swimming()) {
            const glm::vec3 p = f->transform().position();
            ASSERT_GE(p.x, -8.2f);
            ASSERT_LE(p.x, 8.2f);
            ASSERT_GE(p.y, -4.2f);
            ASSERT_LE(p.y, 3.2f);
        }
    }
}

TEST_F(TitleSpawnFishTest, ARateOfNothingBringsNoFish) {
    Loaded(0.f);
    _rt->StepFrames(1);
    // Five seconds span two spawn intervals of 2 s, so neither the opening batch nor a later one
    // may bring a fish.
    Run(5.f);
    EXPECT_TRUE(Swimming().empty());
}

}  // namespace

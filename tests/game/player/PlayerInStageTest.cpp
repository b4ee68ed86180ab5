// The player fish in the game's own first stage, as a person sees it through the stage's camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <memory>

#include "engine/core/Random.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/core/Reflection.h"
#include "game/player/PlayerController.h"
#include "game/player/UIJoyStick.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/ui/menus/TutorialManager.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using game::CommonDefine;
using game::PlayerController;

namespace {

class PlayerInStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Input::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _rt = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        Debug::TakeLines();
    }
    void TearDown() override {
        _input.ReleaseAll();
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

    // Stage 1 in its interface scene, dropped in, the tutorial closed, `settle` frames on.
    PlayerController& Playing(game::ControlType control, int settle = 60) {
        CommonDefine::SetControlType(control);
        CommonDefine::SetCurrentStage(1);
        EXPECT_TRUE(engine::SceneManager::LoadScene("GameScene"));
        _rt->StepFrames(2);
        auto* player = _rt->world.FindObjectOfType<PlayerController>();
        EXPECT_NE(player, nullptr);
        const auto* gm = game::SceneSingleton<game::GameManager>::Instance();
        for (int i = 0; i < 200 && !(gm && gm->IsPlayingGame); ++i) _rt->StepFrames(1);
        if (auto* tutorial = _rt->world.FindObjectOfType<game::TutorialManager>()) tutorial->CloseTutorial();
        _rt->StepFrames(settle);
        return *player;
    }

    // The picture lies wholly inside what the stage's camera shows, `topBand` world units clear of the
    // view's top edge.
    static ::testing::AssertionResult WhollyInView(const engine::SpriteRenderer* sprite, float topBand = 0.f) {
        const engine::Camera* camera = engine::Camera::main();
        if (!camera || !sprite) return ::testing::AssertionFailure() << "no camera or no sprite";
        const engine::Bounds box = sprite->bounds();
        const engine::Bounds view = camera->viewBounds();
        const glm::vec3 lo = box.min(), hi = box.max(), vlo = view.min(), vhi = view.max();
        constexpr float slack = 1e-3f;
        if (lo.x < vlo.x - slack || lo.y < vlo.y - slack || hi.x > vhi.x + slack || hi.y > vhi.y - topBand + slack)
            return ::testing::AssertionFailure() << sprite->gameObject().name << " (" << lo.x << ", " << lo.y << ")-("
                                                 << hi.x << ", " << hi.y << ") view (" << vlo.x << ", " << vlo.y
                                                 << ")-(" << vhi.x << ", " << vhi.y << ")";
        return ::testing::AssertionSuccess();
    }
    static ::testing::AssertionResult WhollyInView(const PlayerController& player) {
        return WhollyInView(player.GetComponent<engine::SpriteRenderer>());
    }
    // The badge's picture for the fish's size, while it shows.
    static const engine::SpriteRenderer* BadgePicture(const PlayerController& player) {
        const engine::GameObject* badge = player.YummySprite.get();
        if (!badge || !badge->activeInHierarchy()) return nullptr;
        return badge->GetComponentInChildren<engine::SpriteRenderer>();
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
    engine::ScriptedInput _input;
};

class CornerTest : public PlayerInStageTest, public ::testing::WithParamInterface<std::uint64_t> {};

// Seed 3 brings a puffer that pricks the fish while it grows: the push was aimed by its smaller size.
INSTANTIATE_TEST_SUITE_P(Seeds, CornerTest, ::testing::Values(1u, 3u, 7u));

TEST_P(CornerTest, AFishThatGrowsInTheBottomLeftCornerStaysWhollyOnScreen) {
    engine::Random::InitState(GetParam());
    PlayerController& p = Playing(game::ControlType::JoySticks);
    ASSERT_TRUE(engine::ClassSlot<PlayerController>::info->SetMember(p, "_maximumExperience", 1000.f));
    auto* js = p.JoyStick.get();
    ASSERT_NE(js, nullptr);
    // Steered down and to the left into the corner under the dash button, then let go.
    js->joyStickPosX = -0.6f;
    js->joyStickPosY = -0.8f;
    _rt->StepFrames(600);
    js->joyStickPosX = 0.f;
    js->joyStickPosY = 0.f;
    _rt->StepFrames(120);  // the camera settles
    ASSERT_TRUE(WhollyInView(p)) << "small, in the corner";

    // It eats its way to Big where it is, standing still.
    p.AddExperience(30.f);
    _rt->StepFrames(30);
    p.AddExperience(50.f);
    _rt->StepFrames(120);
    ASSERT_EQ(p.SizeOfFish(), game::FishSize::Big);
    EXPECT_TRUE(WhollyInView(p)) << "grown, in the corner";
}

TEST_F(PlayerInStageTest, TheEdibleBadgeShowsThreeSecondsFromTheDropInWhereverTheFishSwims) {
    engine::Random::InitState(5);
    // The HUD's top bar covers the top 1.5 units of the stage's view.
    constexpr float hudBar = 1.45f;
    PlayerController& p = Playing(game::ControlType::Swipe, 1);
    ASSERT_NE(BadgePicture(p), nullptr);
    EXPECT_TRUE(WhollyInView(BadgePicture(p), hudBar)) << "above the landed fish";
    const float above = p.YummySprite->transform().position().y - p.transform().position().y;
    EXPECT_GT(above, 0.f);

    // Up against the surface: the badge would be off the screen above the fish, so it shows below it.
    p.transform().SetPosition({2.f, 4.6f, 0.f});
    _rt->StepFrames(20);
    ASSERT_NE(BadgePicture(p), nullptr);
    EXPECT_TRUE(WhollyInView(BadgePicture(p), hudBar)) << "near the surface";
    EXPECT_LT(p.YummySprite->transform().position().y, p.transform().position().y - above + 1e-3f);
    // Below the top bar, where it still shows below the fish.
    p.transform().SetPosition({2.f, 3.f, 0.f});
    _rt->StepFrames(5);
    EXPECT_TRUE(WhollyInView(BadgePicture(p), hudBar));
    EXPECT_NEAR(p.YummySprite->transform().position().y, p.transform().position().y - above, 1e-3f);
    // And back down it is above again.
    p.transform().SetPosition({2.f, 0.f, 0.f});
    _rt->StepFrames(5);
    EXPECT_NEAR(p.YummySprite->transform().position().y, p.transform().position().y + above, 1e-3f);

    _rt->StepFrames(174 - 31);  // 2.9 s after the landing
    EXPECT_NE(BadgePicture(p), nullptr);
    _rt->StepFrames(12);
    EXPECT_EQ(BadgePicture(p), nullptr);
}

}  // namespace

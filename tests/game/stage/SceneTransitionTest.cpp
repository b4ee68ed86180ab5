/*
 * Drives the scene fade frame by frame against a real runtime with scene files written to a
 * temporary folder. A fade starts nearly transparent, darkens past full, loads the target scene
 * behind an opaque cover, then lightens until idle. The tests read the transition's own state, the
 * renderer's command list and the scene objects found by name to check that course. They also
 * cover failed loads, replaced fades, interface cameras being stopped and a paused game. The
 * runtime, screen, time and resource roots are shared state, set up and put back around each test.
 */
#include "game/stage/SceneTransition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/UICamera.h"
#include "game/stage/SingletonRegistry.h"
#include "tests/engine/store/TempFolder.h"

namespace {

// What a menu button does: ask for a fade from inside the interface camera's delivery of the tap.
class FadeButton : public engine::Behaviour {
public:
    // "Go" is the method name that the onClick entry in the scene JSON refers to.
    static void Reflect(engine::TypeInfo<FadeButton>& t) { t.Method("Go", &FadeButton::Go); }
    void Go() { game::SceneTransition::Instance()->TransitionFade("Stage", 0.1f); }
};
// The scene JSON names this component by its registered name, both as a type and in the button's
// target.
FINBITE_REGISTER_COMPONENT(FadeButton)

using engine::Debug;
using engine::GameObject;
using game::SceneTransition;

// Two scenes with an interface camera each ("Menu" and "Stage"), and "Broken" whose file does not parse.
class SceneTransitionTest : public ::testing::Test {
protected:
    // The roots, files and build list must be in place before LoadNow reads Menu. The frame
    // stepped afterwards lets the scene start, and the final TakeLines drops what was logged up to
    // then.
    void SetUp() override {
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        engine::Time::Reset();
        // The overlay's far corner (800, 450) and the tap at (400, 225), the middle of the screen,
        // both depend on this size.
        engine::Screen::SetResolution(800, 450);
        engine::Resources::SetRoots({_folder.Path()});
        _folder.Write("Scenes/Menu.json", Scene("MenuRoot"));
        _folder.Write("Scenes/Stage.json", Scene("StageRoot"));
        _folder.Write("Scenes/Broken.json", "{ not json");
        _rt = std::make_unique<engine::Runtime>();
        // "Broken" is listed, so it fails on its content, while "SelectScene" and "Title" used
        // below are neither listed nor written as files.
        _rt->scenes.SetBuildList({"Menu", "Stage", "Broken"});
        ASSERT_TRUE(_rt->scenes.LoadNow("Menu", engine::LoadSceneMode::Single));
        _rt->StepFrames(1);
        Debug::TakeLines();
    }
    void TearDown() override {
        // The runtime goes first, while the registry, roots and screen it was built with are still
        // in place.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        engine::Resources::SetRoots({});
        engine::Screen::Reset();
        engine::Time::Reset();
    }

    // Builds the JSON for one scene; only the root's name differs, which is how the tests tell
    // which scene is loaded.
    static std::string Scene(const std::string& root) {
        return R"({"objects": [{"name": ")" + root + R"(", "components": [{"type": "UIRoot"}],
                   "children": [{"name": "Camera", "components": [{"type": "UICamera"}]},
                                {"name": "Go", "components": [
                                  {"type": "UISprite", "width": 200, "height": 200, "raycastTarget": true},
                                  {"type": "FadeButton"},
                                  {"type": "UIButton", "onClick": [{"target": ".:FadeButton", "method": "Go"}]}]}]}]})";
    }

    static SceneTransition& Transition() { return *SceneTransition::Instance(); }

    // Frames until the fade is idle again, at most `limit`.
    int StepUntilIdle(int limit = 400) {
        int frames = 0;
        // Both states are checked because IsFading is false during the load. A fade that does not
        // finish returns `limit`, which the pause test relies on.
        while ((Transition().IsFading() || Transition().IsLoading()) && frames < limit) {
            _rt->StepFrames(1);
            ++frames;
        }
        return frames;
    }

    // The overlay quad of the frame as a backend would draw it: the last command of the list.
    const engine::DrawCommand* LastCommand() {
        // The returned pointer goes into the renderer's own list, so it should be read before the
        // next Build. It is null when nothing is drawn.
        _rt->renderer.Build();
        const auto& commands = _rt->renderer.list().commands;
        return commands.empty() ? nullptr : &commands.back();
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt;
};

TEST_F(SceneTransitionTest, DarkeningRisesByTheFixedStepOverTwiceTheTimeAndLighteningFallsAThirdSlower) {
    Transition().TransitionFade("Stage", 0.25f);
    // The starting value is there at once, before any frame is stepped.
    EXPECT_FLOAT_EQ(Transition().CurrentAlpha(), 0.01f);
    EXPECT_EQ(Transition().FadeDirection(), +1);

    // 0.02 / (0.25 × 2) = 0.04 a frame: still below 1 after 24 frames, past it after 25.
    _rt->StepFrames(24);
    EXPECT_NEAR(Transition().CurrentAlpha(), 0.01f + 24 * 0.04f, 1e-4f);
    EXPECT_TRUE(Transition().IsFading());
    _rt->StepFrames(1);
    EXPECT_GE(Transition().CurrentAlpha(), 1.f);
    // Passing 1 (0.01 + 25 × 0.04 = 1.01) does not start the load in the same frame.
    EXPECT_FALSE(Transition().IsLoading());

    // The next frame starts the load and turns round: 0.999 less one lightening step of 0.02 / 0.75.
    _rt->StepFrames(1);
    EXPECT_TRUE(Transition().IsLoading());
    EXPECT_EQ(Transition().FadeDirection(), -1);
    // Lightening uses 1.5 times the requested time: 0.25 × 1.5 = 0.375, doubled again to 0.75 in
    // the step. From 0.999 that takes 38 steps of about 0.0267 to fall below 0.
    EXPECT_FLOAT_EQ(Transition().FadeSpeed(), 0.375f);
    EXPECT_NEAR(Transition().CurrentAlpha(), 0.999f - 0.02f / 0.75f, 1e-4f);

    StepUntilIdle();
    EXPECT_NE(GameObject::Find("StageRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("MenuRoot"), nullptr);
    EXPECT_LE(Transition().CurrentAlpha(), 0.f);
}

TEST_F(SceneTransitionTest, TheScreenIsBlackWhileTheSceneLoadsAndTheOverlayIsDrawnLast) {
    Transition().TransitionFade("Stage", 0.1f);
    // With 0.1 the step is 0.02 / 0.2 = 0.1, so three frames give about 0.31, clearly between the
    // two bounds.
    _rt->StepFrames(3);
    const engine::DrawCommand* fading = LastCommand();
    ASSERT_NE(fading, nullptr);
    EXPECT_GT(fading->mesh.vertices[0].color.a, 0.f);
    EXPECT_LT(fading->mesh.vertices[0].color.a, 1.f);

    while (!Transition().IsLoading()) _rt->StepFrames(1);
    // No fade runs during the load, yet the whole screen is covered in opaque black, above the interface.
    EXPECT_FALSE(Transition().IsFading());
    const engine::DrawCommand* loading = LastCommand();
    ASSERT_NE(loading, nullptr);
    ASSERT_EQ(loading->kind, engine::DrawCommand::Kind::Mesh);
    EXPECT_EQ(loading->mesh.sprite, nullptr);
    // The fade value has already dropped below 1 when the load starts, as the first test shows, so
    // the cover must not take its opacity from it during the load.
    EXPECT_EQ(loading->mesh.vertices[0].color.a, 1.f);
    EXPECT_EQ(loading->mesh.vertices[0].color.r, 0.f);
    EXPECT_EQ(loading->mesh.vertices[0].position, glm::vec2(0.f, 0.f));
    // Vertices 0 and 2 are opposite corners, so together they show that the quad spans the whole
    // screen.
    EXPECT_EQ(loading->mesh.vertices[2].position, glm::vec2(800.f, 450.f));

    StepUntilIdle();
    // Once it is over, nothing covers the screen any more.
    _rt->renderer.Build();
    // Searches the whole list, since a leftover cover need not be the last command. The size test
    // comes before the vertices are indexed.
    for (const engine::DrawCommand& c : _rt->renderer.list().commands) {
        const bool blackCover = c.kind == engine::DrawCommand::Kind::Mesh && !c.mesh.sprite && c.mesh.vertices.size() == 4 &&
                                c.mesh.vertices[0].color.r == 0.f && c.mesh.vertices[0].color.a > 0.f &&
                                c.mesh.vertices[2].position == glm::vec2(800.f, 450.f);
        EXPECT_FALSE(blackCover);
    }
    EXPECT_EQ(Transition().OverlayOpacity(), 0.f);
}

TEST_F(SceneTransitionTest, ASecondFadeWhileLighteningDarkensAgainFromTheStartToTheNewScene) {
    Transition().TransitionFade("Stage", 0.1f);
    while (!Transition().IsLoading()) _rt->StepFrames(1);
    while (Transition().IsLoading()) _rt->StepFrames(1);
    // Lightening takes 0.02 / 0.3, about 0.067 a frame, so two frames leave the fade well short of
    // its end.
    _rt->StepFrames(2);
    ASSERT_TRUE(Transition().IsFading());
    ASSERT_EQ(Transition().FadeDirection(), -1);

    Transition().TransitionFade("Menu", 0.2f);
    // The new fade restarts at 0.01 instead of continuing from the current darkness.
    EXPECT_FLOAT_EQ(Transition().CurrentAlpha(), 0.01f);
    EXPECT_EQ(Transition().FadeDirection(), +1);
    // While darkening, the speed is the requested time itself; the factor 1.5 belongs to
    // lightening.
    EXPECT_FLOAT_EQ(Transition().FadeSpeed(), 0.2f);
    StepUntilIdle();
    EXPECT_NE(GameObject::Find("MenuRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("StageRoot"), nullptr);
}

TEST_F(SceneTransitionTest, InterfaceCamerasStopWhileDarkeningAndTheNewScenesCameraWorks) {
    auto* camera = GameObject::Find("MenuRoot/Camera")->GetComponent<engine::UICamera>();
    ASSERT_TRUE(camera->enabled());
    Transition().TransitionFade("Stage", 0.1f);
    _rt->StepFrames(1);
    EXPECT_FALSE(camera->enabled());
    StepUntilIdle();
    // Looked up afresh because `camera` belonged to the Menu scene, which the load has removed.
    auto* fresh = GameObject::Find("StageRoot/Camera")->GetComponent<engine::UICamera>();
    EXPECT_TRUE(fresh->enabled());
}

// A scene that cannot be loaded leaves the one in use playable: not black, taps live, the caller told.
TEST_F(SceneTransitionTest, ASceneThatCannotLoadLeavesTheCurrentSceneAsItWasAndTellsTheCaller) {
    struct Case {
        const char* scene;
    };
    // Both cases run in the same Menu scene, so the second also proves that the first failure left
    // it usable.
    for (const Case c : {Case{"SelectScene"}, Case{"Broken"}}) {
        SCOPED_TRACE(c.scene);
        GameObject* caller = GameObject::Find("MenuRoot");
        ASSERT_NE(caller, nullptr);
        auto* camera = GameObject::Find("MenuRoot/Camera")->GetComponent<engine::UICamera>();
        std::vector<std::string> failures;
        // The callback holds `failures` by reference; it is called during StepUntilIdle below,
        // while the vector is still alive.
        Transition().TransitionFade(c.scene, 0.1f, caller, [&](const std::string& why) { failures.push_back(why); });
        _rt->StepFrames(1);
        EXPECT_FALSE(camera->enabled());

        StepUntilIdle();
        // Comparing pointers shows that the very same root survived, not a reloaded copy.
        EXPECT_EQ(GameObject::Find("MenuRoot"), caller);
        EXPECT_TRUE(camera->enabled());
        EXPECT_EQ(Transition().OverlayOpacity(), 0.f);
        EXPECT_EQ(failures.size(), 1u);
        bool named = false;
        for (const auto& line : Debug::TakeLines())
            named = named || line.text.find(std::string("\"") + c.scene + "\"") != std::string::npos;
        EXPECT_TRUE(named);
    }
}

TEST_F(SceneTransitionTest, FailureCallbacksReachNoDestroyedCallerAndNoReplacedFade) {
    GameObject* doomed = GameObject::Create("Doomed");
    int heard = 0;
    Transition().TransitionFade("SelectScene", 0.1f, doomed, [&](const std::string&) { ++heard; });
    // The owner is destroyed after the request but before the load fails, so the failure finds no
    // one to tell.
    engine::Destroy(doomed);
    StepUntilIdle();
    EXPECT_EQ(heard, 0);

    // A newer fade replaces the first one's callback: only the newer one can be told.
    GameObject* caller = GameObject::Find("MenuRoot");
    int first = 0, second = 0;
    Transition().TransitionFade("SelectScene", 0.1f, caller, [&](const std::string&) { ++first; });
    // Two frames bring the first fade to about 0.21, still darkening, so it has not yet tried its
    // load when it is replaced.
    _rt->StepFrames(2);
    Transition().TransitionFade("Title", 0.1f, caller, [&](const std::string&) { ++second; });
    StepUntilIdle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The camera delivering the tap is switched off only after its delivery: switching it off from inside
// freed the touch it was still writing.
TEST_F(SceneTransitionTest, AButtonThatAsksForAFadeInsideTheTapStopsTheCameraAfterTheTap) {
    engine::ScriptedInput input;
    auto* camera = GameObject::Find("MenuRoot/Camera")->GetComponent<engine::UICamera>();
    input.Click(400.f, 225.f);
    _rt->StepFrames(2);
    // Either state will do; what matters is that the tap started a transition.
    ASSERT_TRUE(Transition().IsFading() || Transition().IsLoading());
    EXPECT_FALSE(camera->enabled());
    StepUntilIdle();
    EXPECT_NE(GameObject::Find("StageRoot"), nullptr);
}

TEST_F(SceneTransitionTest, TheServiceIsCreatedOnFirstUseAndKeptAcrossItsOwnLoad) {
    SceneTransition* service = SceneTransition::Instance();
    ASSERT_NE(service, nullptr);
    // Living in the kept scene is what lets the service survive a load that removes the scene in
    // use.
    EXPECT_EQ(service->gameObject().scene(), &_rt->world.keptScene());
    EXPECT_EQ(SceneTransition::Find(), service);
    service->TransitionFade("Stage", 0.1f);
    StepUntilIdle();
    EXPECT_EQ(SceneTransition::Instance(), service);
}

TEST_F(SceneTransitionTest, AFadeRunsWhileTheGameIsPaused) {
    // The fade must advance without scaled time. At 0.1 it needs about 10 frames to darken and 15
    // to lighten besides the load, so reaching 400 means it stood still. TearDown resets the
    // scale.
    engine::Time::SetTimeScale(0.f);
    Transition().TransitionFade("Stage", 0.1f);
    EXPECT_LT(StepUntilIdle(), 400);
    EXPECT_NE(GameObject::Find("StageRoot"), nullptr);
}

}  // namespace

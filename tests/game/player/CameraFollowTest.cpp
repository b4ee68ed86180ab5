/*
 * Checks how a camera trails the player's fish and how an object eases after a dragged target. The
 * first fixture builds a small world: Stage supplies the manager, play area and player,
 * FollowCamera the camera with its follower, and StepFrames runs the loop whose results are read
 * back from transforms. The fish pushes a box around, the camera eases after that box, and its
 * view is held inside the play area. The second fixture reuses the stage but feeds scripted
 * pointer input, given in pixels and checked in world units. Global engine and game state is reset
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/store/Prefs.h"
#include "engine/time/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/player/CameraFollowPlayer.h"
#include "game/player/CustomFollow.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

using engine::GameObject;
using engine::Ref;
using game::GameManager;
using nlohmann::json;

// The player as the stage manager sees it; its transform is the fish the camera follows.
class StandInPlayer : public engine::Behaviour, public game::IStagePlayer {
public:
    // Registers no members. The type is needed by its name, which Stage uses when it hands the
    // player to the manager as "Player:StandInPlayer".
    static void Reflect(engine::TypeInfo<StandInPlayer>&) {}
    void Revive() override {}
    void Clear() override {}
    bool ShowMermaid() override { return false; }
    game::FishSize SizeOfFish() const override { return game::FishSize::Small; }
};
FINBITE_REGISTER_COMPONENT(StandInPlayer)

namespace {

constexpr glm::vec2 kHorizontal{-20.f, 20.f};
constexpr glm::vec2 kVertical{-10.f, 10.f};

class CameraFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::Screen::Reset();
        engine::Input::Reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its preferences store.
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
    }
    void TearDown() override {
        // The pointer is released while the runtime still exists, and the runtime goes before the
        // singletons, events and preferences, so its objects are destroyed while those are still
        // in place. Recorded debug lines are taken and dropped before the echo comes back on.
        _input.ReleaseAll();
        _rt.reset();
        engine::Input::Reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    // The stage manager with the play area of kHorizontal x kVertical and the player at `at`.
    GameManager& Stage(glm::vec3 at) {
        _player = GameObject::Create("Player");
        _player->transform().SetPosition(at);
        _player->AddComponent<StandInPlayer>();
        auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm->LimitHorizontal = kHorizontal;
        gm->LimitVertical = kVertical;
        // The reference is written as object name, colon, component type, so it has to match the
        // name and the component given to the player above.
        auto r = engine::ClassSlot<GameManager>::info->SetMember(*gm, "_playerController", "Player:StandInPlayer");
        EXPECT_TRUE(r) << r.message();
        return *gm;
    }
    // The main camera at `at`, 10 units high and 20 wide, with the follower (and a background layer).
    game::CameraFollowPlayer& FollowCamera(glm::vec3 at, float aspect = 2.f) {
        // Position, camera and aspect are set before the follower is attached, because the first
        // test reads the follower's offset and view size before any frame has run.
        GameObject* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        g->transform().SetPosition(at);
        _camera = g->AddComponent<engine::Camera>();
        _camera->SetAspect(aspect);
        _background = GameObject::Create("Background");
        _background->transform().SetPosition({3.f, 1.f, 5.f});
        auto* follow = g->AddComponent<game::CameraFollowPlayer>();
        auto r = engine::ClassSlot<game::CameraFollowPlayer>::info->SetMember(*follow, "_parrallaxBg", "Background:Transform");
        EXPECT_TRUE(r) << r.message();
        return *follow;
    }
    glm::vec3 CameraAt() const { return _camera->transform().position(); }
    void MovePlayer(glm::vec3 to) { _player->transform().SetPosition(to); }

    // Holds the preferences database. TearDown closes the store before the members are destroyed,
    // so the file is no longer open when this object goes.
    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
    engine::ScriptedInput _input;
    Ref<GameObject> _player, _background;
    Ref<engine::Camera> _camera;
};

TEST_F(CameraFollowTest, AFishSwimmingInsideTheBoxDoesNotMoveTheCamera) {
    // Starts from 30 so that the 60 read below must have been set while the stage and the camera
    // were built.
    engine::Application::SetTargetFrameRate(30);
    Stage({1.f, 2.f, 0.f});
    game::CameraFollowPlayer& follow = FollowCamera({0.f, 0.f, -10.f});
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    // The offset is fish minus camera: (1, 2, 0) - (0, 0, -10) = (1, 2, 10). The size is the
    // height of 10 times the aspect of 2, by 10.
    EXPECT_EQ(follow.OffsetPosition(), glm::vec3(1.f, 2.f, 10.f));
    EXPECT_EQ(follow.CameraSize(), glm::vec2(20.f, 10.f));
    // The box reaches 2 units either side and 1 unit above and below.
    for (glm::vec3 p : {glm::vec3(2.9f, 2.9f, 0.f), glm::vec3(-0.9f, 1.1f, 0.f), glm::vec3(1.f, 2.f, 0.f)}) {
        // Around its start at (1, 2) the box spans x -1..3 and y 1..3, so the first two points lie
        // 0.1 inside its sides. Twenty frames give a wrongly moved goal time to show.
        MovePlayer(p);
        _rt->StepFrames(20);
        EXPECT_EQ(CameraAt(), glm::vec3(0.f, 0.f, -10.f));
        EXPECT_EQ(follow.FramePosition(), glm::vec3(1.f, 2.f, 0.f));
    }
}

TEST_F(CameraFollowTest, TheCameraEasesATenthOfTheGapEachFrameAndDragsTheBackground) {
    Stage({0.f, 0.f, 0.f});
    game::CameraFollowPlayer& follow = FollowCamera({0.f, 0.f, -10.f});
    MovePlayer({6.f, -3.f, 0.f});  // the box follows to (4, -2)
    // The box moves just far enough to keep the fish on its side: 6 - 2 = 4 and -3 + 1 = -2. One
    // frame closes a tenth of that gap, which gives 0.4 and -0.2.
    _rt->StepFrames(1);
    EXPECT_EQ(follow.FramePosition(), glm::vec3(4.f, -2.f, 0.f));
    EXPECT_NEAR(CameraAt().x, 0.4f, 1e-4f);
    EXPECT_NEAR(CameraAt().y, -0.2f, 1e-4f);
    EXPECT_NEAR(CameraAt().z, -10.f, 1e-6f);
    _rt->StepFrames(59);
    // One second at 60 frames: 1 - 0.9^60 of the gap, about 99.8 %.
    const float closed = 1.f - std::pow(0.9f, 60.f);
    EXPECT_NEAR(CameraAt().x, 4.f * closed, 1e-3f);
    EXPECT_NEAR(CameraAt().y, -2.f * closed, 1e-3f);
    EXPECT_GT(CameraAt().x / 4.f, 0.998f);
    // The background went 15 % of the camera's way, in x only.
    const glm::vec3 bg = _background->transform().position();
    // The camera is near 3.993 by now, so the background has gone from 3 to about 3.6.
    EXPECT_NEAR(bg.x, 3.f + 0.15f * CameraAt().x, 1e-4f);
    EXPECT_EQ(bg.y, 1.f);
    EXPECT_EQ(bg.z, 5.f);
}

TEST_F(CameraFollowTest, TheViewStopsAtEveryEdgeOfThePlayAreaWhileTheFishGoesOn) {
    // The resting place is the fish less the box's reach, then held at the limits. "inside" gives
    // (7 - 2, 3 - 1) = (5, 2), while "corner" would give (28, -29) and is held at (10, -5).
    struct Case {
        const char* edge;
        glm::vec3 player;
        glm::vec2 camera;  // where the camera comes to rest
    };
    // A 20 x 10 view in a 40 x 20 play area: its centre stays within x -10..10 and y -5..5.
    const std::vector<Case> cases = {
        {"right", {100.f, 0.f, 0.f}, {10.f, 0.f}},
        {"left", {-100.f, 0.f, 0.f}, {-10.f, 0.f}},
        {"top", {0.f, 100.f, 0.f}, {0.f, 5.f}},
        {"bottom", {0.f, -100.f, 0.f}, {0.f, -5.f}},
        {"corner", {30.f, -30.f, 0.f}, {10.f, -5.f}},
        {"inside", {7.f, 3.f, 0.f}, {5.f, 2.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // One world at a time: the old one goes before the new one becomes current.
        _rt.reset();
        _rt = std::make_unique<engine::Runtime>();
        game::SingletonRegistry::ResetAll();
        Stage({0.f, 0.f, 0.f});
        FollowCamera({0.f, 0.f, -10.f});
        MovePlayer(c.player);
        // After 300 frames the remaining gap is 0.9^300 of the first one, far below the tolerance,
        // so the camera counts as at rest.
        _rt->StepFrames(300);
        EXPECT_NEAR(CameraAt().x, c.camera.x, 1e-3f);
        EXPECT_NEAR(CameraAt().y, c.camera.y, 1e-3f);
    }
}

TEST_F(CameraFollowTest, TheLimitsAllowForTheOffsetBetweenFishAndCamera) {
    // The camera starts 3 units left of and 1 below the fish; the view's edge still meets the limit.
    Stage({3.f, 1.f, 0.f});
    FollowCamera({0.f, 0.f, -10.f});
    // The box goes to (48, 49), which would put the camera at (45, 48), and the limits hold it at
    // (10, 5). Limits applied to the box without the offset would stop the camera at (7, 4)
    // instead.
    MovePlayer({50.f, 50.f, 0.f});
    _rt->StepFrames(300);
    EXPECT_NEAR(CameraAt().x + 10.f, kHorizontal.y, 1e-3f);
    EXPECT_NEAR(CameraAt().y + 5.f, kVertical.y, 1e-3f);
}

TEST_F(CameraFollowTest, AWiderWindowNarrowsTheRoomTheCameraHas) {
    Stage({0.f, 0.f, 0.f});
    game::CameraFollowPlayer& follow = FollowCamera({0.f, 0.f, -10.f}, 2.f);
    // Changed after the follower was attached: a view size kept from that moment would let the
    // camera run on to x 10.
    _camera->SetAspect(3.f);  // 30 x 10: the centre stays within x -5..5
    MovePlayer({100.f, 0.f, 0.f});
    _rt->StepFrames(300);
    EXPECT_EQ(follow.CameraSize(), glm::vec2(30.f, 10.f));
    EXPECT_NEAR(CameraAt().x, 5.f, 1e-3f);
}

TEST_F(CameraFollowTest, ACameraCreatedBeforeTheStageTakesThePlayerOnceThereIsOne) {
    game::CameraFollowPlayer& follow = FollowCamera({0.f, 0.f, -10.f});
    _rt->StepFrames(5);
    EXPECT_FALSE(follow.HasPlayer());
    EXPECT_EQ(CameraAt(), glm::vec3(0.f, 0.f, -10.f));

    Stage({0.f, 0.f, 0.f});
    // The follower takes the player in this frame, while the fish is still at the origin. If the
    // fish moved first, its 10 units would become part of the offset and the camera would not
    // travel to 10 - 2 = 8.
    _rt->StepFrames(1);
    ASSERT_TRUE(follow.HasPlayer());
    MovePlayer({10.f, 0.f, 0.f});
    _rt->StepFrames(300);
    EXPECT_NEAR(CameraAt().x, 8.f, 1e-3f);
    EXPECT_NEAR(CameraAt().z, -10.f, 1e-4f);
}

TEST_F(CameraFollowTest, ThePauseDoesNotFreezeTheCameraMidGlide) {
    Stage({0.f, 0.f, 0.f});
    FollowCamera({0.f, 0.f, -10.f});
    MovePlayer({6.f, 0.f, 0.f});
    _rt->StepFrames(1);
    engine::Time::SetTimeScale(0.f);
    // The gap is 3.6 after the first frame, and 120 more leave 3.6 x 0.9^120, about 0.00001. The
    // easing therefore has to count frames and not scaled time. The scale is put back by hand, as
    // TearDown has no step for it.
    _rt->StepFrames(120);
    engine::Time::SetTimeScale(1.f);
    EXPECT_NEAR(CameraAt().x, 4.f, 1e-3f);
}

// ---- CustomFollow ----

// The default 1334 x 750 screen and a camera of half height 5 at the origin: 75 pixels a world unit,
// the screen centre (667, 375) on world (0, 0).
class CustomFollowTest : public CameraFollowTest {
protected:
    game::CustomFollow& Follower(glm::vec3 at) {
        // Leaves _camera and _background unset, so CameraAt must not be used together with this
        // helper. The frame at the end lets the components start while the pointer is up; after it
        // the drag point equals the follower's position.
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0.f, 0.f, -10.f});
        cam->AddComponent<engine::Camera>();
        _target = GameObject::Create("Target");
        GameObject* g = GameObject::Create("Follower");
        g->transform().SetPosition(at);
        g->transform().SetLocalScale({-1.f, 1.f, 1.f});
        auto* f = g->AddComponent<game::CustomFollow>();
        f->target = &_target->transform();
        _rt->StepFrames(1);
        return *f;
    }
    Ref<GameObject> _target;
};

TEST_F(CustomFollowTest, ADragMovesTheTargetAtOnceAndTheFollowerEasesAfterIt) {
    Stage({0.f, 0.f, 0.f});
    game::CustomFollow& f = Follower({1.f, 1.f, 0.f});
    EXPECT_EQ(f.DesiredPlayerPosition, glm::vec3(1.f, 1.f, 0.f));

    _input.PointerDown(667.f, 375.f);
    _rt->StepFrames(1);
    EXPECT_TRUE(f.IsTouchedBegan());
    EXPECT_EQ(f.LastTouchPos, glm::vec3(667.f, 375.f, 0.f));
    EXPECT_EQ(engine::ClassSlot<game::CustomFollow>::info->GetMember(f, "_lastJoystickX").value(), 1.0);

    const glm::vec3 before = f.transform().position();
    _input.PointerMove(667.f + 75.f, 375.f - 150.f);  // one unit right, two down
    _rt->StepFrames(1);
    // The finger's travel counts 1.75 times: one unit right and two down move the drag point from
    // (1, 1) to (2.75, -2.5).
    EXPECT_NEAR(f.DesiredPlayerPosition.x, 1.f + 1.75f, 1e-4f);
    EXPECT_NEAR(f.DesiredPlayerPosition.y, 1.f - 3.5f, 1e-4f);
    EXPECT_EQ(f.LastTouchPos, glm::vec3(742.f, 225.f, 0.f));
    EXPECT_EQ(_target->transform().position(), f.DesiredPlayerPosition);
    // The follower covers 5 x the frame time of the way.
    const glm::vec3 expected = before + (f.DesiredPlayerPosition - before) * (5.f / 60.f);
    EXPECT_NEAR(f.transform().position().x, expected.x, 1e-4f);
    EXPECT_NEAR(f.transform().position().y, expected.y, 1e-4f);

    _input.PointerUp(742.f, 225.f);
    _rt->StepFrames(1);
    EXPECT_FALSE(f.IsTouchedBegan());
    _input.PointerMove(100.f, 100.f);
    // With the finger lifted, the drag point must ignore the pointer, though the pointer has just
    // jumped to (100, 100).
    const glm::vec3 held = f.DesiredPlayerPosition;
    _rt->StepFrames(2);
    EXPECT_EQ(f.DesiredPlayerPosition, held);
}

TEST_F(CustomFollowTest, MovesShorterThanTheThresholdAreDroppedUntilTheyAddUp) {
    Stage({0.f, 0.f, 0.f});
    game::CustomFollow& f = Follower({0.f, 0.f, 0.f});
    _input.PointerDown(667.f, 375.f);
    _rt->StepFrames(1);
    _input.PointerMove(667.f + 3.f, 375.f);  // 0.04 units
    _rt->StepFrames(1);
    // A dropped move leaves LastTouchPos at the press, so the next one is measured from there. Its
    // 0.08 units count in full and give 0.14; measured from the dropped move they would be 0.04
    // and be dropped again.
    EXPECT_EQ(f.DesiredPlayerPosition, glm::vec3(0.f));
    EXPECT_EQ(f.LastTouchPos, glm::vec3(667.f, 375.f, 0.f));
    _input.PointerMove(667.f + 6.f, 375.f);  // 0.08 units from where the drag was last taken
    _rt->StepFrames(1);
    EXPECT_NEAR(f.DesiredPlayerPosition.x, 1.75f * 0.08f, 1e-4f);
}

TEST_F(CustomFollowTest, TheDragPointStaysInsideThePlayAreaByItsMargin) {
    GameManager& gm = Stage({0.f, 0.f, 0.f});
    game::CustomFollow& f = Follower({0.f, 0.f, 0.f});
    struct Case {
        glm::vec3 from;  // where the follower is when the finger goes down
        glm::vec2 to;    // where the finger drags to from the screen centre
        glm::vec2 rest;  // the drag point, held at the limit less the margin
        glm::vec2 horizontal = kHorizontal;
    };
    // Each drag overshoots its bound. In the first, (1300 - 667) / 75 = 8.44 units, times 1.75,
    // leads from 15 to 29.77, held at 20 - 0.75 = 19.25. In the last, 33 pixels lead from 0.5 to
    // 1.27; the lower bound is 0.75 and the upper 0.25, which leaves 0.25.
    const std::vector<Case> cases = {
        {{15.f, 0.f, 0.f}, {1300.f, 375.f}, {kHorizontal.y - 0.75f, 0.f}},
        {{-15.f, 0.f, 0.f}, {0.f, 375.f}, {kHorizontal.x + 0.75f, 0.f}},
        {{0.f, 5.f, 0.f}, {667.f, 600.f}, {0.f, kVertical.y - 0.75f}},
        {{0.f, -5.f, 0.f}, {667.f, 0.f}, {0.f, kVertical.x + 0.75f}},
        // A play area narrower than both margins: the upper bound, applied last, wins.
        {{0.5f, 0.f, 0.f}, {700.f, 375.f}, {0.25f, 0.f}, {0.f, 1.f}},
    };
    for (const Case& c : cases) {
        // The sum of the pixel coordinates labels the case, 1300 + 375 = 1675 for the first; the
        // five sums differ.
        SCOPED_TRACE(c.to.x + c.to.y);
        gm.LimitHorizontal = c.horizontal;
        f.transform().SetPosition(c.from);
        _input.PointerDown(667.f, 375.f);
        _rt->StepFrames(1);
        _input.PointerMove(c.to.x, c.to.y);
        _rt->StepFrames(1);
        // A rest of 0 marks the axis that is not dragged. There the point must keep the follower's
        // own coordinate, which shows that every press starts again from the follower and not from
        // the last drag point.
        EXPECT_FLOAT_EQ(f.DesiredPlayerPosition.x, c.rest.x == 0.f ? c.from.x : c.rest.x);
        EXPECT_FLOAT_EQ(f.DesiredPlayerPosition.y, c.rest.y == 0.f ? c.from.y : c.rest.y);
        _input.PointerUp(c.to.x, c.to.y);
        _rt->StepFrames(1);
    }
}

TEST_F(CustomFollowTest, ATouchInTheHudStripStartsNoDrag) {
    Stage({0.f, 0.f, 0.f});
    game::CustomFollow& f = Follower({0.f, 0.f, 0.f});
    // The strip begins at 0.81 x 750 = 607.5 pixels. Had the drag started, its 150 pixels would
    // have moved the point by 2 x 1.75 = 3.5 units.
    _input.PointerDown(667.f, 0.81f * 750.f);
    _rt->StepFrames(1);
    _input.PointerMove(667.f + 150.f, 0.81f * 750.f);
    _rt->StepFrames(1);
    EXPECT_FALSE(f.IsTouchedBegan());
    EXPECT_EQ(f.DesiredPlayerPosition, glm::vec3(0.f));
}

}  // namespace

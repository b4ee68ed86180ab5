/*
 * Drives four small components in a headless runtime: one destroys its object after a delay, one
 * swaps sprites on a timer, one follows another object at an offset, and one outlines a box. A
 * test builds objects, sets members by registered name, steps frames and then reads positions,
 * sprites or draw commands. Members that a component reads when it starts must be set before the
 * first step. Time scale, gizmo visibility, resource roots and the sprite cache outlive a single
 * test, so the fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/sea/AutoDestroy.h"
#include "game/sea/DrawColliderGizmos.h"
#include "game/sea/FollowTarget.h"
#include "game/sea/FrameByFrame.h"
#include "tests/engine/store/TempFolder.h"

using engine::GameObject;
using engine::Ref;
using nlohmann::json;

namespace {

// Sets a member by its registered name, as scene data would.
template <class T>
void Set(T& component, const std::string& member, const json& value) {
    // The lookup goes through the class registry, so T must be registered. A failed ASSERT returns
    // from this helper only: the calling test records the failure and carries on with the member
    // unset.
    const engine::ClassInfo* info = engine::ClassSlot<T>::info;
    ASSERT_NE(info, nullptr);
    auto r = info->SetMember(component, member, value);
    ASSERT_TRUE(r) << member << ": " << r.message();
}

class SmallHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        // The time scale is global, and the pause tests set it to 0. Starting from 1 keeps a test
        // that stopped half-way from freezing the next.
        engine::Time::SetTimeScale(1.f);
        game::DrawColliderGizmos::ResetGizmosVisible();
    }
    void TearDown() override {
        game::DrawColliderGizmos::ResetGizmosVisible();
        // The roots point into a folder that belongs to one test, so they are dropped while the
        // fixture still exists; gtest destroys its members only after TearDown.
        engine::Resources::SetRoots({});
        // Several tests write frames under the same names, such as Frames/A, in folders of their
        // own. A cached sprite would otherwise answer for a file of an earlier test.
        engine::Sprite::ClearCache();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    // Seconds of game time in headless frames of 1/60 s.
    void Run(float seconds) { rt.StepFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    // gtest builds a new fixture for each test, so objects never carry over from one test to the
    // next. Cases looped inside one test do share this runtime.
    engine::Runtime rt;
};

// ---- AutoDestroy ----

struct DelayCase {
    std::optional<float> delay;  // none: the default
    // Both times count from the creation of the object and bracket the delay: still there at the
    // first, gone at the second.
    float aliveAt;
    float goneBy;
};

TEST_F(SmallHelpersTest, AutoDestroyRemovesItsObjectOnceTheDelayHasPassed) {
    // The default is pinned near 1.5 s: 1.45 s is 87 frames and the object lives, then 6 more
    // frames reach 1.55 s and it is gone. With a delay of 0 the first run is zero frames, so the
    // object is checked before it has started, and three frames are then enough to remove it.
    const std::vector<DelayCase> cases = {{std::nullopt, 1.45f, 1.55f}, {0.5f, 0.45f, 0.55f}, {0.f, 0.f, 0.05f}};
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.delay ? std::to_string(*c.delay) : "default");
        Ref<GameObject> effect = GameObject::Create("Effect");
        auto* a = effect->AddComponent<game::AutoDestroy>();
        if (c.delay) Set(*a, "_delayTime", *c.delay);
        Run(c.aliveAt);
        EXPECT_TRUE(effect.IsAlive());
        Run(c.goneBy - c.aliveAt);
        EXPECT_EQ(effect.get(), nullptr);
    }
}

// The timer must count scaled time: 0.25 s before the pause and 0.2 s after it make 0.45 s, short
// of the delay of 0.5 s, and the last 0.1 s passes it.
TEST_F(SmallHelpersTest, AutoDestroyWaitsOnScaledTimeSoAPauseHoldsTheEffect) {
    Ref<GameObject> effect = GameObject::Create("Effect");
    Set(*effect->AddComponent<game::AutoDestroy>(), "_delayTime", 0.5f);
    Run(0.25f);
    engine::Time::SetTimeScale(0.f);
    // Six times the delay in frames, none of which may count while the scale is 0.
    Run(3.f);
    EXPECT_TRUE(effect.IsAlive());
    engine::Time::SetTimeScale(1.f);
    Run(0.2f);
    EXPECT_TRUE(effect.IsAlive());
    Run(0.1f);
    EXPECT_EQ(effect.get(), nullptr);
}

TEST_F(SmallHelpersTest, AutoDestroyObjectSwitchedOffEarlyIsDestroyedAtThatMoment) {
    Ref<GameObject> effect = GameObject::Create("Effect");
    Ref<GameObject> child = GameObject::Create("Spark", &effect->transform());
    effect->AddComponent<game::AutoDestroy>();
    Run(0.1f);
    // Switching the object off is treated as the end of the effect, long before the timer is due.
    // The child is asked about too, because destroying an object takes its children with it.
    effect->SetActive(false);
    EXPECT_FALSE(effect.IsAlive());
    EXPECT_FALSE(child.IsAlive());
    // IsAlive already answers false for an object marked for destruction; the frame lets the
    // removal finish, after which the references read null.
    rt.StepFrames(1);
    EXPECT_EQ(effect.get(), nullptr);
    EXPECT_EQ(child.get(), nullptr);
}

TEST_F(SmallHelpersTest, AutoDestroyOnADeactivatedParentGoesWithItsOwnObjectOnly) {
    Ref<GameObject> holder = GameObject::Create("Holder");
    Ref<GameObject> effect = GameObject::Create("Effect", &holder->transform());
    effect->AddComponent<game::AutoDestroy>();
    // The component gets a frame to start before its parent is switched off.
    rt.StepFrames(1);
    // The effect is only inactive through its parent here, its own switch stays on, and that must
    // be enough to destroy it. The holder must survive.
    holder->SetActive(false);
    rt.StepFrames(1);
    EXPECT_EQ(effect.get(), nullptr);
    EXPECT_TRUE(holder.IsAlive());
}

TEST_F(SmallHelpersTest, RemovingTheAutoDestroyComponentKeepsItsObject) {
    Ref<GameObject> effect = GameObject::Create("Effect");
    Ref<game::AutoDestroy> a = effect->AddComponent<game::AutoDestroy>();
    Set(*a, "_delayTime", 0.2f);
    rt.StepFrames(1);
    // Removing the component also ends its activity, but this must not be mistaken for the object
    // being switched off.
    rt.world.Destroy(a.get());
    // Five times the delay, so a timer that outlived its component would show up here.
    Run(1.f);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_TRUE(effect.IsAlive());
}

// ---- FrameByFrame ----

// Frames as image files under a resource root of the test's own.
class FrameByFrameTest : public SmallHelpersTest {
protected:
    void SetUp() override {
        SmallHelpersTest::SetUp();
        std::filesystem::create_directories(_folder / "Resources/Frames");
        // The root is the folder that holds Resources, so a load path such as "Frames/A" leads to
        // Resources/Frames/A.svg beneath it.
        engine::Resources::SetRoots({_folder.Path()});
    }
    // Takes the bare name; tests then refer to the frame as "Frames/" plus the name, without the
    // extension.
    void Frame(const std::string& name) {
        finbite_test::WriteFile(_folder / ("Resources/Frames/" + name + ".svg"),
                                R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
    }

    // An animated object at rest; one headless step later it has started.
    game::FrameByFrame& Animated(const json& fields) {
        GameObject* g = GameObject::Create("Anim");
        // Each call points _renderer at the new object, so Shown reads the animation made last.
        _renderer = g->AddComponent<engine::SpriteRenderer>();
        auto* f = g->AddComponent<game::FrameByFrame>();
        // All members are set before the step below, since that step is where the component starts
        // and takes them up.
        for (const auto& [member, value] : fields.items()) Set(*f, member, value);
        rt.Step(kStep);
        return *f;
    }
    // The frame on show after each of the next `ticks` ticks of 0.1 s, read half-way through each interval.
    std::vector<std::string> Shown(int ticks) {
        std::vector<std::string> out;
        for (int i = 0; i < ticks; ++i) {
            // Seven steps are 0.14 s, past the first tick and short of the second; five more steps
            // are then exactly one tick further, to 0.24 s, 0.34 s and so on. Reading between
            // ticks keeps float rounding at a tick's edge from deciding the result.
            for (int s = 0; s < (i == 0 ? 7 : 5); ++s) rt.Step(kStep);
            out.push_back(_renderer->sprite ? _renderer->sprite->loadPath() : "-");
        }
        return out;
    }

    // One fixed step per frame.
    static constexpr float kStep = 0.02f;
    finbite_test::TempFolder _folder;
    Ref<engine::SpriteRenderer> _renderer;
};

TEST_F(FrameByFrameTest, ListModeShowsTheListInOrderAndLoopsOrHoldsTheLastSprite) {
    for (const char* n : {"A", "B", "C"}) Frame(n);
    struct Case {
        bool loop;
        std::vector<std::string> shown;
    };
    // The list starts at A, so the first tick already shows B. After C the looping case returns to
    // A, while the other stays on C for the remaining ticks.
    for (const Case& c : {Case{true, {"Frames/B", "Frames/C", "Frames/A", "Frames/B", "Frames/C"}},
                          Case{false, {"Frames/B", "Frames/C", "Frames/C", "Frames/C", "Frames/C"}}}) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        // Resource-mode numbers in the data are replaced by the list's own range.
        game::FrameByFrame& f = Animated({{"_isUsingIndex", false},
                                          {"_loop", c.loop},
                                          {"_from", 4},
                                          {"_to", 9},
                                          {"_listSprite", {"Frames/A", "Frames/B", "Frames/C"}}});
        EXPECT_EQ(Shown(5), c.shown);
        EXPECT_LE(f.CurrentIndex(), 2);
        // The cases share a runtime, so the finished animation is removed before the next is built
        // under the same name.
        rt.world.Destroy(&f.gameObject());
    }
}

TEST_F(FrameByFrameTest, ResourceModeSkipsAFrameEachStepAndLoopsToItsFirstNumber) {
    // Every number from 0 to 9 has a picture, so a repeated frame in the results comes from the
    // counting and not from a missing file.
    for (int i = 0; i <= 9; ++i) Frame("F_" + std::to_string(i));
    struct Case {
        int from, to, step;
        std::vector<std::string> shown;
    };
    // Shown numbers lie step + 1 apart and begin one above _from: 0 to 5 with step 1 gives 1, 3,
    // 5, and the next would pass 5, so it starts over at 1. With 2 to 9 and step 2 the numbers are
    // 3, 6, 9 and then 3 again.
    const std::vector<Case> cases = {
        {0, 5, 1, {"Frames/F_1", "Frames/F_3", "Frames/F_5", "Frames/F_1", "Frames/F_3"}},
        {2, 9, 2, {"Frames/F_3", "Frames/F_6", "Frames/F_9", "Frames/F_3", "Frames/F_6"}},
        // A step of zero or less may not run the number out of the range for ever.
        {2, 8, -3, {"Frames/F_3", "Frames/F_3", "Frames/F_3", "Frames/F_3", "Frames/F_3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " step " + std::to_string(c.step));
        // The number replaces {0} in the path. _loop is false in every case and the range still
        // starts over, so that switch does not stop this mode.
        game::FrameByFrame& f = Animated({{"_stringFormat", "Frames/F_{0}"}, {"_from", c.from}, {"_to", c.to},
                                          {"_stepIndex", c.step}, {"_loop", false}});
        EXPECT_EQ(Shown(5), c.shown);
        EXPECT_GE(f.CurrentIndex(), c.from);
        EXPECT_LE(f.CurrentIndex(), c.to);
        rt.world.Destroy(&f.gameObject());
    }
}

TEST_F(FrameByFrameTest, AMissingFrameLeavesTheCurrentPictureOnShow) {
    Frame("F_1");
    Frame("F_5");
    Animated({{"_stringFormat", "Frames/F_{0}"}, {"_from", 0}, {"_to", 5}});
    // The numbers visited are 1, 3, 5 and 1 again. Number 3 has no file, so the second reading
    // still finds F_1 instead of an empty renderer.
    EXPECT_EQ(Shown(4), (std::vector<std::string>{"Frames/F_1", "Frames/F_1", "Frames/F_5", "Frames/F_1"}));
}

TEST_F(FrameByFrameTest, FramesHoldStillWhileTheGameIsPausedAndFollowTheInterval) {
    for (const char* n : {"A", "B", "C"}) Frame(n);
    Animated({{"_isUsingIndex", false}, {"_interval", 0.2f}, {"_listSprite", {"Frames/A", "Frames/B", "Frames/C"}}});
    for (int s = 0; s < 12; ++s) rt.Step(kStep);  // 0.24 s: one tick of 0.2 s
    ASSERT_TRUE(_renderer->sprite);
    EXPECT_EQ(_renderer->sprite->loadPath(), "Frames/B");
    engine::Time::SetTimeScale(0.f);
    // At full speed these steps would be 2 s, or ten ticks.
    for (int s = 0; s < 100; ++s) rt.Step(kStep);
    EXPECT_EQ(_renderer->sprite->loadPath(), "Frames/B");
    engine::Time::SetTimeScale(1.f);
    // Together with the steps before the pause this makes 0.48 s of game time, past the second
    // tick at 0.4 s and short of the third at 0.6 s.
    for (int s = 0; s < 12; ++s) rt.Step(kStep);
    EXPECT_EQ(_renderer->sprite->loadPath(), "Frames/C");
}

TEST_F(FrameByFrameTest, AnEmptyListOrNoRendererIsHarmless) {
    game::FrameByFrame& listed = Animated({{"_isUsingIndex", false}});
    // A "-" stands for a renderer without a sprite: the ticks go by, yet with no list entries
    // there is nothing to show and the index stays 0.
    EXPECT_EQ(Shown(3), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(listed.CurrentIndex(), 0);

    Frame("F_1");
    GameObject* bare = GameObject::Create("Bare");
    auto* f = bare->AddComponent<game::FrameByFrame>();
    Set(*f, "_stringFormat", "Frames/F_{0}");
    Set(*f, "_to", 3);
    // These 0.6 s cover several ticks of the default 0.1 s, so the counter runs on an object that
    // has no renderer to draw to.
    for (int s = 0; s < 30; ++s) rt.Step(kStep);
    EXPECT_GE(f->CurrentIndex(), 0);
    EXPECT_LE(f->CurrentIndex(), 3);
}

// ---- FollowTarget ----

struct Pair {
    Ref<GameObject> target, follower;
    // Belongs to the follower object, so it may be used only while that object exists.
    game::FollowTarget* follow = nullptr;
};

// Both objects are placed before the component is added, but no target is set; the caller does
// that, which decides when the offset is taken.
Pair MakePair(glm::vec3 targetAt, glm::vec3 followerAt) {
    Pair p;
    p.target = GameObject::Create("Player");
    p.target->transform().SetPosition(targetAt);
    p.follower = GameObject::Create("Poison");
    p.follower->transform().SetPosition(followerAt);
    p.follow = p.follower->AddComponent<game::FollowTarget>();
    return p;
}

TEST_F(SmallHelpersTest, FollowTargetKeepsItsOffsetFromTheMovingTarget) {
    Pair p = MakePair({1.f, 2.f, 0.f}, {1.5f, 3.f, 0.f});
    p.follow->SetTarget(&p.target->transform());
    // The offset is target minus follower: 1 - 1.5 = -0.5 and 2 - 3 = -1. Following subtracts it
    // again, which puts the follower at the target plus (0.5, 1).
    EXPECT_EQ(p.follow->Offset(), glm::vec3(-0.5f, -1.f, 0.f));
    rt.StepFrames(1);
    for (glm::vec3 to : {glm::vec3(4.f, -2.f, 0.f), glm::vec3(-7.f, 0.5f, 0.f)}) {
        p.target->transform().SetPosition(to);
        rt.StepFrames(1);
        EXPECT_EQ(p.follower->transform().position(), to + glm::vec3(0.5f, 1.f, 0.f));
    }
}

TEST_F(SmallHelpersTest, FollowTargetGivenInSceneDataTakesItsOffsetAtTheStart) {
    Pair p = MakePair({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    // The reference names an object and one of its components. Setting it this way must not fix
    // the offset yet: both objects are still at the origin, and an offset of zero would later put
    // the follower at (5, 5).
    Set(*p.follow, "_targetFollow", "Player:Transform");
    // Both have been placed by the time the start step runs.
    p.target->transform().SetPosition({2.f, 2.f, 0.f});
    p.follower->transform().SetPosition({2.f, 3.f, 0.f});
    // The start step takes the offset (2 - 2, 2 - 3) = (0, -1), so a target at (5, 5) puts the
    // follower at (5, 6).
    rt.StepFrames(1);
    p.target->transform().SetPosition({5.f, 5.f, 0.f});
    rt.StepFrames(1);
    EXPECT_EQ(p.follower->transform().position(), glm::vec3(5.f, 6.f, 0.f));
}

TEST_F(SmallHelpersTest, FollowTargetSwitchedOnSitsHigherAboveABiggerTarget) {
    struct Case {
        float scaleY, rise;
    };
    // The rise is 0.2 for each unit of vertical scale above 1: scale 1.5 gives 0.1, and scale 0.5
    // lowers the follower by 0.1.
    for (const Case& c : {Case{1.f, 0.f}, Case{2.f, 0.2f}, Case{1.5f, 0.1f}, Case{0.5f, -0.1f}}) {
        SCOPED_TRACE(c.scaleY);
        Pair p = MakePair({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f});
        p.follow->SetTarget(&p.target->transform());
        // The target is scaled while the follower is off, because the rise is worked out when the
        // follower is switched on.
        p.follower->SetActive(false);
        p.target->transform().SetLocalScale({c.scaleY, c.scaleY, 1.f});
        p.follower->SetActive(true);
        rt.StepFrames(1);
        EXPECT_NEAR(p.follower->transform().position().y, 1.f + c.rise, 1e-5f);
        // Each switch-on starts again from the offset taken with the target, not from the last one.
        p.follower->SetActive(false);
        p.follower->SetActive(true);
        rt.StepFrames(1);
        // Had the rise been added to the previous one, a scale of 2 would now give 1.4 instead of
        // 1.2.
        EXPECT_NEAR(p.follower->transform().position().y, 1.f + c.rise, 1e-5f);
        rt.world.Destroy(p.target.get());
        rt.world.Destroy(p.follower.get());
    }
}

TEST_F(SmallHelpersTest, FollowTargetStaysWhereItIsWithoutATargetOrOnceItIsGone) {
    Pair lone = MakePair({0.f, 0.f, 0.f}, {3.f, 4.f, 0.f});
    lone.follower->SetActive(false);
    // Switching on is where the offset is adjusted to the target's scale, so this covers that path
    // with no target set.
    lone.follower->SetActive(true);
    Pair p = MakePair({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
    p.follow->SetTarget(&p.target->transform());
    rt.StepFrames(1);
    p.target->transform().SetPosition({2.f, 0.f, 0.f});
    // The target moves and is destroyed before a frame runs, so the follower must not pick up the
    // last move and stays at x = 1.
    rt.world.Destroy(p.target.get());
    rt.StepFrames(3);
    EXPECT_EQ(lone.follower->transform().position(), glm::vec3(3.f, 4.f, 0.f));
    EXPECT_EQ(p.follower->transform().position(), glm::vec3(1.f, 0.f, 0.f));
    EXPECT_EQ(p.follow->Target(), nullptr);

    // Following can be stopped on purpose too.
    Pair q = MakePair({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
    q.follow->SetTarget(&q.target->transform());
    q.follow->SetTarget(nullptr);
    q.target->transform().SetPosition({9.f, 9.f, 0.f});
    rt.StepFrames(1);
    EXPECT_EQ(q.follower->transform().position(), glm::vec3(1.f, 0.f, 0.f));
}

// ---- DrawColliderGizmos ----

TEST_F(SmallHelpersTest, GizmoOutlinesItsBoxInTheOverlayOnlyWhileGizmosAreOn) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0.f, 0.f, -10.f});
    cam->AddComponent<engine::Camera>();  // 5 units half height on 750 pixels: 75 pixels a unit
    GameObject* box = GameObject::Create("Box");
    box->transform().SetPosition({1.f, 0.f, 0.f});
    Set(*box->AddComponent<game::DrawColliderGizmos>(), "_drawSize", {2.f, 1.f, 1.f});
    rt.StepFrames(1);

    // Builds the draw list on demand without stepping a frame, so a change of visibility or camera
    // can be checked at once.
    const auto meshes = [this] {
        rt.renderer.Build();
        std::vector<engine::DrawMesh> out;
        for (const engine::DrawCommand& c : rt.renderer.list().commands)
            if (c.kind == engine::DrawCommand::Kind::Mesh) out.push_back(c.mesh);
        return out;
    };
    // The fixture's reset leaves gizmos switched off, which is why the list is empty although the
    // box already exists.
    EXPECT_TRUE(meshes().empty());

    game::DrawColliderGizmos::SetGizmosVisible(true);
    const auto drawn = meshes();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].sprite, nullptr);
    ASSERT_EQ(drawn[0].vertices.size(), 16u);
    // The bounds start inside out, so the first vertex replaces both corners.
    glm::vec2 lo{1e9f}, hi{-1e9f};
    for (const engine::Vertex& v : drawn[0].vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_EQ(v.color, game::DrawColliderGizmos::OutlineColor);
    }
    // Box x 0..2, y -0.5..0.5 around the screen centre (667, 375), widened by half a line on each side.
    EXPECT_NEAR(lo.x, 667.f - 1.f, 0.01f);
    // Two units at 75 pixels each are 150 pixels, measured from world x = 0 at the screen centre;
    // the outline adds one pixel outside.
    EXPECT_NEAR(hi.x, 667.f + 150.f + 1.f, 0.01f);
    EXPECT_NEAR(lo.y, 375.f - 37.5f - 1.f, 0.01f);
    EXPECT_NEAR(hi.y, 375.f + 37.5f + 1.f, 0.01f);

    // Nothing without a camera to place it by.
    cam->SetActive(false);
    // Gizmos are still switched on here, so the empty list is due to the camera alone.
    EXPECT_TRUE(meshes().empty());
}

}  // namespace

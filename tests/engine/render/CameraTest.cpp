/*
 * Checks how an orthographic Camera converts between screen, viewport and world points, which
 * camera counts as main, how cameras are listed and what their view overlaps. The conversions
 * combine the camera's transform and orthographicSize with an aspect taken from the static Screen,
 * unless the camera fixes its own. Screen is therefore reset before and after each test. Cameras
 * are created in the current World, which is the fixture's unless a test opens another inside it.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

using engine::Camera;
using engine::Debug;
using engine::GameObject;
using engine::Screen;

namespace {

// An absolute tolerance for world units. Near 100 neighbouring floats are about 0.000008 apart,
// which leaves room for several rounded steps.
constexpr float kEps = 1e-4f;

// Compares each component separately, so a failure shows which axis is off, while the text tells
// which check it was.
void ExpectNear(glm::vec3 got, glm::vec3 want, const std::string& what, float eps = kEps) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        // Empties the log, so the test that counts refusals starts from zero.
        Debug::TakeLines();
        Screen::Reset();
    }
    void TearDown() override {
        Screen::Reset();
        Debug::SetEcho(true);
    }

    // The default position is 10 units back on z, which puts the z = 0 plane in front of the
    // camera, since it looks along +z.
    static Camera* MakeCamera(const std::string& name, glm::vec3 position = {0, 0, -10}, const char* tag = "Untagged") {
        GameObject* g = GameObject::Create(name);
        g->tag = tag;
        g->transform().SetPosition(position);
        return g->AddComponent<Camera>();
    }

    engine::World world;
};

TEST_F(CameraTest, ScreenDefaultsAndRefusesEmptySizes) {
    EXPECT_EQ(Screen::width(), 1334);
    EXPECT_EQ(Screen::height(), 750);
    EXPECT_EQ(Screen::dpi(), 0.f);
    EXPECT_TRUE(Screen::SetResolution(800, 600));
    // A size with a zero or negative side is refused as a whole: false comes back and both old
    // values stay, so the valid half is not taken over either.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 600}, {800, 0}, {-1, 5}}) {
        EXPECT_FALSE(Screen::SetResolution(w, h));
        EXPECT_EQ(Screen::width(), 800);
        EXPECT_EQ(Screen::height(), 600);
    }
    // One line per refused size. The total also shows that reading the defaults and the accepted
    // 800 by 600 logged nothing.
    EXPECT_EQ(Debug::TakeLines().size(), 3u);
    // A negative density is stored as 0, the same value that is reported before one is set.
    Screen::SetDpi(-3.f);
    EXPECT_EQ(Screen::dpi(), 0.f);
    Screen::SetDpi(326.f);
    EXPECT_EQ(Screen::dpi(), 326.f);
}

TEST_F(CameraTest, ParsesTheScreenOption) {
    EXPECT_EQ(Screen::ParseResolution("1334x750"), glm::ivec2(1334, 750));
    EXPECT_EQ(Screen::ParseResolution("640X480"), glm::ivec2(640, 480));
    // Both numbers must be present and positive, with nothing around or after them: spaces, a sign
    // or a third number make the whole text invalid.
    for (const char* bad : {"", "1334", "x750", "1334x", "0x750", "-5x5", "12x34x5", "1334 x 750", "axb"})
        EXPECT_FALSE(Screen::ParseResolution(bad)) << bad;
}

// One row of the table below. topRight is worked out independently of the camera, so the
// conversions are held against a known point and not just against each other.
struct ViewCase {
    const char* what;
    float size;
    glm::vec3 position;
    float eulerZ;
    glm::ivec2 screen;
    float fixedAspect;     // 0: follow the screen
    glm::vec2 topRight;    // the world point under the screen's top-right corner
};

TEST_F(CameraTest, ScreenViewportAndWorldAgreeOverATable) {
    const float root2 = std::sqrt(2.f);
    // Half the height is the size, half the width is the size times the aspect. For "moved, 4:3"
    // that is 3 and 3 * 800 / 600 = 4, so the corner is (10 + 4, -4 + 3) = (14, -1). For "turned
    // 90" the offset (4, 2) rotates to (-2, 4), and adding (1, 1) gives (-1, 5).
    const std::vector<ViewCase> cases = {
        {"default", 5.f, {0, 0, -10}, 0.f, {1334, 750}, 0.f, {5.f * 1334.f / 750.f, 5.f}},
        {"moved, 4:3", 3.f, {10, -4, -10}, 0.f, {800, 600}, 0.f, {14.f, -1.f}},
        {"fixed square aspect on a wide screen", 5.f, {0, 0, -10}, 0.f, {1334, 750}, 1.f, {5.f, 5.f}},
        {"portrait", 4.f, {0, 0, -10}, 0.f, {750, 1334}, 0.f, {4.f * 750.f / 1334.f, 4.f}},
        {"turned 90", 2.f, {1, 1, 0}, 90.f, {1000, 500}, 0.f, {-1.f, 5.f}},
        {"turned 45", 4.f, {0, 0, -5}, 45.f, {1000, 1000}, 0.f, {0.f, 4.f * root2}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Screen::SetResolution(c.screen.x, c.screen.y));
        Camera* cam = MakeCamera(c.what, c.position);
        cam->orthographicSize = c.size;
        cam->transform().SetLocalEulerZ(c.eulerZ);
        // A value of 0 leaves the aspect to the screen. With a fixed aspect the view still fills
        // the whole screen, so the corner pixel maps to the corner of the square view.
        cam->SetAspect(c.fixedAspect);
        const auto w = static_cast<float>(c.screen.x), h = static_cast<float>(c.screen.y);

        // With z = 0 the point lies in the camera's own plane, so the centre of the screen gives
        // back the camera's position, z included.
        ExpectNear(cam->ScreenToWorldPoint({w / 2, h / 2, 0}), {c.position.x, c.position.y, c.position.z}, "centre");
        ExpectNear(cam->ScreenToWorldPoint({w, h, 0}), {c.topRight, c.position.z}, "top-right corner");
        // The opposite corner lies mirrored through the camera.
        const glm::vec2 bottomLeft = 2.f * glm::vec2(c.position) - c.topRight;
        ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), {bottomLeft, c.position.z}, "bottom-left corner");
        ExpectNear(cam->ViewportToWorldPoint({1, 1, 0}), {c.topRight, c.position.z}, "viewport corner");
        // Between screen and viewport only x and y are scaled by the screen size; z passes through
        // unchanged.
        ExpectNear(cam->ScreenToViewportPoint({w, h / 2, 3}), {1.f, 0.5f, 3.f}, "screen to viewport");
        ExpectNear(cam->ViewportToScreenPoint({0.25f, 0.75f, 2}), {w / 4, h * 0.75f, 2.f}, "viewport to screen");

        // z is the distance in front of the camera both ways.
        EXPECT_NEAR(cam->ScreenToWorldPoint({3, 4, 10}).z, c.position.z + 10.f, kEps);
        // For a camera at z = -10, a point at z = 7 is 17 in front of it.
        EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 7}).z, 7.f - c.position.z, kEps);

        // Pixel values above 1024 have a float spacing of about 0.00012, already more than kEps,
        // hence the wider tolerance for this round trip.
        for (glm::vec3 s : {glm::vec3(0, 0, 0), glm::vec3(17, 301, 10), glm::vec3(w, 0, 1), glm::vec3(w * 0.3f, h, 5)})
            ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s, "screen round trip", 2e-3f);
        for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(3.5f, -2.25f, 4), glm::vec3(-40, 12, -1)})
            ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p, "world round trip");
        // Removes the camera at once rather than at the next step, so each row starts without the
        // previous ones.
        engine::World::Current().DestroyImmediate(&cam->gameObject());
    }
}

TEST_F(CameraTest, AspectFollowsTheScreenUnlessFixed) {
    Camera* cam = MakeCamera("Cam");
    EXPECT_FLOAT_EQ(cam->aspect(), 1334.f / 750.f);
    Screen::SetResolution(600, 600);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.f);
    cam->SetAspect(2.f);
    EXPECT_TRUE(cam->hasFixedAspect());
    Screen::SetResolution(300, 600);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    // A value that is not positive removes the fixed aspect, and the current screen, 300 / 600,
    // decides again.
    cam->SetAspect(-1.f);
    EXPECT_FALSE(cam->hasFixedAspect());
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
    // Every ordered comparison with NaN is false, so a check written as "value <= 0" would let it
    // through and spoil every conversion.
    cam->SetAspect(NAN);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
}

TEST_F(CameraTest, ZeroSizeViewGivesFiniteAnswers) {
    Camera* cam = MakeCamera("Cam", {0, 0, 0});
    // Both sides of the view are zero, so a plain division by its extent would give infinity or
    // NaN.
    cam->orthographicSize = 0.f;
    const glm::vec3 v = cam->WorldToViewportPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    // All screen points fall together on the camera's position. The wider tolerance allows a view
    // that is tiny instead of exactly zero.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), {0, 0, 0}, "collapsed view", 1e-3f);
}

TEST_F(CameraTest, CameraUnderAParentUsesItsWorldPlacement) {
    GameObject* rig = GameObject::Create("Rig");
    rig->transform().SetPosition({100, 50, 0});
    rig->transform().SetLocalEulerZ(90.f);
    rig->transform().SetLocalScale({3, 3, 1});  // scale does not change what a camera sees
    GameObject* g = GameObject::Create("Cam", &rig->transform());
    // The parent's scale does move the camera: (1, 0) becomes (3, 0), turns to (0, 3) and lands at
    // (100, 53).
    g->transform().SetLocalPosition({1, 0, -10});
    Camera* cam = g->AddComponent<Camera>();
    cam->orthographicSize = 1.f;
    cam->SetAspect(1.f);
    Screen::SetResolution(100, 100);
    // World position: the rig maps local (1, 0) to (100, 53); the view is turned by 90 degrees.
    ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 0}), {100, 53, -10}, "centre");
    // The half width stays 1, so the edge is at 53 + 1 = 54. Had the parent's scale widened the
    // view as well, it would be at 56.
    ExpectNear(cam->ViewportToWorldPoint({1, 0.5f, 0}), {100, 54, -10}, "right edge points up");
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    MakeCamera("Plain");
    EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are never main";
    Camera* first = MakeCamera("First", {0, 0, -10}, "MainCamera");
    Camera* second = MakeCamera("Second", {0, 0, -10}, "MainCamera");
    // A lower depth sorts first in allCameras, so this would put the second camera ahead if main
    // went by depth.
    second->depth = -5.f;
    EXPECT_EQ(Camera::main(), first) << "creation order, not depth";
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);
    // Switching off the whole object must hide the camera as well, not just switching off the
    // component as above.
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    first->gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), first);
    // Destroy is deferred, so the object still exists in memory here and main has to skip it by
    // itself. The step below lets the removal finish.
    engine::Destroy(&first->gameObject());
    EXPECT_EQ(Camera::main(), second) << "a camera being destroyed is gone at once";
    world.Step(1.f / 60);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject().tag = "Untagged";
    EXPECT_EQ(Camera::main(), nullptr) << "the tag is read on every call";
}

TEST_F(CameraTest, AllCamerasAreTheEnabledOnesByDepth) {
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    Camera* c = MakeCamera("C");
    Camera* d = MakeCamera("D");
    a->depth = 2.f;
    b->depth = -1.f;
    c->depth = 2.f;
    d->depth = 0.f;
    // a and c share depth 2 and keep their creation order, so cameras of equal depth do not swap
    // places.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, d, a, c}));
    d->SetEnabled(false);
    // NaN is neither less than nor greater than a number, which breaks the ordering std::sort
    // relies on. Treated as 0, a falls between b at -1 and c at 2.
    a->depth = NAN;  // sorts as 0, and the sort stays sound
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a, c}));
}

TEST_F(CameraTest, CamerasOfAnotherWorldAreNotListed) {
    MakeCamera("Outer", {0, 0, -10}, "MainCamera");
    ASSERT_NE(Camera::main(), nullptr);
    {
        // The newest World becomes the current one, and leaving the block makes the outer World
        // current again with its camera intact.
        engine::World inner;
        EXPECT_EQ(Camera::main(), nullptr);
        EXPECT_TRUE(Camera::allCameras().empty());
        Camera* own = MakeCamera("Inner", {0, 0, -10}, "MainCamera");
        EXPECT_EQ(Camera::main(), own);
    }
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject().name, "Outer");
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraTest, ViewOverlapIsExactForATurnedCamera) {
    // A square screen gives an aspect of 1, so before the turn the view reaches 4 units each way.
    Screen::SetResolution(1000, 1000);
    Camera* cam = MakeCamera("Cam", {0, 0, -10});
    cam->orthographicSize = 4.f;
    cam->transform().SetLocalEulerZ(45.f);
    const Camera::View v = cam->view();
    const auto point = [](float x, float y) { return engine::Bounds{{x, y, 0}, {0.1f, 0.1f, 0}}; };
    // The view is a diamond reaching 4 * sqrt(2) = 5.66 along the axes.
    EXPECT_TRUE(v.Overlaps(point(0, 0)));
    EXPECT_TRUE(v.Overlaps(point(5.5f, 0)));
    EXPECT_TRUE(v.Overlaps(point(2.7f, 2.7f)));
    // Inside the diamond |x| + |y| is at most 5.66. Here it is 9, while (2.7, 2.7) gives 5.4 and
    // is in.
    EXPECT_FALSE(v.Overlaps(point(4.5f, 4.5f))) << "inside the box around the view, outside the view";
    EXPECT_FALSE(v.Overlaps(point(5.8f, 0)));
    // viewBounds is the upright box around the diamond, so it is a coarser test than Overlaps and
    // contains the corner point refused above.
    const engine::Bounds around = cam->viewBounds();
    EXPECT_NEAR(around.size.x, 8.f * std::sqrt(2.f), kEps);
    EXPECT_TRUE(around.Contains({4.5f, 4.5f, 0}));
}

TEST_F(CameraTest, ViewDepthRunsFromTheNearToTheFarPlane) {
    Camera* cam = MakeCamera("Cam", {0, 0, -10});
    // Clip distances count from the camera, so the far plane lies at z = -10 + 20 = 10. A box
    // touching it exactly still overlaps.
    cam->farClipPlane = 20.f;
    const Camera::View v = cam->view();
    const auto at = [](float z) { return engine::Bounds{{0, 0, z}, {1, 1, 0}}; };
    EXPECT_TRUE(v.Overlaps(at(0.f)));
    // This is 0.3 in front of the camera, so the default near plane is no further away than that.
    EXPECT_TRUE(v.Overlaps(at(-9.7f)));
    EXPECT_FALSE(v.Overlaps(at(-10.f))) << "on the camera's own plane, nearer than the near plane";
    EXPECT_FALSE(v.Overlaps(at(-12.f))) << "behind the camera";
    EXPECT_TRUE(v.Overlaps(at(10.f)));
    EXPECT_FALSE(v.Overlaps(at(10.5f))) << "past the far plane";
}

TEST_F(CameraTest, ReflectedFieldsReadAndWrite) {
    Camera* cam = MakeCamera("Cam");
    ASSERT_TRUE(engine::SetMember(*cam, "orthographicSize", 7.5));
    ASSERT_TRUE(engine::SetMember(*cam, "depth", -2));
    ASSERT_TRUE(engine::SetMember(*cam, "backgroundColor", "#FF000080"));
    ASSERT_TRUE(engine::SetMember(*cam, "nearClipPlane", 0.5));
    ASSERT_TRUE(engine::SetMember(*cam, "farClipPlane", 50));
    // The aspect has no plain field behind it in this test's use: writing it by name fixes it, as
    // SetAspect does.
    ASSERT_TRUE(engine::SetMember(*cam, "aspect", 1.5));
    EXPECT_EQ(cam->orthographicSize, 7.5f);
    EXPECT_EQ(cam->depth, -2.f);
    EXPECT_EQ(cam->backgroundColor.r, 1.f);
    EXPECT_NEAR(cam->backgroundColor.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(cam->nearClipPlane, 0.5f);
    EXPECT_EQ(cam->farClipPlane, 50.f);
    EXPECT_EQ(cam->aspect(), 1.5f);
    // The outer array is the argument list and the inner one is the point, so a vector travels as
    // an array of numbers both ways.
    auto world = engine::Invoke(*cam, "ViewportToWorldPoint", engine::json::array({engine::json::array({1, 1, 0})}));
    ASSERT_TRUE(world) << world.message();
    // The camera sits at x = 0, so the right edge is half the height times the aspect, 7.5 * 1.5 =
    // 11.25.
    EXPECT_NEAR(world.value()[0].get<double>(), 7.5 * 1.5, 1e-4);
}

}  // namespace

/*
 * Checks the world-space box of a sprite renderer, the visibility test built on that box, and how
 * the component's fields are set by name and copied. The tests create objects in the fixture's
 * world through MakeRenderer, change the transform or flags, and then query the renderer directly,
 * without stepping the world. Expected boxes are worked out by hand from pixel size, pixels per
 * unit, pivot, flips and the chain of parent transforms. Screen size, the sprite cache, resource
 * roots and the debug log are static state shared by the whole process, so the fixture resets them
 * around each test.
 */
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Resources.h"
#include "tests/engine/render/SpriteFiles.h"
#include "tests/engine/store/TempFolder.h"

using engine::Bounds;
using engine::Camera;
using engine::Debug;
using engine::GameObject;
using engine::Screen;
using engine::Sprite;
using engine::SpriteRenderer;
using namespace finbite_test;

namespace {

constexpr float kEps = 1e-4f;

// Compares one component at a time within kEps, because rotations by sine and cosine do not give
// exact values. The text names the failing case.
void ExpectNear(glm::vec3 got, glm::vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

// SetUp drains log lines left by earlier tests. TearDown puts back the roots, since a test may
// have pointed them at a temporary folder that is gone once the test ends.
class SpriteRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::TakeLines();
        Screen::Reset();
        Sprite::ClearCache();
    }
    void TearDown() override {
        Sprite::ClearCache();
        engine::Resources::SetRoots({});
        Screen::Reset();
        Debug::SetEcho(true);
    }

    // A 2 x 1 unit sprite (200 x 100 pixels at 100 per unit) with the given pivot.
    static std::shared_ptr<const Sprite> Wide(glm::vec2 pivot = {0.5f, 0.5f}) {
        return std::make_shared<const Sprite>("Wide", "", 200, 100, std::nullopt, pivot);
    }

    // The position is local to the parent, so under a scaled or turned parent it is not where the
    // sprite ends up in the world.
    static SpriteRenderer* MakeRenderer(const std::string& name, glm::vec3 position,
                                        std::shared_ptr<const Sprite> sprite, engine::Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->transform().SetLocalPosition(position);
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = std::move(sprite);
        return r;
    }

    // As a fixture member it is destroyed after TearDown has run, so renderers still hold their
    // sprites while the cache is being cleared.
    engine::World world;
};

// One row of the bounds table: the sprite's pivot and the transform and flips going in, the
// expected box coming out. The pivot is a fraction of the sprite's size, with (0, 0) at the bottom
// left.
struct BoundsCase {
    const char* what;
    glm::vec2 pivot;
    glm::vec3 position;
    float eulerZ;
    glm::vec3 scale;
    bool flipX, flipY;
    glm::vec3 center;
    glm::vec2 size;
};

// The centre is the position plus the offset from pivot to middle, after flip, scale and rotation.
// For "both flips" the pivot (0.25, 1) gives (0.25 * 2, -0.5 * 1) = (0.5, -0.5), which the flips
// turn into (-0.5, 0.5). For "turned 90 about a corner pivot" the offset (1, 0.5) becomes (-0.5,
// 1), so the position (1, 2) gives the centre (0.5, 3).
TEST_F(SpriteRendererTest, BoundsFollowPivotScaleFlipAndRotation) {
    const float diag = 1.5f * std::sqrt(2.f);  // a 2 x 1 box turned 45 degrees spans 1.5 * sqrt(2) each way
    const glm::vec2 centre{0.5f, 0.5f}, corner{0.f, 0.f};
    const std::vector<BoundsCase> cases = {
        {"centred", centre, {1, 2, 3}, 0, {1, 1, 1}, false, false, {1, 2, 3}, {2, 1}},
        {"bottom-left pivot", corner, {1, 2, 3}, 0, {1, 1, 1}, false, false, {2, 2.5f, 3}, {2, 1}},
        {"flipX mirrors about the pivot", corner, {1, 2, 3}, 0, {1, 1, 1}, true, false, {0, 2.5f, 3}, {2, 1}},
        {"flipY mirrors about the pivot", corner, {1, 2, 3}, 0, {1, 1, 1}, false, true, {2, 1.5f, 3}, {2, 1}},
        {"both flips", {0.25f, 1.f}, {0, 0, 0}, 0, {1, 1, 1}, true, true, {-0.5f, 0.5f, 0}, {2, 1}},
        {"scaled", corner, {1, 2, 0}, 0, {2, 3, 1}, false, false, {3, 3.5f, 0}, {4, 3}},
        {"negative scale", corner, {1, 2, 0}, 0, {-1, 1, 1}, false, false, {0, 2.5f, 0}, {2, 1}},
        {"flip and negative scale cancel", corner, {1, 2, 0}, 0, {-1, 1, 1}, true, false, {2, 2.5f, 0}, {2, 1}},
        {"turned 90", centre, {5, 5, 0}, 90, {1, 1, 1}, false, false, {5, 5, 0}, {1, 2}},
        {"turned 90 about a corner pivot", corner, {1, 2, 0}, 90, {1, 1, 1}, false, false, {0.5f, 3, 0}, {1, 2}},
        {"turned 45", centre, {0, 0, 0}, 45, {1, 1, 1}, false, false, {0, 0, 0}, {diag, diag}},
        {"turned -90 and scaled", centre, {0, 0, 0}, -90, {3, 1, 1}, false, false, {0, 0, 0}, {1, 6}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer* r = MakeRenderer(c.what, c.position, Wide(c.pivot));
        r->transform().SetLocalEulerZ(c.eulerZ);
        r->transform().SetLocalScale(c.scale);
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        const Bounds b = r->bounds();
        ExpectNear(b.center, c.center, "centre");
        // A sprite is flat, so the box has no depth, but its centre keeps the z of the position.
        ExpectNear(b.size, {c.size, 0}, "size");
    }
}

TEST_F(SpriteRendererTest, BoundsTakeTheParentsIntoAccount) {
    GameObject* scaled = GameObject::Create("Scaled");
    scaled->transform().SetPosition({10, 0, 0});
    scaled->transform().SetLocalScale({2, 2, 1});
    // The child's local x of 1 is doubled by the parent and added to 10, giving 12, and the 2 x 1
    // sprite doubles to 4 x 2.
    const Bounds a = MakeRenderer("A", {1, 0, 0}, Wide(), &scaled->transform())->bounds();
    ExpectNear(a.center, {12, 0, 0}, "under a scaled parent");
    ExpectNear(a.size, {4, 2, 0}, "under a scaled parent");

    GameObject* turned = GameObject::Create("Turned");
    turned->transform().SetLocalEulerZ(90.f);
    // The parent's quarter turn carries the local position (1, 0) to (0, 1) and swaps the box's
    // sides.
    const Bounds b = MakeRenderer("B", {1, 0, 0}, Wide(), &turned->transform())->bounds();
    ExpectNear(b.center, {0, 1, 0}, "under a turned parent");
    ExpectNear(b.size, {1, 2, 0}, "under a turned parent");

    // A turned child of a non-uniformly scaled parent is sheared: the box still holds every corner.
    GameObject* squashed = GameObject::Create("Squashed");
    squashed->transform().SetLocalScale({1, 4, 1});
    SpriteRenderer* c = MakeRenderer("C", {0, 0, 0}, Wide(), &squashed->transform());
    c->transform().SetLocalEulerZ(90.f);
    // The child's own turn makes the sprite 1 wide and 2 high, and only then does the parent
    // stretch y by 4, giving 8. Applying the scale before the turn would give 4 x 2 instead.
    ExpectNear(c->bounds().size, {1, 8, 0}, "under a squashed parent");
}

TEST_F(SpriteRendererTest, PixelsPerUnitAndSheetRectangleSetTheSize) {
    // The size comes from the 50 x 25 rectangle and not from the 512 x 512 sheet: 50 / 50 = 1 and
    // 25 / 50 = 0.5.
    auto frame = std::make_shared<const Sprite>("Frame", "", 512, 512, Sprite::Rect{0, 0, 50, 25}, glm::vec2(0.5f),
                                                50.f);
    ExpectNear(MakeRenderer("R", {0, 0, 0}, frame)->bounds().size, {1, 0.5f, 0}, "50 x 25 px at 50 per unit");
}

TEST_F(SpriteRendererTest, NoSpriteMeansAnEmptyBoxAtThePositionAndNothingVisible) {
    GameObject* cam = GameObject::Create("Cam");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    // A null sprite is a valid state. The camera is placed so that the position lies within its
    // view, so the missing sprite alone makes the renderer invisible.
    SpriteRenderer* r = MakeRenderer("Empty", {1, 2, 3}, nullptr);
    EXPECT_EQ(r->bounds(), (Bounds{{1, 2, 3}, {0, 0, 0}}));
    EXPECT_FALSE(r->isVisible());
    EXPECT_FALSE(r->IsVisibleFrom(*cam->GetComponent<Camera>()));
}

// A position for a 1 x 1 sprite and whether the one camera should see it there.
struct SeenCase {
    const char* what;
    glm::vec3 position;
    bool visible;
};

TEST_F(SpriteRendererTest, VisibleWhenTheBoundsOverlapACameraView) {
    // Size 5 on 1334 x 750: the view spans x in [-8.893, 8.893], y in [-5, 5].
    GameObject* g = GameObject::Create("Cam");
    g->transform().SetPosition({0, 0, -10});
    Camera* cam = g->AddComponent<Camera>();
    auto unit = std::make_shared<const Sprite>("Unit", "", 100, 100);
    // The sprite reaches 0.5 from its position. At x = 9.3 its left edge is 8.8, inside 8.893,
    // while at 9.45 it is 8.95 and outside. At y = 5.4 the lower edge is 4.9 and still in view.
    // Depth counts from the camera at z = -10: z = -9.6 is 0.4 in front and seen, while a depth of
    // zero or less is not.
    const std::vector<SeenCase> cases = {
        {"inside", {0, 0, 0}, true},
        {"straddling the right edge", {9.3f, 0, 0}, true},
        {"just past the right edge", {9.45f, 0, 0}, false},
        {"straddling the top edge", {0, 5.4f, 0}, true},
        {"below the view", {0, -5.6f, 0}, false},
        {"straddling a corner", {9.3f, -5.4f, 0}, true},
        {"far away", {100, 100, 0}, false},
        {"level with the camera", {0, 0, -10}, false},
        {"just past the near plane", {0, 0, -9.6f}, true},
        {"behind the camera", {0, 0, -20}, false},
    };
    for (const SeenCase& c : cases) {
        SpriteRenderer* r = MakeRenderer(c.what, c.position, unit);
        // Both queries must agree here because the world holds a single camera. Sprites left by
        // earlier rows do no harm, as a query concerns only its own renderer.
        EXPECT_EQ(r->isVisible(), c.visible) << c.what;
        EXPECT_EQ(r->IsVisibleFrom(*cam), c.visible) << c.what;
    }
}

// Walks one renderer through a chain of states, each step building on the one before, so the order
// of the blocks matters. isVisible asks about any enabled camera, IsVisibleFrom about the one
// given.
TEST_F(SpriteRendererTest, OnlyEnabledCamerasAndRenderersCount) {
    auto unit = std::make_shared<const Sprite>("Unit", "", 100, 100);
    SpriteRenderer* r = MakeRenderer("Fish", {0, 0, 0}, unit);
    EXPECT_FALSE(r->isVisible()) << "no camera at all";

    GameObject* left = GameObject::Create("Left");
    // Far enough away that the two views do not overlap, so a position is seen by one camera at
    // most.
    left->transform().SetPosition({-100, 0, -10});
    Camera* leftCam = left->AddComponent<Camera>();
    GameObject* here = GameObject::Create("Here");
    here->transform().SetPosition({0, 0, -10});
    Camera* hereCam = here->AddComponent<Camera>();

    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(r->IsVisibleFrom(*hereCam));
    EXPECT_FALSE(r->IsVisibleFrom(*leftCam));

    hereCam->SetEnabled(false);
    EXPECT_FALSE(r->isVisible()) << "the only camera that sees it is disabled";
    // Asking a disabled camera directly also gives false, even though the sprite is still within
    // its view.
    EXPECT_FALSE(r->IsVisibleFrom(*hereCam));
    // Moves the sprite into the left camera's view, which is from here on the only enabled one.
    r->transform().SetPosition({-100, 0, 0});
    EXPECT_TRUE(r->isVisible()) << "any enabled camera will do";

    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
    r->SetEnabled(true);
    // Switching off the object hides the renderer even though the component itself stays enabled.
    r->gameObject().SetActive(false);
    EXPECT_FALSE(r->isVisible());
    r->gameObject().SetActive(true);
    // The world is not stepped after this, so a camera must stop counting as soon as its
    // destruction is requested.
    engine::Destroy(left);
    EXPECT_FALSE(r->isVisible()) << "a camera being destroyed sees nothing";
}

TEST_F(SpriteRendererTest, TurnedSpriteIsSeenByItsBox) {
    GameObject* g = GameObject::Create("Cam");
    g->transform().SetPosition({0, 0, -10});
    g->AddComponent<Camera>();
    // A 4 x 0.2 unit bar whose centre is 1.5 units right of the view: seen once it is turned flat.
    auto bar = std::make_shared<const Sprite>("Bar", "", 400, 20);
    SpriteRenderer* r = MakeRenderer("Bar", {8.893f + 1.5f, 0, 0}, bar);
    // Upright, the bar is 0.2 wide and its left edge lies 1.4 units beyond the view. Flat, it
    // reaches 2 units to the left, which is 0.5 inside. A test on the centre alone would miss it.
    r->transform().SetLocalEulerZ(90.f);
    EXPECT_FALSE(r->isVisible());
    r->transform().SetLocalEulerZ(0.f);
    EXPECT_TRUE(r->isVisible());
}

// Fields are set and read by name as JSON values. A sprite goes in as its load path and comes back
// as the same path, so this test needs a real file under a resource root.
TEST_F(SpriteRendererTest, ReflectedFieldsIncludeTheSpriteByPath) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "Resources/Sprites");
    WriteFile(dir / "Resources/Sprites/Fish.png", MakePng(64, 32));
    // The root is the folder that contains Resources, and the path given to the field starts below
    // Resources and leaves out the extension.
    engine::Resources::SetRoots({dir.Path()});

    SpriteRenderer* r = MakeRenderer("Fish", {0, 0, 0}, nullptr);
    ASSERT_TRUE(engine::SetMember(*r, "sprite", "Sprites/Fish"));
    ASSERT_TRUE(r->sprite);
    EXPECT_EQ(r->sprite->width(), 64.f);
    EXPECT_EQ(engine::GetMember(*r, "sprite").value(), "Sprites/Fish");

    // Keeping the pointer lets the later comparison show that the very same sprite stayed in
    // place, not an equal one loaded again.
    const auto before = r->sprite;
    auto bad = engine::SetMember(*r, "sprite", "Sprites/Nope");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.message().find("Sprites/Nope"), std::string::npos) << bad.message();
    EXPECT_EQ(r->sprite, before) << "a failed load leaves the field as it was";
    EXPECT_FALSE(engine::SetMember(*r, "sprite", 5));
    // Null is the accepted way to clear the field, unlike the number 5 above, and it reads back as
    // null and not as an empty path.
    ASSERT_TRUE(engine::SetMember(*r, "sprite", nullptr));
    EXPECT_FALSE(r->sprite);
    EXPECT_TRUE(engine::GetMember(*r, "sprite").value().is_null());

    ASSERT_TRUE(engine::SetMember(*r, "color", engine::json::array({1, 0.5, 0, 1})));
    ASSERT_TRUE(engine::SetMember(*r, "flipX", true));
    ASSERT_TRUE(engine::SetMember(*r, "flipY", true));
    ASSERT_TRUE(engine::SetMember(*r, "sortingOrder", 12));
    ASSERT_TRUE(engine::SetMember(*r, "sortingLayerName", "Fish"));
    EXPECT_EQ(r->color, (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_TRUE(r->flipX && r->flipY);
    EXPECT_EQ(r->sortingOrder, 12);
    EXPECT_EQ(r->sortingLayerName, "Fish");
    // The sprite was cleared above, so the box has shrunk to the object's position at the origin.
    EXPECT_EQ(engine::GetMember(*r, "bounds").value(), engine::json::parse(R"({"center": [0, 0, 0], "size": [0, 0, 0]})"));
    EXPECT_EQ(engine::GetMember(*r, "isVisible").value(), false);
    // Looks only for lines about these types, so a complaint about some other type does not fail
    // this test.
    for (const std::string& line : engine::TypeRegistry::CheckRegistrations()) {
        EXPECT_EQ(line.find("Bounds"), std::string::npos) << line;
        EXPECT_EQ(line.find("Sprite"), std::string::npos) << line;
    }
}

TEST_F(SpriteRendererTest, CopiesShareTheSprite) {
    SpriteRenderer* r = MakeRenderer("Fish", {0, 0, 0}, Wide());
    r->sortingOrder = 3;
    r->flipX = true;
    GameObject* copy = engine::Instantiate(r->gameObject());
    ASSERT_NE(copy, nullptr);
    auto* c = copy->GetComponent<SpriteRenderer>();
    ASSERT_NE(c, nullptr);
    // Compares pointers: the copy refers to the same sprite object, while plain fields such as the
    // order and the flip are copied by value.
    EXPECT_EQ(c->sprite, r->sprite);
    EXPECT_EQ(c->sortingOrder, 3);
    EXPECT_TRUE(c->flipX);
}

}  // namespace

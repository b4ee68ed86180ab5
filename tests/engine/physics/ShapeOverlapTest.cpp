// Which shapes touch: pairs of every kind, rotations, offsets, scales and flips.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "PhysicsFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"

using namespace engine;
using physicstest::PhysicsFixture;

namespace {

// Builds one side of a pair on a fresh object (placed, turned and scaled by the case).
using Build = std::function<Collider2D&(GameObject&)>;

Build Circle(float r, glm::vec2 offset = {0, 0}) {
    return [=](GameObject& g) -> Collider2D& {
        auto* c = g.AddComponent<CircleCollider2D>();
        c->radius = r;
        c->offset = offset;
        return *c;
    };
}
Build Box(glm::vec2 size, glm::vec2 offset = {0, 0}) {
    return [=](GameObject& g) -> Collider2D& {
        auto* c = g.AddComponent<BoxCollider2D>();
        c->size = size;
        c->offset = offset;
        return *c;
    };
}
Build Polygon(std::vector<glm::vec2> points, glm::vec2 offset = {0, 0}) {
    return [=](GameObject& g) -> Collider2D& {
        auto* c = g.AddComponent<PolygonCollider2D>();
        c->points = points;
        c->offset = offset;
        return *c;
    };
}
Build Edge(std::vector<glm::vec2> points) {
    return [=](GameObject& g) -> Collider2D& {
        auto* c = g.AddComponent<EdgeCollider2D>();
        c->points = points;
        return *c;
    };
}

struct Placement {
    glm::vec2 position{0, 0};
    float degrees = 0.f;
    glm::vec2 scale{1, 1};
};

struct PairCase {
    const char* name;
    Build a;
    Placement pa;
    Build b;
    Placement pb;
    bool touching;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

const std::vector<glm::vec2> kTriangle{{0, 0}, {2, 0}, {0, 1}};  // right angle at the origin

const PairCase kPairs[] = {
    {"CircleCircleTouching", Circle(0.5f), {}, Circle(0.5f), {{0.9f, 0}}, true},
    {"CircleCircleApart", Circle(0.5f), {}, Circle(0.5f), {{1.1f, 0}}, false},
    {"CircleBoxSide", Box({2, 1}), {}, Circle(0.5f), {{1.4f, 0}}, true},
    {"CircleBoxApart", Box({2, 1}), {}, Circle(0.5f), {{1.6f, 0}}, false},
    {"CircleNearBoxCorner", Box({2, 1}), {}, Circle(0.5f), {{1.3f, 0.8f}}, true},
    // Inside the box's bounds grown by the radius, yet clear of the rounded corner.
    {"CirclePastBoxCorner", Box({2, 1}), {}, Circle(0.5f), {{1.4f, 0.9f}}, false},
    // Box2D would give polygons a 0.01 skin each; triggers meet where they are drawn.
    {"BoxesAHairApart", Box({1, 1}), {}, Box({1, 1}), {{1.015f, 0}}, false},
    {"BoxesJustOverlapping", Box({1, 1}), {}, Box({1, 1}), {{0.995f, 0}}, true},
    {"CircleInsideBox", Box({10, 10}), {}, Circle(0.5f), {{1, 1}}, true},
    {"BoxPolygonTouching", Polygon(kTriangle), {}, Box({0.4f, 0.4f}), {{0.9f, 0.6f}}, true},
    // Over the triangle's long side: inside its bounds but outside the triangle.
    {"BoxPolygonOverHypotenuse", Polygon(kTriangle), {}, Box({0.4f, 0.4f}), {{1.5f, 0.8f}}, false},
    {"PolygonEdgeCrossing", Polygon(kTriangle), {}, Edge({{-1, 0.5f}, {3, 0.5f}}), {}, true},
    {"PolygonEdgeInside", Polygon(kTriangle), {}, Edge({{0.2f, 0.2f}, {0.5f, 0.3f}}), {}, true},
    {"PolygonEdgePassingBy", Polygon(kTriangle), {}, Edge({{1, 1}, {3, 0.2f}}), {}, false},
    {"CircleEdgeAcross", Edge({{-1, 0}, {1, 0}}), {}, Circle(0.5f), {{0, 0.4f}}, true},
    {"CircleEdgeAbove", Edge({{-1, 0}, {1, 0}}), {}, Circle(0.5f), {{0, 0.6f}}, false},
    {"CircleEdgeBeyondEnd", Edge({{-1, 0}, {1, 0}}), {}, Circle(0.5f), {{1.6f, 0}}, false},
    {"CircleEdgeSecondSegment", Edge({{-1, 0}, {1, 0}, {1, 3}}), {}, Circle(0.5f), {{1.4f, 2}}, true},
    {"EdgeEdgeCrossingNeverTouch", Edge({{-1, 0}, {1, 0}}), {}, Edge({{0, -1}, {0, 1}}), {}, false},
    // A long thin box turned 45 degrees: its bounds cover both probes, its body only one.
    {"RotatedBoxAlong", Box({3, 0.2f}), {{0, 0}, 45}, Circle(0.1f), {{0.6f, 0.6f}}, true},
    {"RotatedBoxAcross", Box({3, 0.2f}), {{0, 0}, 45}, Circle(0.1f), {{0.6f, -0.6f}}, false},
    // Turned 90 degrees the triangle is (0,0) (0,2) (-1,0): each probe sits where the unturned one is not.
    {"RotatedPolygon", Polygon(kTriangle), {{0, 0}, 90}, Circle(0.2f), {{-0.2f, 1}}, true},
    {"RotatedPolygonLeftItsOldPlace", Polygon(kTriangle), {{0, 0}, 90}, Circle(0.2f), {{1, 0.3f}}, false},
    {"OffsetCircleMovesTheShape", Circle(0.5f, {2, 0}), {}, Circle(0.5f), {{2.5f, 0}}, true},
    {"OffsetCircleLeavesOrigin", Circle(0.5f, {2, 0}), {}, Circle(0.5f), {{0, 0}}, false},
    {"OffsetTurnsWithObject", Circle(0.5f, {2, 0}), {{0, 0}, 90}, Circle(0.5f), {{0, 2.5f}}, true},
    {"OffsetBoxScaled", Box({1, 1}, {1, 0}), {{0, 0}, 0, {3, 1}}, Circle(0.2f), {{4.6f, 0}}, true},
    // Flips: a negative x scale mirrors the offset and the points.
    {"FlippedOffsetCircle", Circle(0.5f, {2, 0}), {{0, 0}, 0, {-1, 1}}, Circle(0.5f), {{-2.5f, 0}}, true},
    {"FlippedOffsetCircleNotAtOriginalSide", Circle(0.5f, {2, 0}), {{0, 0}, 0, {-1, 1}}, Circle(0.5f), {{2.5f, 0}}, false},
    {"FlippedPolygon", Polygon(kTriangle), {{0, 0}, 0, {-1, 1}}, Circle(0.1f), {{-1.2f, 0.2f}}, true},
    {"FlippedPolygonNotAtOriginalSide", Polygon(kTriangle), {{0, 0}, 0, {-1, 1}}, Circle(0.1f), {{1.2f, 0.2f}}, false},
    {"FlippedBoxOffset", Box({1, 1}, {3, 0}), {{0, 0}, 0, {-1, 1}}, Circle(0.2f), {{-3, 0}}, true},
    {"FlippedEdge", Edge({{1, -1}, {1, 1}}), {{0, 0}, 0, {-1, 1}}, Circle(0.2f), {{-1.1f, 0}}, true},
    // Scaled circles use the larger absolute axis scale, in every direction.
    {"CircleScaledAlongY", Circle(0.5f), {{0, 0}, 0, {1, 3}}, Circle(0.5f), {{0, 1.9f}}, true},
    {"CircleScaledAlongYReachesX", Circle(0.5f), {{0, 0}, 0, {1, 3}}, Circle(0.5f), {{1.9f, 0}}, true},
    {"CircleScaledAlongYStopsAtRadius", Circle(0.5f), {{0, 0}, 0, {1, 3}}, Circle(0.5f), {{2.1f, 0}}, false},
    {"CircleNegativeScale", Circle(0.5f), {{0, 0}, 0, {-2, 1}}, Circle(0.5f), {{1.4f, 0}}, true},
    {"CircleShrunk", Circle(0.5f), {{0, 0}, 0, {0.5f, 0.5f}}, Circle(0.5f), {{0.8f, 0}}, false},
};

class ShapePairs : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

GameObject& Place(GameObject& g, const Placement& p) {
    g.transform().SetLocalEulerZ(p.degrees);
    g.transform().SetLocalScale({p.scale.x, p.scale.y, 1.f});
    return g;
}

TEST_P(ShapePairs, TouchExactlyWhenTheirShapesMeet) {
    const PairCase& c = GetParam();
    Collider2D& a = c.a(Place(Object("A", c.pa.position), c.pa));
    Collider2D& b = c.b(Place(Object("B", c.pb.position), c.pb));
    Frame();
    EXPECT_EQ(a.IsTouching(b), c.touching);
    EXPECT_EQ(b.IsTouching(a), c.touching);
    EXPECT_EQ(a.touchingCount(), c.touching ? 1 : 0);
    EXPECT_EQ(physics.touchingPairCount(), c.touching ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Physics, ShapePairs, ::testing::ValuesIn(kPairs),
                         [](const auto& p) { return std::string(p.param.name); });

// A flipped polygon is still a valid polygon: point queries (which rely on its winding) find it.
TEST_F(PhysicsFixture, OddFlipsKeepPolygonsValidForPointQueries) {
    for (const glm::vec2 scale : {glm::vec2{-1, 1}, glm::vec2{1, -1}, glm::vec2{-1, -1}}) {
        GameObject& g = Object("Flipped", {0, 0});
        g.transform().SetLocalScale({scale.x, scale.y, 1});
        auto& poly = Add<PolygonCollider2D>(g);
        poly.points = kTriangle;
        physics.SyncTransforms();
        const glm::vec2 inside = glm::vec2{0.5f, 0.25f} * scale;
        EXPECT_THAT(physics.OverlapPoint(inside), ::testing::ElementsAre(&poly)) << scale.x << "," << scale.y;
        EXPECT_TRUE(physics.OverlapPoint(-inside).empty()) << scale.x << "," << scale.y;
        world.DestroyImmediate(&g);
    }
}

// A flip inherited from a parent mirrors a child's offset around the parent.
TEST_F(PhysicsFixture, ParentFlipMirrorsChildShapes) {
    GameObject& parent = Object("Parent", {10, 0});
    GameObject& child = Object("Child", {0, 0}, &parent.transform());
    child.transform().SetLocalPosition({1, 0, 0});
    auto& box = Add<BoxCollider2D>(child);
    box.offset = {1, 0};
    box.size = {0.5f, 0.5f};
    auto& probe = Add<CircleCollider2D>(Object("Probe", {8, 0}));
    probe.radius = 0.1f;
    Frame();
    EXPECT_FALSE(box.IsTouching(probe));
    parent.transform().SetLocalScale({-1, 1, 1});
    Frame();
    EXPECT_TRUE(box.IsTouching(probe));
}

// Shapes follow their objects each step, including a moved parent.
TEST_F(PhysicsFixture, ShapesFollowTheTransformEveryStep) {
    GameObject& parent = Object("Parent", {0, 0});
    GameObject& mover = Object("Mover", {0, 0}, &parent.transform());
    auto& c = Add<CircleCollider2D>(mover);
    auto& wall = Add<BoxCollider2D>(Object("Wall", {5, 0}));
    Frame();
    EXPECT_FALSE(c.IsTouching(wall));
    parent.transform().SetPosition({4.2f, 0, 0});
    Frame();
    EXPECT_TRUE(c.IsTouching(wall));
    // Turning the parent swings the child round it: local x = 2 lands at world x = 2.2.
    parent.transform().SetLocalEulerZ(180);
    mover.transform().SetLocalPosition({2, 0, 0});
    Frame();
    EXPECT_FALSE(c.IsTouching(wall));
    c.radius = 2.5f;  // sizes are read every step too
    Frame();
    EXPECT_TRUE(c.IsTouching(wall));
}

TEST_F(PhysicsFixture, ZeroScaleTakesPartInNoContactWithoutAnError) {
    GameObject& g = Object("Popping", {0, 0});
    g.transform().SetLocalScale({0, 0, 1});
    auto& box = Add<BoxCollider2D>(g);
    auto& circle = Add<CircleCollider2D>(Object("Circle", {0, 0}));
    Frame();
    EXPECT_FALSE(box.IsTouching(circle));
    EXPECT_THAT(Errors(), ::testing::IsEmpty());
    g.transform().SetLocalScale({1, 1, 1});
    Frame();
    EXPECT_TRUE(box.IsTouching(circle));
}

}  // namespace

/*
 * Checks how local positions, rotations and scales combine along a chain of parents, and how the
 * hierarchy itself is edited. The tests build small trees with GameObject::Create, change a
 * transform and read the world values of the ones below it. A World is alive before the first
 * object is created. World values are compared with a small tolerance, while parents, children and
 * stamps are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Rotations go through float sines and cosines, so an exact comparison would fail on rounding
// alone.
void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
    Transform& p = GameObject::Create("P")->transform();
    p.SetLocalPosition({10, 0, 1});
    p.SetLocalEulerZ(90);
    p.SetLocalScale({2, 2, 1});
    Transform& c = GameObject::Create("C", &p)->transform();
    c.SetLocalPosition({1, 0, 0});
    c.SetLocalEulerZ(10);
    // The local point (1, 0) is scaled by 2 to (2, 0), turned 90 degrees to (0, 2), then moved by
    // (10, 0) to (10, 2). The z of 1 comes from the parent.
    ExpectNear(c.position(), {10, 2, 1});
    EXPECT_NEAR(c.eulerZ(), 100.f, 1e-4f);
    ExpectNear(c.lossyScale(), {2, 2, 1});
    ExpectNear(c.InverseTransformPoint(c.position()), {0, 0, 0});

    c.SetPosition({10, 4, 1});
    // The same steps undone: (10, 4) less (10, 0) is (0, 4), turned back 90 degrees is (4, 0), and
    // halved is (2, 0).
    ExpectNear(c.localPosition(), {2, 0, 0});
}

TEST_F(TransformTest, FlipsShowInLossyScaleAndMirrorChildren) {
    Transform& p = GameObject::Create("P")->transform();
    p.SetLocalScale({-1, 1, 1});
    Transform& c = GameObject::Create("C", &p)->transform();
    c.SetLocalPosition({3, 1, 0});
    c.SetLocalScale({0.5f, 0.5f, 1});
    ExpectNear(c.position(), {-3, 1, 0});
    ExpectNear(c.lossyScale(), {-0.5f, 0.5f, 1});
}

TEST_F(TransformTest, SetParentKeepsWorldValuesOrLocalValues) {
    Transform& p = GameObject::Create("P")->transform();
    p.SetLocalPosition({5, 5, 0});
    p.SetLocalScale({2, 2, 2});
    p.SetLocalEulerZ(30);
    Transform& a = GameObject::Create("A")->transform();
    a.SetLocalPosition({1, 2, 3});
    a.SetLocalEulerZ(45);
    // Passing true keeps the world values, so the local ones must absorb the parent's: the
    // rotation becomes 45 - 30 = 15 degrees and the scale 1 / 2 = 0.5.
    ASSERT_TRUE(a.SetParent(&p, true));
    ExpectNear(a.position(), {1, 2, 3});
    EXPECT_NEAR(a.eulerZ(), 45.f, 1e-4f);
    ExpectNear(a.lossyScale(), {1, 1, 1});

    Transform& b = GameObject::Create("B")->transform();
    b.SetLocalPosition({1, 0, 0});
    // Passing false keeps the local values, so the object moves in the world with its new parent.
    // It is added after A, which makes it child 1.
    b.SetParent(&p, false);
    ExpectNear(b.localPosition(), {1, 0, 0});
    EXPECT_EQ(p.childCount(), 2u);
    EXPECT_EQ(p.GetChild(1), &b);
}

// The world map is remembered between reads: every way a transform or one above it can change must
// reach the objects below it, however deep, and only then does their stamp change.
TEST_F(TransformTest, RememberedWorldMapsFollowEveryChangeAbove) {
    const struct {
        const char* change;
        std::function<void(Transform& root, Transform& other)> apply;
    } cases[] = {
        {"local position", [](Transform& r, Transform&) { r.SetLocalPosition({3, -2, 0}); }},
        {"local rotation", [](Transform& r, Transform&) { r.SetLocalEulerZ(90); }},
        {"local scale", [](Transform& r, Transform&) { r.SetLocalScale({-2, 1, 1}); }},
        {"world position", [](Transform& r, Transform&) { r.SetPosition({-7, 1, 0}); }},
        {"world rotation", [](Transform& r, Transform&) { r.SetEulerZ(-45); }},
        {"new parent", [](Transform& r, Transform& o) { r.SetParent(&o, false); }},
        {"new parent, world kept", [](Transform& r, Transform& o) { r.SetParent(&o, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // A new world for each case, so that one change cannot affect the next.
        World w;
        Transform& other = GameObject::Create("Other")->transform();
        other.SetLocalPosition({100, 50, 0});
        other.SetLocalEulerZ(30);
        Transform& root = GameObject::Create("Root")->transform();
        Transform& middle = GameObject::Create("Middle", &root)->transform();
        middle.SetLocalPosition({1, 0, 0});
        Transform& leaf = GameObject::Create("Leaf", &middle)->transform();
        leaf.SetLocalPosition({0, 1, 0});
        leaf.SetLocalEulerZ(10);
        // This read also makes the leaf work out its map before the change. Without it there would
        // be no remembered map that could go stale.
        ExpectNear(leaf.position(), {1, 1, 0});
        const std::uint64_t before = leaf.worldStamp();
        EXPECT_EQ(leaf.worldStamp(), before) << "a read alone changes nothing";

        c.apply(root, other);
        // The leaf's map worked out afresh from the local values up the chain.
        Affine2D expected;
        for (const Transform* t = &leaf; t; t = t->parent()) {
            const float r = t->localEulerZ() * 3.14159265f / 180.f;
            const glm::vec3 s = t->localScale(), p = t->localPosition();
            // The first two pairs are the turned and scaled x and y axes, followed by the x and y
            // offset, then the z scale and z offset. Each parent is multiplied on the left, giving
            // root * middle * leaf.
            expected = Affine2D{std::cos(r) * s.x, std::sin(r) * s.x, -std::sin(r) * s.y, std::cos(r) * s.y,
                                p.x, p.y, s.z, p.z} * expected;
        }
        ExpectNear(leaf.position(), expected.Apply({0, 0, 0}));
        // A second point shows errors in rotation or scale that the origin alone would not.
        ExpectNear(leaf.TransformPoint({1, 0, 0}), expected.Apply({1, 0, 0}));
        // The stamp must differ even when the new parent keeps the world values: it marks that a
        // change happened, not that the numbers differ.
        EXPECT_NE(leaf.worldStamp(), before);
    }
}

TEST_F(TransformTest, RefusesCyclesAndKeepsChildOrder) {
    Transform& p = GameObject::Create("P")->transform();
    Transform& c = GameObject::Create("C", &p)->transform();
    Transform& d = GameObject::Create("D", &p)->transform();
    // C is already below P, so this would close a loop. The call answers false and leaves P
    // without a parent.
    EXPECT_FALSE(p.SetParent(&c));
    EXPECT_EQ(p.parent(), nullptr);
    // Moves D in front of C, so the order C, D becomes D, C.
    d.SetSiblingIndex(0);
    EXPECT_EQ(p.GetChild(0), &d);
    EXPECT_EQ(p.Find("C"), &c);
    EXPECT_EQ(c.Find("../D"), &d);
    EXPECT_EQ(p.Find("Nope"), nullptr);
    EXPECT_EQ(c.gameObject().path(), "P/C");
}

}  // namespace

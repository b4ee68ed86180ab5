// Unusable collider settings: what ValidatePoints says, and what a collider with bad settings does at
// run time (one error, no contacts, back in play once fixed). Also the names scene files use.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"

using namespace engine;
using physicstest::PhysicsFixture;
using physicstest::TriggerProbe;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct PointsCase {
    const char* name;
    std::vector<glm::vec2> points;
    const char* message;  // a part of the expected message; empty when the points are fine
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const PointsCase& c, std::ostream* os) { *os << c.name; }

// Places n points on the unit circle, counterclockwise, going round it the given number of times.
// Regular(5, 2) steps by 144 degrees, through 0, 144, 288, 72 and 216, which draws a five-pointed
// star.
std::vector<glm::vec2> Regular(int n, float turns = 1.f) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * turns * static_cast<float>(i) / static_cast<float>(n);
        out.push_back({std::cos(a), std::sin(a)});
    }
    return out;
}

// Either winding is fine, and so is a point in the middle of a side, where the outline does not
// turn. The pentagram turns the same way at each corner, so checking turn directions alone would
// let it pass; it goes round twice. In the concave case the edges at points[2] are (-1, 0.5) and
// (1, 1.5), whose cross product is -2, while the turn before it gives +1.
const PointsCase kPoints[] = {
    {"Triangle", {{0, 0}, {1, 0}, {0, 1}}, ""},
    {"ClockwiseSquare", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, ""},
    {"EightPoints", Regular(8), ""},
    {"MidpointOnASide", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, ""},
    {"NinePoints", Regular(9), "needs 3 to 8 points, got 9"},
    {"TwoPoints", {{0, 0}, {1, 0}}, "needs 3 to 8 points, got 2"},
    {"NoPoints", {}, "needs 3 to 8 points, got 0"},
    {"Concave", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, "not convex: it turns the other way at points[2]"},
    {"Bowtie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "not convex"},
    {"Pentagram", Regular(5, 2.f), "crosses itself"},
    {"Collinear", {{0, 0}, {1, 1}, {2, 2}}, "enclose no area"},
    {"RepeatedPoint", {{0, 0}, {1, 0}, {1, 1}, {1, 0}}, "points[1] and points[3] coincide"},
    {"DoublesBack", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, "doubles back at points[1]"},
    {"NotFinite", {{0, 0}, {1, 0}, {0, NAN}}, "points[2] is not a finite number"},
};

class PolygonPoints : public ::testing::TestWithParam<PointsCase> {};

TEST_P(PolygonPoints, AreCheckedWithAClearMessage) {
    const std::string message = PolygonCollider2D::ValidatePoints(GetParam().points);
    // A valid outline must give exactly no message; for a faulty one only the telling part is
    // matched, so the rest of the wording may change.
    if (std::string(GetParam().message).empty())
        EXPECT_EQ(message, "");
    else
        EXPECT_THAT(message, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Physics, PolygonPoints, ::testing::ValuesIn(kPoints),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EdgePoints, NeedTwoDistinctFinitePoints) {
    EXPECT_EQ(EdgeCollider2D::ValidatePoints({{0, 0}, {1, 0}}), "");
    // A repeated point is allowed as long as some segment with length remains; two equal points
    // alone pass the count but leave none.
    EXPECT_EQ(EdgeCollider2D::ValidatePoints({{0, 0}, {0, 0}, {1, 0}}), "");
    EXPECT_THAT(EdgeCollider2D::ValidatePoints({{0, 0}}), HasSubstr("at least 2 points, got 1"));
    EXPECT_THAT(EdgeCollider2D::ValidatePoints({{1, 1}, {1, 1}}), HasSubstr("no segment"));
    EXPECT_THAT(EdgeCollider2D::ValidatePoints({{0, 0}, {INFINITY, 0}}), HasSubstr("points[1] is not a finite"));
}

TEST_F(PhysicsFixture, BadPolygonLogsOneErrorAndTouchesNothingUntilFixed) {
    GameObject& rock = Object("Rock", {0, 0});
    auto& poly = Add<PolygonCollider2D>(rock);
    // The Fish added below overlaps the rock throughout, so the lack of contact can only come from
    // the nine points.
    poly.points = Regular(9);
    Probe(rock, "rock");
    Add<CircleCollider2D>(Object("Fish", {0, 0}));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("PolygonCollider2D on 'Rock': a polygon collider needs 3 to 8 points, got 9")));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(poly.touchingCount(), 0);

    // The points are assigned directly, with no call to announce it; the next step has to notice
    // the change by itself.
    poly.points = Regular(8);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("rock enter Fish"));
    // Broken again while touching: the contact ends, and the new fault is reported once.
    poly.points = {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}};
    // The first frame ends the contact and logs the fault, the second shows that neither is
    // repeated.
    Frame();
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("rock exit Fish"));
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("not convex")));
}

// The three shapes share one spot, so a bad one that still took part could show up as a touching
// pair. Two frames run to prove that each fault is logged once, in the order the colliders were
// added.
TEST_F(PhysicsFixture, BadSizesAreReportedOnceToo) {
    auto& box = Add<BoxCollider2D>(Object("Box", {0, 0}));
    box.size = {-1, 1};
    auto& circle = Add<CircleCollider2D>(Object("Circle", {0, 0}));
    circle.radius = -0.5f;
    auto& edge = Add<EdgeCollider2D>(Object("Edge", {0, 0}));
    edge.points = {{0, 0}};
    Frame();
    Frame();
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("BoxCollider2D on 'Box': the size must be positive"),
                                      HasSubstr("CircleCollider2D on 'Circle': the radius must be zero or more"),
                                      HasSubstr("EdgeCollider2D on 'Edge': an edge collider needs at least 2 points")));
    EXPECT_EQ(physics.touchingPairCount(), 0u);
}

TEST_F(PhysicsFixture, ANaNPositionIsReportedAndKeptOutOfTheTree) {
    GameObject& g = Object("Lost", {0, 0});
    auto& c = Add<CircleCollider2D>(g);
    Add<CircleCollider2D>(Object("Other", {0, 0}));
    // NaN compares false with every number, so bounds made from it could not be ordered or tested
    // for overlap.
    g.transform().SetPosition({NAN, 0, 0});
    Frame();
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("not finite")));
    EXPECT_EQ(c.touchingCount(), 0);
    // The same collider comes back as soon as its position is finite; nothing is added again.
    g.transform().SetPosition({0, 0, 0});
    Frame();
    EXPECT_EQ(c.touchingCount(), 1);
}

// Scene files set colliders through reflection, by these names.
TEST_F(PhysicsFixture, SceneFilesReachEveryColliderSetting) {
    GameObject& g = Object("Loaded", {0, 0});
    struct Case {
        const char* type;
        const char* field;
        json value;
    };
    const Case cases[] = {{"CircleCollider2D", "radius", 0.3},
                          {"BoxCollider2D", "size", json::array({2, 3})},
                          {"PolygonCollider2D", "points", json::array({json::array({0, 0}), json::array({1, 0}), json::array({0, 1})})},
                          {"EdgeCollider2D", "points", json::array({json::array({0, 0}), json::array({4, 0})})}};
    for (const Case& c : cases) {
        auto info = TypeRegistry::Find(c.type);
        ASSERT_TRUE(info) << c.type;
        // Built from its type name alone, as the test has no static type to go by; the cast below
        // confirms that it is a collider before the shared settings are tried.
        Component* comp = g.AddComponent(info.value()->Create());
        ASSERT_NE(dynamic_cast<Collider2D*>(comp), nullptr) << c.type;
        EXPECT_TRUE(SetMember(*comp, c.field, c.value)) << c.type << "." << c.field;
        // Compared with no tolerance: the 0.3 written must read back as the same JSON number.
        EXPECT_EQ(GetMember(*comp, c.field).value(), c.value) << c.type << "." << c.field;
        EXPECT_TRUE(SetMember(*comp, "offset", json::array({1, 2}))) << c.type;
        EXPECT_TRUE(SetMember(*comp, "isTrigger", true)) << c.type;
        // No step runs in this test, so the count is still zero; only reading it by name is
        // checked.
        EXPECT_EQ(GetMember(*comp, "touchingCount").value(), 0) << c.type;
        EXPECT_TRUE(SetMember(*comp, "enabled", false)) << c.type;
    }
}

}  // namespace

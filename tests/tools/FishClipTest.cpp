// Cutting pattern shapes to the body: areas and shapes of the cut for concave subjects and curved cuts.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/fishgen/Clip.h"

namespace {

using engine::fishgen::Area;
using engine::fishgen::ClipToConvex;
using engine::fishgen::ClipToCurve;
using engine::fishgen::Contains;
using engine::fishgen::EllipsePolygon;
using engine::fishgen::GraphCurve;
using engine::fishgen::PartsInside;
using engine::fishgen::Point;
using engine::fishgen::Polygon;

const Polygon kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The square without its corner [5,10]x[5,10]: concave, area 75.
const Polygon kEll{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};

TEST(FishClip, ConvexWindowCutsAConcaveSubject) {
    struct Case {
        const char* what;
        Polygon subject, window;
        double area;
    };
    const Polygon inner{{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    const Polygon reversed{{2, 8}, {8, 8}, {8, 2}, {2, 2}};
    const Case cases[] = {
        {"window over the notch", kEll, inner, 27},
        {"either winding", kEll, reversed, 27},
        {"window inside", kSquare, inner, 36},
        {"subject inside", inner, Polygon{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, 36},
        {"window in the notch", kEll, Polygon{{6, 6}, {9, 6}, {9, 9}, {6, 9}}, 0},
        {"apart", kSquare, Polygon{{20, 20}, {30, 20}, {30, 30}}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(std::abs(Area(ClipToConvex(c.subject, c.window))), c.area, 1e-9) << c.what;
}

TEST(FishClip, CurvedCutFollowsTheCurve) {
    // A tent y = f(x) across the square: 2 at the sides, 8 in the middle; 50 of the square lies below it.
    const GraphCurve tent{{{0, 2}, {5, 8}, {10, 2}}, false};
    const Polygon under = ClipToCurve(kSquare, tent, true);
    EXPECT_NEAR(std::abs(Area(under)), 50, 1e-6);
    EXPECT_TRUE(Contains(under, {5, 9}));
    EXPECT_TRUE(Contains(under, {1, 4}));
    EXPECT_FALSE(Contains(under, {5, 7}));
    const Polygon over = ClipToCurve(kSquare, tent, false);
    EXPECT_NEAR(std::abs(Area(over)), 50, 1e-6);
    EXPECT_TRUE(Contains(over, {5, 7}));

    // x = g(y): a bow from (3,0) through (6,5) to (3,10), cutting the concave subject twice over.
    const GraphCurve bow{{{3, 0}, {6, 5}, {3, 10}}, true};
    // Left of the bow: 22.5 below y = 5; above it the notch edge x = 5 bounds it up to y = 20/3, then
    // the bow narrows from 5 to 3.
    const Polygon left = ClipToCurve(kEll, bow, false);
    EXPECT_NEAR(std::abs(Area(left)), 22.5 + 5 * 5 / 3.0 + 4 * 10 / 3.0, 1e-6);
    EXPECT_NEAR(std::abs(Area(left)) + std::abs(Area(ClipToCurve(kEll, bow, true))), 75, 1e-6);

    // Flat beyond its ends: a short curve still cuts the whole subject.
    const GraphCurve level{{{4, 3}, {6, 3}}, false};
    EXPECT_NEAR(std::abs(Area(ClipToCurve(kSquare, level, true))), 70, 1e-6);
    EXPECT_TRUE(ClipToCurve(kSquare, GraphCurve{{{0, 20}, {10, 20}}, false}, true).empty());
}

TEST(FishClip, PartsOfALineInsideEndOnTheOutline) {
    const auto open = PartsInside({{-5, 2.5}, {15, 2.5}}, false, kEll);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NEAR(open[0].front().x, 0, 1e-6);
    EXPECT_NEAR(open[0].back().x, 10, 1e-6);

    // Across the notch the line falls in two runs.
    EXPECT_EQ(PartsInside({{2, 7}, {8, 7}, {8, 3}}, false, kEll).size(), 2u);

    // A closed ring over the left edge: one run, the right half, not split where the ring starts.
    const auto ring = PartsInside(EllipsePolygon({0, 5}, 3, 3, 36), true, kSquare);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_NEAR(ring[0].front().x, 0, 1e-6);
    EXPECT_NEAR(ring[0].back().x, 0, 1e-6);
    EXPECT_GT(ring[0].size(), 10u);
    // Wholly inside: the ring comes back closed.
    const auto whole = PartsInside(EllipsePolygon({5, 5}, 2, 2, 12), true, kSquare);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].size(), 13u);
}

}  // namespace

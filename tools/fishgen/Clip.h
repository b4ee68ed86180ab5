#pragma once
// Clip: cuts a pattern shape to the fish's body as plain polygons. The game's SVG rasteriser ignores
// clipPath, so stripes, spots and sheen are emitted already trimmed to the body outline.

#include <vector>

namespace engine::fishgen {

struct Point {
    double x = 0, y = 0;
};

using Polygon = std::vector<Point>;

// A curve that is the graph of a function: y of x, or x of y when `ofY`. Its points are sorted along
// the argument (either direction); beyond its ends it runs on flat.
struct GraphCurve {
    std::vector<Point> points;
    bool ofY = false;
};

// The part of `subject` (any simple polygon) inside the convex polygon `window` (either winding).
// When the result falls apart into pieces they stay joined by zero-width seams along the window.
Polygon ClipToConvex(const Polygon& subject, const Polygon& window);

// The part of `subject` whose value is at least (`keepGreater`) or at most the curve's value at the
// same argument. Where the subject's edge leaves and later re-enters, the cut follows the curve.
Polygon ClipToCurve(const Polygon& subject, const GraphCurve& curve, bool keepGreater);

// Whether `p` lies inside `polygon` (even-odd rule).
bool Contains(const Polygon& polygon, Point p);

// The runs of a polyline that lie inside `area`, each ending where the line crosses its outline (found
// to a unit's length: crossings closer together than that may be missed). A `closed` line also runs
// from its last point back to its first.
std::vector<std::vector<Point>> PartsInside(const std::vector<Point>& line, bool closed, const Polygon& area);

// Signed area (positive when the points turn the way y-down screen coordinates call clockwise).
double Area(const Polygon& polygon);

// `count` points around an ellipse, starting at its rightmost point.
Polygon EllipsePolygon(Point centre, double rx, double ry, int count);

}  // namespace engine::fishgen

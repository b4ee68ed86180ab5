/*
 * Cuts polygons and polylines to a convex window, to one side of a curve or to an arbitrary area.
 * ClipToConvex trims the subject by one window edge after another, ClipToCurve walks the subject
 * once and splices in stretches of the curve, and PartsInside walks a line and collects its inner
 * runs. The last two know just which side a point is on, so they find crossings by bisection. Both
 * polygon cuts return an empty polygon when fewer than three points remain, so a caller can test
 * the result with empty().
 */
#include "tools/fishgen/Clip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::fishgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sign tells on which side of the line from o to a the point b lies; zero means on the line.
double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

Point Lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// With ofY the argument is y and the value is x, so the code below needs no separate case for
// upright curves.
double Arg(const GraphCurve& c, Point p) { return c.ofY ? p.y : p.x; }
double Value(const GraphCurve& c, Point p) { return c.ofY ? p.x : p.y; }

// The curve's value at argument `a`: piecewise linear between its points, flat beyond its ends.
double ValueAt(const GraphCurve& c, double a) {
    const auto& pts = c.points;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double a0 = Arg(c, pts[i - 1]), a1 = Arg(c, pts[i]);
        // Zero or negative when `a` lies between the two arguments, in whichever direction the
        // points are sorted.
        if ((a - a0) * (a - a1) <= 0) {
            const double span = a1 - a0;
            const double v0 = Value(c, pts[i - 1]), v1 = Value(c, pts[i]);
            // Two points at the same argument would divide by zero, so the first one's value is
            // taken.
            return std::abs(span) < 1e-12 ? v0 : v0 + (v1 - v0) * (a - a0) / span;
        }
    }
    const double dFront = std::abs(a - Arg(c, pts.front())), dBack = std::abs(a - Arg(c, pts.back()));
    return Value(c, dFront < dBack ? pts.front() : pts.back());
}

}  // namespace

Polygon ClipToConvex(const Polygon& subject, const Polygon& window) {
    if (window.size() < 3) return {};
    // Makes the inner side positive for either winding of the window.
    const double turn = Area(window) >= 0 ? 1.0 : -1.0;
    Polygon out = subject;
    for (std::size_t e = 0; e < window.size() && !out.empty(); ++e) {
        const Point a = window[e], b = window[(e + 1) % window.size()];
        const auto side = [&](Point p) { return turn * Cross(a, b, p); };
        const Polygon in = std::move(out);
        out.clear();
        for (std::size_t i = 0; i < in.size(); ++i) {
            const Point p = in[(i + in.size() - 1) % in.size()], q = in[i];
            const double sp = side(p), sq = side(q);
            // The two sides differ in sign here, so the divisor cannot be zero: sides 3 and -1 put
            // the crossing at 3/4 of the edge.
            if ((sp >= 0) != (sq >= 0)) out.push_back(Lerp(p, q, sp / (sp - sq)));
            if (sq >= 0) out.push_back(q);
        }
    }
    return out.size() >= 3 ? out : Polygon{};
}

Polygon ClipToCurve(const Polygon& subject, const GraphCurve& curve, bool keepGreater) {
    if (subject.size() < 3 || curve.points.empty()) return {};
    // Distance from the curve along the value axis, positive on the kept side. Crossings are
    // sought where two neighbouring vertices differ in this sign, so the subject's sides should be
    // short compared with the bends of the curve.
    const auto depth = [&](Point p) {
        const double d = Value(curve, p) - ValueAt(curve, Arg(curve, p));
        return keepGreater ? d : -d;
    };
    // Start the walk at a kept vertex, so that every exit is followed by its re-entry.
    std::size_t start = subject.size();
    for (std::size_t i = 0; i < subject.size() && start == subject.size(); ++i)
        if (depth(subject[i]) >= 0) start = i;
    if (start == subject.size()) return {};

    // Where the edge p -> q crosses the curve: the depth along it is piecewise linear, so bisect.
    const auto crossing = [&](Point p, Point q) {
        // `lo` stays on p's side and `hi` on q's; forty halvings leave less than a trillionth of
        // the edge between them.
        double lo = 0, hi = 1;
        const bool pIn = depth(p) >= 0;
        for (int it = 0; it < 40; ++it) {
            const double mid = (lo + hi) / 2;
            ((depth(Lerp(p, q, mid)) >= 0) == pIn ? lo : hi) = mid;
        }
        return Lerp(p, q, (lo + hi) / 2);
    };

    Polygon out;
    Point exit{};
    const std::size_t n = subject.size();
    // The last step ends at the start vertex, which is kept, so an open exit is closed before the
    // walk ends.
    for (std::size_t k = 1; k <= n; ++k) {
        const Point p = subject[(start + k - 1) % n], q = subject[(start + k) % n];
        const bool pIn = depth(p) >= 0, qIn = depth(q) >= 0;
        if (pIn && !qIn) {
            exit = crossing(p, q);
            out.push_back(exit);
        } else if (!pIn && qIn) {
            const Point entry = crossing(p, q);
            // Follow the curve's own points from the exit to the entry.
            const double from = Arg(curve, exit), to = Arg(curve, entry);
            const auto& pts = curve.points;
            const bool ascending = Arg(curve, pts.front()) <= Arg(curve, pts.back());
            // Picks the order in which the curve's points lead from exit to entry. On an ascending
            // curve with exit 10 and entry 4 the points are read backwards, giving 8 and then 6.
            // The strict comparison below leaves out points at the exit or entry argument itself.
            const bool forward = (to >= from) == ascending;
            for (std::size_t j = 0; j < pts.size(); ++j) {
                const Point c = pts[forward ? j : pts.size() - 1 - j];
                const double a = Arg(curve, c);
                if ((a - from) * (a - to) < 0) out.push_back(c);
            }
            out.push_back(entry);
        }
        if (qIn) out.push_back(q);
    }
    return out.size() >= 3 ? out : Polygon{};
}

bool Contains(const Polygon& polygon, Point p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        // Counts the edges crossed by a ray going right from `p`. The first test skips level
        // edges, which keeps the division valid, and counts a vertex shared by two edges
        // consistently.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

std::vector<std::vector<Point>> PartsInside(const std::vector<Point>& line, bool closed, const Polygon& area) {
    std::vector<std::vector<Point>> parts;
    if (line.size() < 2 || area.size() < 3) return parts;
    const std::size_t n = line.size();
    // A closed line is walked from a point outside, so no run is split at the seam.
    std::size_t start = 0;
    if (closed) {
        while (start < n && Contains(area, line[start])) ++start;
        if (start == n) {
            // With all points inside there is no crossing to start from; the line is returned
            // whole, its first point repeated to close it.
            parts.push_back(line);
            parts.back().push_back(line.front());
            return parts;
        }
    }
    const auto crossing = [&](Point p, Point q) {
        double lo = 0, hi = 1;
        const bool pIn = Contains(area, p);
        for (int it = 0; it < 40; ++it) {
            const double mid = (lo + hi) / 2;
            (Contains(area, Lerp(p, q, mid)) == pIn ? lo : hi) = mid;
        }
        return Lerp(p, q, (lo + hi) / 2);
    };
    std::vector<Point> run;
    Point prev = line[start];
    bool prevIn = Contains(area, prev);
    if (prevIn) run.push_back(prev);
    const std::size_t steps = closed ? n : n - 1;
    for (std::size_t k = 1; k <= steps; ++k) {
        const Point to = line[(start + k) % n];
        // Walked in steps of at most a unit, so that a segment dipping into the area is not missed.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::hypot(to.x - prev.x, to.y - prev.y))));
        const Point from = prev;
        for (int s = 1; s <= pieces; ++s) {
            const Point p = s == pieces ? to : Lerp(from, to, static_cast<double>(s) / pieces);
            const bool in = Contains(area, p);
            // The same crossing ends a run on the way out and begins one on the way in.
            if (in != prevIn) run.push_back(crossing(prev, p));
            // The steps in between are just probes; storing the segment's end alone keeps straight
            // stretches to two points.
            if (in && s == pieces) run.push_back(p);
            if (!in && run.size() >= 2) parts.push_back(std::move(run));
            if (!in) run.clear();
            prev = p;
            prevIn = in;
        }
    }
    // An open line may end inside the area; a closed one comes back to its outside start with
    // nothing left over.
    if (run.size() >= 2) parts.push_back(std::move(run));
    return parts;
}

// Sums the cross products of neighbouring points: a square of side 2 gives 8, halved to 4.
// Reversing the points flips the sign, and an empty polygon gives 0.
double Area(const Polygon& polygon) {
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

Polygon EllipsePolygon(Point centre, double rx, double ry, int count) {
    Polygon out;
    out.reserve(static_cast<std::size_t>(count));
    // The first point is not repeated at the end, as polygons here close implicitly.
    for (int i = 0; i < count; ++i) {
        const double th = 2 * kPi * i / count;
        out.push_back({centre.x + rx * std::cos(th), centre.y + ry * std::sin(th)});
    }
    return out;
}

}  // namespace engine::fishgen

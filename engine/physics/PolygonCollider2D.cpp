/*
 * Checks a convex outline and turns it into a world-space shape. Reflection and BuildShape share
 * ValidatePoints, so declared and built outlines meet the same rules. BuildShape keeps the last
 * verdict with a copy of the points it was given for; SameSettingsAsBuilt compares the current
 * points and offset with what was recorded here.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <box2d/b2_settings.h>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderShape2D.h"

namespace engine {

void PolygonCollider2D::Reflect(TypeInfo<PolygonCollider2D>& t) {
    t.Base<Collider2D>()
        .Field("points", &PolygonCollider2D::points)
        .Validate([](const PolygonCollider2D& c) { return ValidatePoints(c.points); });
}
FINBITE_REGISTER_COMPONENT(PolygonCollider2D)

namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
float Dot(glm::vec2 a, glm::vec2 b) { return a.x * b.x + a.y * b.y; }
std::string At(std::size_t i) { return "points[" + std::to_string(i) + "]"; }

}  // namespace

std::string PolygonCollider2D::ValidatePoints(const std::vector<glm::vec2>& pts) {
    const std::size_t n = pts.size();
    // Must come first: the code below reads pts[0] and fills arrays of b2_maxPolygonVertices
    // entries.
    if (n < 3 || n > static_cast<std::size_t>(b2_maxPolygonVertices))
        return "a polygon collider needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points, got " +
               std::to_string(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return "polygon " + At(i) + " is not a finite number";
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const glm::vec2& p : pts) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const float extent = std::max(maxX - minX, maxY - minY);
    // Points closer than this are one point: a thousandth of the outline's size.
    const float weld = 1e-3f * extent;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const glm::vec2 d = pts[i] - pts[j];
            // The `<=` also catches points that are all equal, where extent, weld and distance are
            // 0. Past this loop no side has zero length, which the turn tests rely on.
            if (Dot(d, d) <= weld * weld) return "polygon " + At(i) + " and " + At(j) + " coincide";
        }
    // The turn at each point: the cross product of the sides meeting there (positive turns left).
    float cross[b2_maxPolygonVertices], dot[b2_maxPolygonVertices], tolerance[b2_maxPolygonVertices];
    float orientation = 0.f;  // the way the outline turns: the sign of its first real turn
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 in = pts[i] - pts[(i + n - 1) % n];
        const glm::vec2 out = pts[(i + 1) % n] - pts[i];
        cross[i] = Cross(in, out);
        dot[i] = Dot(in, out);
        // Scaled by both side lengths, this limits the sine of the turn to 1e-5, whatever the
        // outline's size.
        tolerance[i] = 1e-5f * std::sqrt(Dot(in, in) * Dot(out, out));
        if (orientation == 0.f && std::fabs(cross[i]) > tolerance[i]) orientation = cross[i] > 0.f ? 1.f : -1.f;
    }
    if (orientation == 0.f) return "the polygon points enclose no area (they lie on one line)";
    float turning = 0.f;
    for (std::size_t i = 0; i < n; ++i) {
        const float c = cross[i] * orientation;
        if (c < -tolerance[i]) return "the polygon is not convex: it turns the other way at " + At(i);
        // A point on a straight side has a positive dot and passes. The outline (0,0), (2,0),
        // (1,0), (1,1) fails at points[1]: sides (2,0) and (-1,0) give cross 0, dot -2.
        if (c <= tolerance[i] && dot[i] < 0.f) return "the polygon outline doubles back at " + At(i);
        // A square adds four turns of pi/2, making 2 pi; a five-pointed star adds five of 4/5 pi,
        // making 4 pi.
        turning += std::atan2(c, dot[i]);
    }
    // A convex outline goes round once; a star drawn through its tips goes round twice.
    if (turning > 3.f * std::numbers::pi_v<float>) return "the polygon outline crosses itself";
    return {};
}

std::string PolygonCollider2D::BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const {
    if (!_checked || points != _checkedPoints) {
        _checkedPoints = points;
        _checkError = ValidatePoints(points);
        _checked = true;
    }
    // Recorded before the early return, so SameSettingsAsBuilt can answer true for a refused
    // outline too.
    _builtOffset = offset;
    if (!_checkError.empty()) return _checkError;
    glm::vec2 world[b2_maxPolygonVertices];
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The offset is added before the transform, so it turns and scales with the object.
        const glm::vec3 w = toWorld.Apply({offset.x + points[i].x, offset.y + points[i].y, 0.f});
        world[i] = {w.x, w.y};
    }
    out.SetConvex(world, points.size());  // empty when scaled to nothing
    return {};
}

}  // namespace engine

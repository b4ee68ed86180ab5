/*
 * Holds one collider's shape in world space as a Box2D circle, a convex polygon or a run of edges,
 * together with its bounding box. The setters replace whatever was there, and SetConvex and
 * SetChain leave the shape empty when they return false. Overlaps narrows down by bounding boxes
 * before it asks Box2D for the exact answer.
 */
#include "engine/physics/ColliderShape2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool SameVec(const b2Vec2& a, const b2Vec2& b) { return a.x == b.x && a.y == b.y; }

// Shapes already hold world coordinates, so the overlap test needs transforms that change nothing.
const b2Transform& Identity() {
    static const b2Transform xf = [] {
        b2Transform t;
        t.SetIdentity();
        return t;
    }();
    return xf;
}

}  // namespace

void ColliderShape2D::Clear() {
    _kind = Kind::None;
    _edges.clear();
    _bounds.lowerBound.SetZero();
    _bounds.upperBound.SetZero();
}

void ColliderShape2D::SetCircle(glm::vec2 center, float radius) {
    _edges.clear();
    _kind = Kind::Circle;
    _circle.m_p.Set(center.x, center.y);
    _circle.m_radius = radius;
    const b2Vec2 r(radius, radius);
    _bounds = b2AABB{_circle.m_p - r, _circle.m_p + r};
}

bool ColliderShape2D::SetConvex(const glm::vec2* points, std::size_t count) {
    Clear();
    // Box2D keeps polygon corners in a fixed array of b2_maxPolygonVertices, so the count must be
    // checked before any are written.
    if (count < 3 || count > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
    const int n = static_cast<int>(count);
    // Twice the signed area tells the winding; Box2D wants counter-clockwise. Taken about the first
    // point, for precision far from the origin.
    float area2 = 0.f;
    b2AABB box{{points[0].x, points[0].y}, {points[0].x, points[0].y}};
    // Sums a fan of triangles from point 0. For (0,0), (2,0), (2,1), (0,1) the steps i = 1 and i =
    // 2 add 2 each, giving 4, twice the area of 2; the last step only grows the box.
    for (int i = 1; i < n; ++i) {
        const glm::vec2 a = points[i] - points[0];
        if (i + 1 < n) {
            const glm::vec2 b = points[i + 1] - points[0];
            area2 += a.x * b.y - a.y * b.x;
        }
        box.lowerBound = b2Min(box.lowerBound, b2Vec2(points[i].x, points[i].y));
        box.upperBound = b2Max(box.upperBound, b2Vec2(points[i].x, points[i].y));
    }
    // Corners collapsed onto one horizontal or vertical line give an area of 0 against a limit of
    // 0, which the strict comparison rejects. Its negated form also rejects NaN.
    const b2Vec2 extent = box.upperBound - box.lowerBound;
    // Relative to the bounding box, so the test means the same at any size.
    if (!(std::fabs(area2) > 1e-6f * extent.x * extent.y) || !std::isfinite(area2)) return false;
    const bool reverse = area2 < 0.f;
    for (int i = 0; i < n; ++i) {
        const glm::vec2 p = points[reverse ? n - 1 - i : i];
        _polygon.m_vertices[i].Set(p.x, p.y);
    }
    // Box2D's overlap test reads the corners alone; the polygon's normals and centroid are left unset
    // (ContainsPoint works from the corners too).
    _polygon.m_count = n;
    // Box2D gives polygons a small skin by default and counts it in overlap tests; zero keeps
    // contacts to the real outline. SetChain does the same for its edges.
    _polygon.m_radius = 0.f;
    _kind = Kind::Polygon;
    _bounds = box;
    return true;
}

bool ColliderShape2D::SetChain(const std::vector<glm::vec2>& points) {
    Clear();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const b2Vec2 a(points[i - 1].x, points[i - 1].y), b(points[i].x, points[i].y);
        // Skipping a repeated point leaves no gap, since the next segment starts at the same
        // place. Fewer than two distinct points in a row leave no edge and the result is false.
        if (SameVec(a, b)) continue;
        b2EdgeShape& e = _edges.emplace_back();
        e.SetTwoSided(a, b);
        e.m_radius = 0.f;
        const b2AABB box{b2Min(a, b), b2Max(a, b)};
        // The first edge replaces the bounds, because merging with the zero box left by Clear
        // would stretch them to the origin.
        if (_edges.size() == 1) {
            _bounds = box;
        } else {
            _bounds.lowerBound = b2Min(_bounds.lowerBound, box.lowerBound);
            _bounds.upperBound = b2Max(_bounds.upperBound, box.upperBound);
        }
    }
    if (_edges.empty()) return false;
    _kind = Kind::Edges;
    return true;
}

// The index matters only for edges. An empty shape also lands in the default case and has no edge
// to return, so callers check empty() first, as Overlaps does.
const b2Shape& ColliderShape2D::child(std::size_t index) const {
    switch (_kind) {
        case Kind::Circle: return _circle;
        case Kind::Polygon: return _polygon;
        default: return _edges[index];
    }
}

bool ColliderShape2D::IsFinite() const {
    return Finite(_bounds.lowerBound) && Finite(_bounds.upperBound) &&
           (_kind != Kind::Circle || std::isfinite(_circle.m_radius));
}

bool ColliderShape2D::Overlaps(const ColliderShape2D& other) const {
    if (empty() || other.empty()) return false;
    // Chains are lines without an area, so two of them never count as touching, even where they
    // cross.
    if (_kind == Kind::Edges && other._kind == Kind::Edges) return false;
    if (!b2TestOverlap(_bounds, other._bounds)) return false;
    const std::size_t na = childCount(), nb = other.childCount();
    for (std::size_t i = 0; i < na; ++i) {
        const b2AABB boxA = ChildBounds(i);
        if (!b2TestOverlap(boxA, other._bounds)) continue;
        for (std::size_t j = 0; j < nb; ++j) {
            // With a single child in the other shape, the test against its whole bounds has
            // already done this work.
            if (nb > 1 && !b2TestOverlap(boxA, other.ChildBounds(j))) continue;
            if (b2TestOverlap(&child(i), 0, &other.child(j), 0, Identity(), Identity())) return true;
        }
    }
    return false;
}

bool ColliderShape2D::ContainsPoint(glm::vec2 point) const {
    const b2Vec2 p(point.x, point.y);
    switch (_kind) {
        case Kind::Circle: return b2DistanceSquared(p, _circle.m_p) <= _circle.m_radius * _circle.m_radius;
        case Kind::Polygon:
            // Counter-clockwise: inside (or on) the outline is on the left of every side.
            for (int i = 0; i < _polygon.m_count; ++i) {
                const b2Vec2& a = _polygon.m_vertices[i];
                const b2Vec2& b = _polygon.m_vertices[(i + 1) % _polygon.m_count];
                // For the side (0,0) to (2,0) and the point (1,-1) the cross product is -2, so the
                // point is on the right and outside. Zero, on the side's line, passes.
                if (b2Cross(b - a, p - a) < 0.f) return false;
            }
            return true;
        case Kind::Edges:
        case Kind::None: break;
    }
    return false;
}

// Compares exactly, without a tolerance, and in stored order: the same outline started from
// another corner is unequal.
bool operator==(const ColliderShape2D& a, const ColliderShape2D& b) {
    if (a._kind != b._kind) return false;
    switch (a._kind) {
        case ColliderShape2D::Kind::None: return true;
        case ColliderShape2D::Kind::Circle:
            return SameVec(a._circle.m_p, b._circle.m_p) && a._circle.m_radius == b._circle.m_radius;
        case ColliderShape2D::Kind::Polygon:
            if (a._polygon.m_count != b._polygon.m_count) return false;
            for (int i = 0; i < a._polygon.m_count; ++i)
                if (!SameVec(a._polygon.m_vertices[i], b._polygon.m_vertices[i])) return false;
            return true;
        case ColliderShape2D::Kind::Edges:
            // Given both end iterators, std::equal also returns false for chains of different
            // length.
            return std::equal(a._edges.begin(), a._edges.end(), b._edges.begin(), b._edges.end(),
                              [](const b2EdgeShape& x, const b2EdgeShape& y) {
                                  return SameVec(x.m_vertex1, y.m_vertex1) && SameVec(x.m_vertex2, y.m_vertex2);
                              });
    }
    return false;
}

}  // namespace engine

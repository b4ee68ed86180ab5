#pragma once
// ColliderShape2D: a collider's shape in world space, as Box2D shapes, rebuilt each fixed step.
//
// A collider is one circle, one convex polygon (boxes too), or a chain of edges (one Box2D edge shape
// per segment, each a child). Polygons and edges carry no skin radius: Box2D's default skin would make
// shapes 0.01 units apart count as touching, and triggers should meet where they are drawn.
// Polygons are always stored counter-clockwise, whatever the winding of the points handed in, so a
// mirrored object keeps a valid polygon.

#include <cstddef>
#include <vector>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <glm/vec2.hpp>

namespace engine {

class ColliderShape2D {
public:
    enum class Kind { None, Circle, Polygon, Edges };

    // Box2D's vectors and a polygon's arrays start uninitialised; copies of unused parts should not read garbage.
    ColliderShape2D() {
        _bounds.lowerBound.SetZero();
        _bounds.upperBound.SetZero();
        for (int i = 0; i < b2_maxPolygonVertices; ++i) {
            _polygon.m_vertices[i].SetZero();
            _polygon.m_normals[i].SetZero();
        }
    }

    // Empties the shape: it then overlaps nothing.
    void Clear();
    void SetCircle(glm::vec2 center, float radius);
    // A convex polygon of 3 to b2_maxPolygonVertices points in order, either winding. False (and the
    // shape left empty) when the points enclose no area, as under a zero scale.
    bool SetConvex(const glm::vec2* points, std::size_t count);
    // A polyline; segments of zero length are dropped. False (and empty) when no segment is left.
    bool SetChain(const std::vector<glm::vec2>& points);

    Kind kind() const { return _kind; }
    bool empty() const { return _kind == Kind::None; }
    std::size_t childCount() const {
        switch (_kind) {
            case Kind::Circle:
            case Kind::Polygon: return 1;
            case Kind::Edges: return _edges.size();
            case Kind::None: break;
        }
        return 0;
    }
    const b2Shape& child(std::size_t index) const;
    b2AABB ChildBounds(std::size_t index) const {
        if (_kind != Kind::Edges) return _bounds;
        const b2EdgeShape& e = _edges[index];
        return b2AABB{b2Min(e.m_vertex1, e.m_vertex2), b2Max(e.m_vertex1, e.m_vertex2)};
    }

    // The tight bounds of the whole shape.
    const b2AABB& bounds() const { return _bounds; }
    // False when a coordinate is NaN or infinite (a broken transform): such a shape must not reach the tree.
    bool IsFinite() const;

    // The narrow phase. Two edge chains never overlap: edges only mark lines for areas to cross.
    bool Overlaps(const ColliderShape2D& other) const;
    // Whether an area contains the point; edges contain none.
    bool ContainsPoint(glm::vec2 point) const;

    // Same geometry, exactly (used to skip work for colliders that did not move).
    friend bool operator==(const ColliderShape2D& a, const ColliderShape2D& b);

private:
    Kind _kind = Kind::None;
    b2CircleShape _circle;
    b2PolygonShape _polygon;
    std::vector<b2EdgeShape> _edges;
    b2AABB _bounds;
};

}  // namespace engine

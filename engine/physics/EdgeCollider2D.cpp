/*
 * Turns a local polyline into a world-space chain of edges for the physics step. One point check
 * serves both as the reflection validator and inside BuildShape, which caches its verdict beside a
 * copy of the points. SameSettingsAsBuilt compares against that copy and the stored offset, so
 * BuildShape updates both before it can return an error.
 */
#include "engine/physics/EdgeCollider2D.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderShape2D.h"

namespace engine {

void EdgeCollider2D::Reflect(TypeInfo<EdgeCollider2D>& t) {
    t.Base<Collider2D>()
        .Field("points", &EdgeCollider2D::points)
        .Validate([](const EdgeCollider2D& c) { return ValidatePoints(c.points); });
}
FINBITE_REGISTER_COMPONENT(EdgeCollider2D)

std::string EdgeCollider2D::ValidatePoints(const std::vector<glm::vec2>& pts) {
    if (pts.size() < 2) return "an edge collider needs at least 2 points, got " + std::to_string(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y))
            return "edge points[" + std::to_string(i) + "] is not a finite number";
    // One differing neighbour is enough: (0,0), (0,0), (1,0) passes, and SetChain later drops the
    // zero-length first segment.
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (pts[i] != pts[i - 1]) return {};
    return "the edge points all coincide, so there is no segment";
}

std::string EdgeCollider2D::BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const {
    if (!_checked || points != _checkedPoints) {
        _checkedPoints = points;
        _checkError = ValidatePoints(points);
        _checked = true;
    }
    _builtOffset = offset;
    if (!_checkError.empty()) return _checkError;
    _world.clear();
    for (const glm::vec2& p : points) {
        const glm::vec3 w = toWorld.Apply({offset.x + p.x, offset.y + p.y, 0.f});
        _world.push_back({w.x, w.y});
    }
    out.SetChain(_world);  // empty when every segment collapsed (a zero scale)
    return {};
}

}  // namespace engine

#pragma once
// PolygonCollider2D: a convex trigger through `points` (local, relative to the offset), 3 to
// b2_maxPolygonVertices (8) of them, in either winding. Concave, self-crossing or degenerate outlines
// are refused: ValidatePoints says why, and at run time such a collider logs one error and takes part
// in no contact until its points are fixed. A flip keeps the polygon valid (the winding is repaired).

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/physics/Collider2D.h"

namespace engine {

class PolygonCollider2D final : public Collider2D {
public:
    static void Reflect(TypeInfo<PolygonCollider2D>& t);

    // Empty when the points make a usable polygon; otherwise a message saying what is wrong (the scene
    // loader reports it as a load error).
    static std::string ValidatePoints(const std::vector<glm::vec2>& points);

    std::vector<glm::vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    const char* typeName() const override { return "PolygonCollider2D"; }

private:
    std::string BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const override;
    bool SameSettingsAsBuilt() const override { return _checked && _builtOffset == offset && points == _checkedPoints; }

    // The last points checked and the verdict, so an unchanged outline is not checked every step.
    mutable std::vector<glm::vec2> _checkedPoints;
    mutable std::string _checkError;
    mutable bool _checked = false;
    mutable glm::vec2 _builtOffset{0.f};
};

}  // namespace engine

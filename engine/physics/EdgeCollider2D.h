#pragma once
// EdgeCollider2D: a polyline trigger through `points` (local, relative to the offset); each segment is
// one edge. An edge touches areas it crosses or lies in, never another edge collider.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/physics/Collider2D.h"

namespace engine {

class EdgeCollider2D final : public Collider2D {
public:
    static void Reflect(TypeInfo<EdgeCollider2D>& t);

    // Empty when the points make a usable polyline: 2 or more finite points. Otherwise a message saying
    // what is wrong (the scene loader reports it as a load error).
    static std::string ValidatePoints(const std::vector<glm::vec2>& points);

    std::vector<glm::vec2> points{{-0.5f, 0.f}, {0.5f, 0.f}};

    const char* typeName() const override { return "EdgeCollider2D"; }

private:
    std::string BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const override;
    bool SameSettingsAsBuilt() const override { return _checked && _builtOffset == offset && points == _checkedPoints; }

    // The last points checked and the verdict, so an unchanged polyline is not checked every step.
    mutable std::vector<glm::vec2> _checkedPoints;
    mutable std::string _checkError;
    mutable bool _checked = false;
    mutable glm::vec2 _builtOffset{0.f};
    mutable std::vector<glm::vec2> _world;  // scratch for the mapped points
};

}  // namespace engine

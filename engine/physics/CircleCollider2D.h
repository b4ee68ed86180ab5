#pragma once
// CircleCollider2D: a round trigger of `radius` around the offset.
//
// The radius scales with the larger of the object's two axis scales (absolute values), so the circle
// stays round under a non-uniform scale and a flip does not shrink it. A circle scaled to nothing
// takes part in no contact.

#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D final : public Collider2D {
public:
    static void Reflect(TypeInfo<CircleCollider2D>& t);

    float radius = 0.5f;

    const char* typeName() const override { return "CircleCollider2D"; }

private:
    std::string BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const override;
    bool SameSettingsAsBuilt() const override { return _builtRadius == radius && _builtOffset == offset; }

    mutable float _builtRadius = -1.f;  // never a radius a shape is built with
    mutable glm::vec2 _builtOffset{0.f};
};

}  // namespace engine

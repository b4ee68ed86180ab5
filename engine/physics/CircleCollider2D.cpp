#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderShape2D.h"

namespace engine {

void CircleCollider2D::Reflect(TypeInfo<CircleCollider2D>& t) {
    t.Base<Collider2D>().Field("radius", &CircleCollider2D::radius);
}
FINBITE_REGISTER_COMPONENT(CircleCollider2D)

std::string CircleCollider2D::BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const {
    _builtRadius = radius;
    _builtOffset = offset;
    if (!(radius >= 0.f) || !std::isfinite(radius)) return "the radius must be zero or more, got " + std::to_string(radius);
    // The lengths of the mapped x and y axes: the absolute axis scales, skew from a rotated parent included.
    const float scale = std::sqrt(std::max(toWorld.a * toWorld.a + toWorld.b * toWorld.b, toWorld.c * toWorld.c + toWorld.d * toWorld.d));
    const float r = radius * scale;
    if (!(r > 0.f)) {
        out.Clear();
        return {};
    }
    const glm::vec3 c = toWorld.Apply({offset.x, offset.y, 0.f});
    out.SetCircle({c.x, c.y}, r);
    return {};
}

}  // namespace engine

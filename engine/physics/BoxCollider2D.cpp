/*
 * Builds a box's world shape by mapping its four local corners through the object's transform, so
 * rotation, mirroring and skew need no separate handling.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderShape2D.h"

namespace engine {

void BoxCollider2D::Reflect(TypeInfo<BoxCollider2D>& t) {
    t.Base<Collider2D>().Field("size", &BoxCollider2D::size);
}
FINBITE_REGISTER_COMPONENT(BoxCollider2D)

std::string BoxCollider2D::BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const {
    // Recorded before the check, so a rejected size also counts as built until it changes.
    _builtSize = size;
    _builtOffset = offset;
    if (!(size.x > 0.f && size.y > 0.f) || !std::isfinite(size.x) || !std::isfinite(size.y))
        return "the size must be positive, got (" + std::to_string(size.x) + ", " + std::to_string(size.y) + ")";
    const glm::vec2 h = 0.5f * size;
    // Counter-clockwise from the bottom-left: size (2, 1) at offset (1, 0) gives (0, -0.5) to (2,
    // 0.5). A mirroring transform reverses the winding, which SetConvex undoes.
    const glm::vec2 local[4] = {{offset.x - h.x, offset.y - h.y},
                                {offset.x + h.x, offset.y - h.y},
                                {offset.x + h.x, offset.y + h.y},
                                {offset.x - h.x, offset.y + h.y}};
    glm::vec2 world[4];
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = toWorld.Apply({local[i].x, local[i].y, 0.f});
        world[i] = {p.x, p.y};
    }
    out.SetConvex(world, 4);  // empty when scaled to nothing
    return {};
}

}  // namespace engine

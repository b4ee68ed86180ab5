/*
 * Works out where a sprite lies in the world and whether a camera sees it, without drawing
 * anything. bounds() builds the sprite's rectangle in local space, mirrors it, and maps it through
 * the object's matrix; both visibility tests compare that box with camera views. Reflect exposes
 * the fields, and the two computed values as properties.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

namespace engine {

void SpriteRenderer::Reflect(TypeInfo<SpriteRenderer>& t) {
    RegisterRecord<Bounds>("Bounds", [](RecordInfo<Bounds>& r) { r.Field("center", &Bounds::center).Field("size", &Bounds::size); });
    t.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("sortingLayerName", &SpriteRenderer::sortingLayerName)
        .Property("bounds", &SpriteRenderer::bounds)
        .Property("isVisible", &SpriteRenderer::isVisible);
}
FINBITE_REGISTER_COMPONENT(SpriteRenderer)

Bounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    if (!sprite) return {t.position(), glm::vec3(0.f)};

    // The rectangle in the object's local space, the pivot at the origin.
    const glm::vec2 size = sprite->worldSize();
    const glm::vec2 pivot = sprite->pivot();
    float x0 = -pivot.x * size.x, x1 = (1.f - pivot.x) * size.x;
    float y0 = -pivot.y * size.y, y1 = (1.f - pivot.y) * size.y;
    // Negating both edges swaps their order, which keeps x0 below x1. Edges of -1 and 3 become -3
    // and 1.
    if (flipX) {
        const float a = x0;
        x0 = -x1;
        x1 = -a;
    }
    if (flipY) {
        const float a = y0;
        y0 = -y1;
        y1 = -a;
    }
    const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;

    // The box around the mapped rectangle: its centre maps to the box's centre, and each half extent
    // is the sum of the mapped half axes' absolute parts.
    const Affine2D m = t.localToWorldMatrix();
    const glm::vec3 center = m.Apply({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.f});
    // For a quarter turn a is 0 and c is 1 or -1, so the box's half width is the rectangle's half
    // height.
    const float ex = std::fabs(m.a) * hx + std::fabs(m.c) * hy;
    const float ey = std::fabs(m.b) * hx + std::fabs(m.d) * hy;
    return {center, {2.f * ex, 2.f * ey, 0.f}};
}

bool SpriteRenderer::isVisible() const {
    // The sprite is tested first because bounds() still returns a box at the object's position
    // without one.
    if (!sprite || !isActiveAndEnabled()) return false;
    return Camera::InViewOfAny(bounds());
}

bool SpriteRenderer::IsVisibleFrom(const Camera& camera) const {
    if (!sprite || !isActiveAndEnabled() || !camera.isActiveAndEnabled()) return false;
    return camera.view().Overlaps(bounds());
}

}  // namespace engine

/*
 * Draws an unfilled rectangle in the overlay by projecting a box's four corners to screen space
 * and joining them with four thin quads in one mesh. Nothing is kept between calls: the mesh is
 * rebuilt each time and moved into the render list. The visibility switch is static, so changing
 * it through one component, also by reflection, changes it for all of them.
 */
#include "game/sea/DrawColliderGizmos.h"

#include <utility>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/WorldRenderer.h"

namespace game {

namespace {

// One side of the outline as a quad from a to b, `width` pixels thick, reaching half a width past both
// ends so that the corners close (also when the camera is turned).
void AddSide(engine::DrawMesh& mesh, glm::vec2 a, glm::vec2 b, float width, engine::Color color) {
    const float length = glm::length(b - a);
    // A zero-length side has no direction to normalise, so it takes the x axis and becomes a small
    // square instead of dividing by zero. With a = (0, 0), b = (10, 0) and width 2, the quad spans
    // -1..11 by -1..1.
    const glm::vec2 along = length > 0.f ? (b - a) / length * (width * 0.5f) : glm::vec2(width * 0.5f, 0.f);
    const glm::vec2 across{-along.y, along.x};
    mesh.vertices.push_back({a - along - across, {0.f, 0.f}, color});
    mesh.vertices.push_back({b + along - across, {1.f, 0.f}, color});
    mesh.vertices.push_back({b + along + across, {1.f, 1.f}, color});
    mesh.vertices.push_back({a - along + across, {0.f, 1.f}, color});
}

}  // namespace

void DrawColliderGizmos::OnOverlayGUI() {
    if (!s_gizmosVisible) return;
    engine::WorldRenderer* renderer = engine::WorldRenderer::Current();
    engine::RenderList* list = renderer ? renderer->CurrentList() : nullptr;
    const engine::Camera* camera = engine::Camera::main();
    if (!list || !camera) return;

    // Only the position is taken from the transform, so the box stays aligned to the world axes
    // whatever the object's rotation or scale.
    const glm::vec3 centre = transform().position();
    const glm::vec3 half = _drawSize * 0.5f;
    const auto screen = [camera](glm::vec3 world) {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        return glm::vec2(p.x, p.y);
    };
    const glm::vec2 bl = screen({centre.x - half.x, centre.y - half.y, centre.z});
    const glm::vec2 br = screen({centre.x + half.x, centre.y - half.y, centre.z});
    const glm::vec2 tr = screen({centre.x + half.x, centre.y + half.y, centre.z});
    const glm::vec2 tl = screen({centre.x - half.x, centre.y + half.y, centre.z});

    engine::DrawMesh mesh;  // no sprite: the vertex colour alone
    mesh.vertices.reserve(16);
    AddSide(mesh, bl, br, LineWidth, OutlineColor);
    AddSide(mesh, br, tr, LineWidth, OutlineColor);
    AddSide(mesh, tr, tl, LineWidth, OutlineColor);
    AddSide(mesh, tl, bl, LineWidth, OutlineColor);
    list->Mesh(std::move(mesh));
}

void DrawColliderGizmos::Reflect(engine::TypeInfo<DrawColliderGizmos>& t) {
    t.Field("_drawSize", &DrawColliderGizmos::_drawSize)
        .Property(
            "GizmosVisible", [](const DrawColliderGizmos&) { return GizmosVisible(); },
            [](DrawColliderGizmos&, bool value) { SetGizmosVisible(value); });
}

FINBITE_REGISTER_COMPONENT(DrawColliderGizmos)

}  // namespace game

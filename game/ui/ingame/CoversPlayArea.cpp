/*
 * Works out which parts of the screen the interface hides, as rectangles from 0 to 1.
 * CoveredViewport asks each active piece in the world for its ViewportRect, which encloses the
 * corners of the piece's visible widgets as its interface camera projects them. Pieces of the top
 * bar are merged into one band and the others are passed on singly.
 */
#include "game/ui/ingame/CoversPlayArea.h"

#include <algorithm>
#include <limits>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace game {

// The interface camera that draws the piece: the one under the piece's own root, found once.
const engine::UICamera* CoversPlayArea::Camera() const {
    // Looked up again if the remembered camera has been destroyed; a failed search is not
    // remembered, so the next call tries afresh.
    if (!_camera.IsAlive()) {
        engine::Transform& top = const_cast<CoversPlayArea*>(this)->transform().root();
        const std::vector<engine::UICamera*> cameras = top.gameObject().GetComponentsInChildren<engine::UICamera>();
        if (cameras.empty()) return nullptr;
        _camera = cameras.front();
    }
    return _camera.get();
}

bool CoversPlayArea::ViewportRect(glm::vec4& rect) const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const engine::UICamera* camera = Camera();
    // A screen without size would make the divisions below meaningless.
    if (w <= 0.f || h <= 0.f || !camera) return false;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // An inside-out box: the first corner measured replaces all four sides.
    glm::vec4 r{kInf, kInf, -kInf, -kInf};
    bool any = false;
    for (const engine::UIWidget* widget : GetComponentsInChildren<engine::UIWidget>()) {
        if (!widget->isVisible()) continue;
        for (const glm::vec3& corner : widget->worldCorners()) {
            const glm::vec3 s = camera->UIToScreen(camera->InterfaceWorldToUI(corner));
            r = {std::min(r.x, s.x / w), std::min(r.y, s.y / h), std::max(r.z, s.x / w), std::max(r.w, s.y / h)};
        }
        any = true;
    }
    // The caller's rectangle is left untouched when no widget is visible.
    if (any) rect = r;
    return any;
}

std::vector<glm::vec4> CoversPlayArea::CoveredViewport(engine::World& world) {
    std::vector<glm::vec4> out;
    float barBottom = 1.f;
    for (const CoversPlayArea* piece : world.FindObjectsOfType<CoversPlayArea>()) {
        glm::vec4 r;
        if (!piece->isActiveAndEnabled() || !piece->ViewportRect(r)) continue;
        // Only the lowest edge matters: bar pieces reaching down to 0.9 and 0.85 give the single
        // band from 0.85 to 1.
        if (piece->AcrossTheTop)
            barBottom = std::min(barBottom, r.y);
        else
            out.push_back(r);
    }
    // A value still at 1 means no bar piece reaches into the screen, so no band is added.
    if (barBottom < 1.f) out.insert(out.begin(), glm::vec4(0.f, barBottom, 1.f, 1.f));
    return out;
}

void CoversPlayArea::Reflect(engine::TypeInfo<CoversPlayArea>& t) {
    t.Field("AcrossTheTop", &CoversPlayArea::AcrossTheTop);
}

FINBITE_REGISTER_COMPONENT(CoversPlayArea)

}  // namespace game

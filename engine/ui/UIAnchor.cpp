/*
 * Places an object at a point of a rectangle measured in interface units, and repeats that when
 * the inputs of the placement differ from the last ones used. Gather takes a snapshot of the
 * inputs, Apply computes the position from it and stores it in _last, and ApplyIfChanged compares
 * a new snapshot with the stored one. Without a UIRoot found from the transform, nothing is moved
 * or stored.
 */
#include "engine/ui/UIAnchor.h"

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {

glm::vec2 SideFraction(UIAnchorSide side) {
    switch (side) {
        case UIAnchorSide::BottomLeft:
            return {0.f, 0.f};
        case UIAnchorSide::Left:
            return {0.f, 0.5f};
        case UIAnchorSide::TopLeft:
            return {0.f, 1.f};
        case UIAnchorSide::Top:
            return {0.5f, 1.f};
        case UIAnchorSide::TopRight:
            return {1.f, 1.f};
        case UIAnchorSide::Right:
            return {1.f, 0.5f};
        case UIAnchorSide::BottomRight:
            return {1.f, 0.f};
        case UIAnchorSide::Bottom:
            return {0.5f, 0.f};
        case UIAnchorSide::Center:
            return {0.5f, 0.5f};
    }
    // Reached when side holds a value outside the enum; the anchor then uses the centre.
    return {0.5f, 0.5f};
}

}  // namespace

void UIAnchor::Reflect(TypeInfo<UIAnchor>& t) {
    RegisterEnum<UIAnchorSide>("UIAnchorSide", {{"BottomLeft", UIAnchorSide::BottomLeft},
                                                {"Left", UIAnchorSide::Left},
                                                {"TopLeft", UIAnchorSide::TopLeft},
                                                {"Top", UIAnchorSide::Top},
                                                {"TopRight", UIAnchorSide::TopRight},
                                                {"Right", UIAnchorSide::Right},
                                                {"BottomRight", UIAnchorSide::BottomRight},
                                                {"Bottom", UIAnchorSide::Bottom},
                                                {"Center", UIAnchorSide::Center}});
    t.Field("side", &UIAnchor::side)
        .Field("container", &UIAnchor::container)
        .Field("relativeOffset", &UIAnchor::relativeOffset)
        .Field("pixelOffset", &UIAnchor::pixelOffset)
        .Method("Apply", &UIAnchor::Apply);
}
FINBITE_REGISTER_COMPONENT(UIAnchor)

bool UIAnchor::Gather(Inputs& in) const {
    const UIRoot* root = UIRoot::Find(transform());
    if (!root) return false;
    in.screenWidth = Screen::width();
    in.screenHeight = Screen::height();
    in.rootHeight = root->height();
    in.side = side;
    in.relativeOffset = relativeOffset;
    in.pixelOffset = pixelOffset;
    const UIWidget* box = container.get();
    if (box && box->isActiveAndEnabled()) {
        // The bounds start inverted, so the first corner replaces both, and the result is an
        // axis-aligned box even if the container is rotated.
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (const glm::vec3& c : box->worldCorners()) {
            const glm::vec2 q(root->WorldToUI(c));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        in.rect = {lo, hi};
    } else {
        // Also the fallback for a container that is inactive or disabled; switching it off
        // therefore changes rect and triggers a new placement.
        const glm::vec2 half = root->size() * 0.5f;
        in.rect = {-half, half};
    }
    return true;
}

void UIAnchor::Apply() {
    Inputs in;
    if (!Gather(in)) return;
    const UIRoot& root = *UIRoot::Find(transform());
    const glm::vec2 lo(in.rect.x, in.rect.y), hi(in.rect.z, in.rect.w);
    const glm::vec2 size = hi - lo;
    // For a rectangle from (-640, -360) to (640, 360), TopRight gives (640, 360), and a
    // relativeOffset of (-0.1, 0) moves it by -128 to (512, 360).
    const glm::vec2 ui =
        lo + size * SideFraction(side) + size * relativeOffset + root.ScreenVectorToUI(pixelOffset);
    const glm::vec3 world = root.UIToWorld(glm::vec3(ui, 0.f));
    Transform& t = transform();
    t.SetPosition({world.x, world.y, t.position().z});
    _last = in;
    _applied = true;
}

bool UIAnchor::ApplyIfChanged() {
    Inputs in;
    if (!Gather(in)) return false;
    // The object's own position is not among the inputs, so moving it by hand does not cause it to
    // be put back.
    if (_applied && in == _last) return false;
    Apply();
    return true;
}

}  // namespace engine

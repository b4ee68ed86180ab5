/*
 * Works out a widget's rectangle, effective alpha and visibility. These queries keep no results:
 * they read the current fields, the transform and the objects above on each call. Corner, centre
 * and hit queries all build on localRect, so the pivot is applied in one place. An enabled panel
 * ends the alpha walk, and the widget's panel has the last word on clipping.
 */
#include "engine/ui/UIWidget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIPanel.h"

namespace engine {

namespace {
// Below this a widget counts as invisible: not drawn, not hit.
constexpr float kInvisibleAlpha = 0.001f;
}  // namespace

void UIWidget::Reflect(TypeInfo<UIWidget>& t) {
    RegisterEnum<UIPivot>("UIPivot", {{"TopLeft", UIPivot::TopLeft},
                                      {"Top", UIPivot::Top},
                                      {"TopRight", UIPivot::TopRight},
                                      {"Left", UIPivot::Left},
                                      {"Center", UIPivot::Center},
                                      {"Right", UIPivot::Right},
                                      {"BottomLeft", UIPivot::BottomLeft},
                                      {"Bottom", UIPivot::Bottom},
                                      {"BottomRight", UIPivot::BottomRight}});
    t.Field("width", &UIWidget::width)
        .Field("height", &UIWidget::height)
        .Field("pivot", &UIWidget::pivot)
        .Field("depth", &UIWidget::depth)
        .Field("color", &UIWidget::color)
        .Field("raycastTarget", &UIWidget::raycastTarget)
        .Property("alpha", &UIWidget::alpha, &UIWidget::SetAlpha)
        .Property("finalAlpha", &UIWidget::finalAlpha)
        .Property("isVisible", &UIWidget::isVisible)
        .Method("SetDimensions", &UIWidget::SetDimensions)
        .Method("Invalidate", &UIWidget::Invalidate);
}
FINBITE_REGISTER_COMPONENT(UIWidget)

float UIWidget::finalAlpha() const {
    float a = color.a;
    const GameObject* g = &gameObject();
    // A panel on the widget's own object ends the walk before any parent is looked at; a disabled
    // panel is passed over.
    if (const UIPanel* p = g->GetComponent<UIPanel>(); p && p->enabled()) return a * p->finalAlpha();
    for (g = g->parentObject(); g; g = g->parentObject()) {
        // This comes before the panel check, so a widget sharing the panel's object still counts.
        // Own alpha 0.5, a parent widget at 0.5 and a panel at 0.8 give 0.2.
        if (const UIWidget* w = g->GetComponent<UIWidget>()) a *= w->color.a;
        if (const UIPanel* p = g->GetComponent<UIPanel>(); p && p->enabled()) return a * p->finalAlpha();
    }
    return a;
}

glm::vec2 UIWidget::PivotOffset(UIPivot pivot) {
    switch (pivot) {
        case UIPivot::TopLeft:
            return {0.f, 1.f};
        case UIPivot::Top:
            return {0.5f, 1.f};
        case UIPivot::TopRight:
            return {1.f, 1.f};
        case UIPivot::Left:
            return {0.f, 0.5f};
        case UIPivot::Center:
            return {0.5f, 0.5f};
        case UIPivot::Right:
            return {1.f, 0.5f};
        case UIPivot::BottomLeft:
            return {0.f, 0.f};
        case UIPivot::Bottom:
            return {0.5f, 0.f};
        case UIPivot::BottomRight:
            return {1.f, 0.f};
    }
    // Reached only when the value is none of the named pivots; it then acts as Center.
    return {0.5f, 0.5f};
}

glm::vec4 UIWidget::localRect() const {
    const glm::vec2 p = pivotOffset();
    // The pivot point is the local origin, so the minimum corner lies left of and below it.
    // TopLeft at 200 x 50 gives (0, -50, 200, 0).
    const float x0 = -p.x * width, y0 = -p.y * height;
    return {x0, y0, x0 + width, y0 + height};
}

std::array<glm::vec3, 4> UIWidget::localCorners() const {
    const glm::vec4 r = localRect();
    return {glm::vec3(r.x, r.y, 0.f), glm::vec3(r.z, r.y, 0.f), glm::vec3(r.z, r.w, 0.f),
            glm::vec3(r.x, r.w, 0.f)};
}

std::array<glm::vec3, 4> UIWidget::worldCorners() const {
    const Affine2D m = transform().localToWorldMatrix();
    std::array<glm::vec3, 4> c = localCorners();
    for (auto& p : c) p = m.Apply(p);
    return c;
}

glm::vec3 UIWidget::localCenter() const {
    const glm::vec4 r = localRect();
    return {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f, 0.f};
}

bool UIWidget::ContainsWorldPoint(glm::vec3 world) const {
    // Testing in local space lets the plain rectangle comparison hold for a rotated or scaled
    // widget; local z is ignored.
    const glm::vec3 p = transform().InverseTransformPoint(world);
    const glm::vec4 r = localRect();
    return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w;
}

UIPanel* UIWidget::panel() const {
    return UIPanel::Find(transform());
}

bool UIWidget::isVisible() const {
    // The threshold itself counts as invisible. These checks come first, so the panel is looked up
    // only for a widget that passes them.
    if (!isActiveAndEnabled() || finalAlpha() <= kInvisibleAlpha) return false;
    const UIPanel* p = panel();
    return !p || p->IsVisible(*this);
}

void UIWidget::Invalidate(bool includeChildren) {
    OnInvalidate();
    if (!includeChildren) return;
    // This widget has already been invalidated above, before those below it; the check keeps it
    // from running twice.
    for (UIWidget* w : gameObject().GetComponentsInChildren<UIWidget>(true))
        if (w != this) w->OnInvalidate();
}

}  // namespace engine

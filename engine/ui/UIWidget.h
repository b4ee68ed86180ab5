#pragma once
// UIWidget: a rectangle of the interface, and the base of everything the interface draws (UISprite,
// UILabel). A bare UIWidget draws nothing; it serves as a touch area (with raycastTarget) or as a
// container that anchors and layouts measure.
//
// Geometry is in the object's local space, in interface units (the 750-unit-high virtual screen of
// UIRoot when nothing is scaled): the rectangle is width x height, placed around the transform's
// position by `pivot` (Center: the position is the middle; TopLeft: the position is the top-left corner).
//
// Order: widgets draw, and are hit, by their panel's depth, then their own depth, then hierarchy order
// (later in front). See UIRenderer.
//
// Alpha: color.a is the widget's own; finalAlpha() multiplies in the alpha of every widget above it up to
// its panel, and then the panel's own final alpha (UIPanel). An invisible widget (final alpha 0) is neither
// drawn nor hit.

#include <array>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderList.h"

namespace engine {

template <class T>
class TypeInfo;
class UIPanel;

enum class UIPivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UIWidget : public Behaviour {
public:
    static void Reflect(TypeInfo<UIWidget>& t);

    // What a widget needs to draw itself: its local space mapped to screen pixels, its final alpha, and
    // the clip rectangle of its panels (none when it lies wholly inside them).
    struct DrawContext {
        Affine2D toScreen;
        float alpha = 1.f;
        std::optional<ClipRect> clip;
        // Screen pixels per local unit along the widget's y axis (font sizes scale by it).
        float pixelScale = 1.f;
    };

    float width = 100.f;
    float height = 100.f;
    UIPivot pivot = UIPivot::Center;
    int depth = 0;
    Color color = Color::White();
    // Touches hit this widget's rectangle and go to its object. Off by default, so a label over a button
    // does not take the button's taps.
    bool raycastTarget = false;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // color.a times the alpha of the widgets above it up to its panel, times the panel's final alpha.
    float finalAlpha() const;

    void SetDimensions(float w, float h) {
        width = w;
        height = h;
    }
    // The pivot as a fraction of the rectangle, (0, 0) bottom-left, (1, 1) top-right.
    glm::vec2 pivotOffset() const { return PivotOffset(pivot); }
    static glm::vec2 PivotOffset(UIPivot pivot);
    // The rectangle in local space: (xMin, yMin, xMax, yMax).
    glm::vec4 localRect() const;
    // Corners in local and in world space, counter-clockwise from the bottom-left: BL, BR, TR, TL.
    std::array<glm::vec3, 4> localCorners() const;
    std::array<glm::vec3, 4> worldCorners() const;
    glm::vec3 localCenter() const;
    glm::vec3 worldCenter() const { return transform().TransformPoint(localCenter()); }
    // True if the world point, taken to the widget's plane, lies inside the rectangle (edges included).
    bool ContainsWorldPoint(glm::vec3 world) const;

    // The nearest enabled panel on this object or above it, or null.
    UIPanel* panel() const;
    // Drawn and hit at all: active, enabled, with a final alpha above zero, and not wholly clipped away.
    bool isVisible() const;

    // Call after changing a widget's fields from code when something must see the result before the next
    // layout pass (FramePhase::Late): the widget re-measures and re-applies what depends on its content
    // (a label's size and shrink factor). With includeChildren the widgets below it do the same.
    void Invalidate(bool includeChildren = false);
    // The layout step the interface root runs for every widget at FramePhase::Late.
    virtual void UpdateLayout() {}

    // Appends the widget's commands. Only UIRenderer calls it, for visible widgets, in draw order.
    virtual void Draw(RenderList& /*out*/, const DrawContext& /*context*/) const {}

protected:
    // What Invalidate does for this widget: drop what it keeps of its content, then lay out again.
    virtual void OnInvalidate() { UpdateLayout(); }
};

}  // namespace engine

#pragma once
// UIPanel: a group of widgets that share a depth, an alpha and (optionally) a clip rectangle. Every widget
// belongs to the nearest enabled panel on its object or above it; widgets with no panel belong to the
// root and sort as depth 0.
//
//   depth     panels draw (and are hit) lowest first; a widget's own depth orders it inside its panel
//   alpha     multiplies the final alpha of every widget of the panel, and of the panels inside it
//   clipping  Clip: only what lies inside the clip region shows, and only there do touches hit. The region
//             is a rectangle in the panel's local space: centre (baseClipRegion.x, .y) + clipOffset, size
//             (baseClipRegion.z, .w). A widget wholly outside is culled; one that straddles the edge is drawn
//             with a clip rectangle for the backend. Panels inside a clipping panel are clipped by both.
//
// Scroll views move the panel and shift clipOffset the opposite way (MoveKeepingClip), so the content
// slides while the clip region stays put on screen.

#include <array>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/Bounds.h"
#include "engine/render/RenderList.h"

namespace engine {

template <class T>
class TypeInfo;
class UIWidget;

enum class UIClipping { None, Clip };

class UIPanel : public Behaviour {
public:
    static void Reflect(TypeInfo<UIPanel>& t);

    enum class ClipResult { Outside, Straddling, Inside };

    int depth = 0;
    float alpha = 1.f;
    UIClipping clipping = UIClipping::None;
    glm::vec4 baseClipRegion{0.f, 0.f, 300.f, 200.f};  // centre x, y and size x, y in local units
    glm::vec2 clipOffset{0.f};

    // alpha times the final alpha of the panel above this one (if any).
    float finalAlpha() const;
    bool hasClipping() const { return clipping != UIClipping::None; }
    // The nearest enabled panel strictly above this one, or null.
    UIPanel* parentPanel() const;
    // The nearest enabled panel on `t`'s object or above it.
    static UIPanel* Find(const Transform& t);

    // The clip region in local space, offset included: (xMin, yMin, xMax, yMax). Without clipping, an
    // unbounded rectangle.
    glm::vec4 clipRect() const;
    glm::vec2 clipCenter() const;
    glm::vec3 worldClipCenter() const;
    // The clip region's corners in world space: BL, BR, TR, TL.
    std::array<glm::vec3, 4> worldClipCorners() const;

    // Where the widget stands against this panel's clip region and those of the panels above it.
    ClipResult ClipTest(const UIWidget& widget) const;
    // True unless the widget lies wholly outside the clip regions (always true without clipping).
    bool IsVisible(const UIWidget& widget) const { return ClipTest(widget) != ClipResult::Outside; }
    // True if the world point lies inside the clip regions of this panel and those above it.
    bool IsVisible(glm::vec3 worldPoint) const;

    // The offset (local space) that moves content spanning [min, max] (local space) into line with the clip
    // region, per axis: content larger than the region must cover it (no gap at either edge); smaller content
    // must lie inside it. Zero where it already does; zero on every axis without clipping.
    glm::vec2 CalculateConstrainOffset(glm::vec2 min, glm::vec2 max) const;
    // Moves `target` (by its local position) so that `targetBounds` (in this panel's local space) obeys
    // CalculateConstrainOffset: at once, or springing there with SpringPosition. False if it was in place.
    bool ConstrainTargetToBounds(Transform& target, const Bounds& targetBounds, bool immediate) const;

    // Puts the panel at `localPosition` and shifts clipOffset so that the clip region stays where it was in
    // the world.
    void MoveKeepingClip(glm::vec3 localPosition);
};

}  // namespace engine

#pragma once
// UIRenderer: puts the interface into a RenderList, and knows the order widgets stack in (which the UI
// camera's hit test shares, so what is drawn in front is what a touch hits).
//
// Order, back to front: by the depth of the widget's panel (widgets without one count as a panel of depth
// 0 at the root), then the widget's own depth, then hierarchy order (so widgets of two panels of the
// same depth interleave by their own depths). Only widgets on active objects, enabled, count; a UIRoot below
// the tree is its own tree.
//
// Drawing: every widget with a final alpha above zero that is not wholly outside its panels' clip regions
// adds its commands (meshes, text) in screen pixels; one straddling a clip edge carries the clip rectangle
// (the box on screen around the clip regions of its panels).

#include <optional>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/RenderList.h"

namespace engine {

class UIPanel;
class UIRoot;
class UIWidget;

class UIRenderer {
public:
    struct Entry {
        UIWidget* widget = nullptr;
        UIPanel* panel = nullptr;  // null: the root's own group
    };

    // The root's widgets back to front.
    static std::vector<Entry> Collect(const UIRoot& root);
    // Appends one root's interface, or every active root's (lowest depth first).
    static void Draw(const UIRoot& root, RenderList& out);
    static void DrawAll(RenderList& out);

    // World space (of the root's tree) to screen pixels.
    static Affine2D WorldToScreen(const UIRoot& root);
    // The clip rectangle on screen of a panel and the clipping panels above it; none if none of them clips.
    static std::optional<ClipRect> ScreenClip(const UIRoot& root, const UIPanel& panel);
};

}  // namespace engine

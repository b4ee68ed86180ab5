/*
 * Flattens one root's object tree into a depth-sorted list of widgets, then hands each visible
 * widget what it needs to add its own commands in screen pixels. Draw takes that list from Collect
 * and works out alpha, clipping and transform per entry; DrawAll repeats this for the active roots
 * and finishes with the navigation ring. No result is kept between calls, so each call walks and
 * sorts the tree afresh.
 */
#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {

constexpr float kInvisibleAlpha = 0.001f;

struct Keyed {
    UIRenderer::Entry entry;
    int panelDepth;
    int depth;
    int order;
};

// A disabled panel is passed over, so widgets under it fall to the nearest enabled panel above.
UIPanel* EnabledPanelOn(const GameObject& g) {
    for (UIPanel* p : g.GetComponents<UIPanel>())
        if (p->enabled()) return p;
    return nullptr;
}

// Walks parents before children and numbers the widgets as it meets them; that number is the last
// sort key.
struct Walker {
    std::vector<Keyed>& out;
    int widgets = 0;

    // The panel and its depth are passed by value, so a panel found here governs this object and
    // its subtree but not its siblings. An early return drops the whole subtree.
    void Visit(const GameObject& g, UIPanel* panel, int panelDepth, bool isRoot) {
        if (!g.activeInHierarchy() || g.IsDestroying()) return;
        if (!isRoot && g.GetComponent<UIRoot>()) return;  // another interface tree
        if (UIPanel* p = EnabledPanelOn(g)) {
            panel = p;
            panelDepth = p->depth;
        }
        for (UIWidget* w : g.GetComponents<UIWidget>())
            if (w->isActiveAndEnabled()) out.push_back({{w, panel}, panelDepth, w->depth, widgets++});
        for (const auto& child : g.children()) Visit(*child, panel, panelDepth, false);
    }
};

}  // namespace

std::vector<UIRenderer::Entry> UIRenderer::Collect(const UIRoot& root) {
    std::vector<Keyed> keyed;
    Walker walker{keyed};
    walker.Visit(root.gameObject(), nullptr, 0, true);
    // Panel depth outweighs widget depth: a widget of depth 2 in a panel of depth 1 lands in front
    // of one of depth 5 in a panel of depth 0. The order numbers are unique, so no two elements
    // compare equal and an unstable sort is enough.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.order < b.order;
    });
    std::vector<Entry> entries;
    entries.reserve(keyed.size());
    for (const Keyed& k : keyed) entries.push_back(k.entry);
    return entries;
}

// World positions go into the root's local units first, then are scaled and shifted to the
// screen's centre. At 2 pixels per unit on a screen 1500 high, 375 units up gives 375 * 2 + 750 =
// 1500, the top edge.
Affine2D UIRenderer::WorldToScreen(const UIRoot& root) {
    const float s = root.pixelsPerUnit();
    Affine2D toPixels;
    toPixels.a = s;
    toPixels.d = s;
    toPixels.tx = static_cast<float>(Screen::width()) * 0.5f;
    toPixels.ty = static_cast<float>(Screen::height()) * 0.5f;
    return toPixels * root.transform().worldToLocalMatrix();
}

std::optional<ClipRect> UIRenderer::ScreenClip(const UIRoot& root, const UIPanel& panel) {
    const Affine2D toScreen = WorldToScreen(root);
    std::optional<glm::vec4> box;  // xMin, yMin, xMax, yMax
    for (const UIPanel* p = &panel; p; p = p->parentPanel()) {
        if (!p->hasClipping()) continue;
        // Starts inside out so that the first corner sets both ends. A rotated region ends up as
        // the upright box around it.
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (const glm::vec3& c : p->worldClipCorners()) {
            const glm::vec2 q(toScreen.Apply(c));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        if (!box) {
            box = glm::vec4(lo, hi);
        } else {
            box->x = std::max(box->x, lo.x);
            box->y = std::max(box->y, lo.y);
            box->z = std::min(box->z, hi.x);
            box->w = std::min(box->w, hi.y);
        }
    }
    if (!box) return std::nullopt;
    // Regions that don't overlap leave the maximum below the minimum: x ranges 0..100 and 150..200
    // give 150 and 100. The clamp turns that into width 0, an empty clip, which differs from
    // nullopt, no clip at all.
    return ClipRect{box->x, box->y, std::max(0.f, box->z - box->x), std::max(0.f, box->w - box->y)};
}

void UIRenderer::Draw(const UIRoot& root, RenderList& out) {
    const Affine2D toScreen = WorldToScreen(root);
    for (const Entry& e : Collect(root)) {
        const UIWidget& w = *e.widget;
        UIWidget::DrawContext ctx;
        ctx.alpha = w.finalAlpha();
        if (ctx.alpha <= kInvisibleAlpha) continue;
        if (e.panel) {
            const UIPanel::ClipResult where = e.panel->ClipTest(w);
            if (where == UIPanel::ClipResult::Outside) continue;
            if (where == UIPanel::ClipResult::Straddling) ctx.clip = ScreenClip(root, *e.panel);
        }
        ctx.toScreen = toScreen * w.transform().localToWorldMatrix();
        // A length, so under uniform scaling rotation doesn't change it: 2 pixels per unit and a
        // widget scaled by 1.5 give 3.
        ctx.pixelScale = std::hypot(ctx.toScreen.c, ctx.toScreen.d);
        w.Draw(out, ctx);
    }
}

void UIRenderer::DrawAll(RenderList& out) {
    for (const UIRoot* root : UIRoot::ActiveRoots()) Draw(*root, out);
    UINavigation::DrawRing(out);
}

}  // namespace engine

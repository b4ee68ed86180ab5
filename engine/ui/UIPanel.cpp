/*
 * Finds the panel that governs an object, combines alpha and clipping up the chain of enabled
 * panels, and keeps scrolled content in line with the clip region. The chain is looked up through
 * the object tree on each call, so reparenting or disabling a panel takes effect at once. Clip
 * tests carry world positions into each panel's own local space, where its region is an upright
 * rectangle. MoveKeepingClip and ConstrainTargetToBounds change transforms; the rest only
 * measures.
 */
#include "engine/ui/UIPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/SpringPosition.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {
// Stands for "no edge" in the clip rectangle of a panel that does not clip (finite, so sums stay finite).
constexpr float kUnbounded = 1e30f;
// The spring a constraint moves its target with when it is not immediate.
constexpr float kConstrainStrength = 13.f;

// Skips disabled panels, so a search that meets only those on an object carries on to the object
// above.
UIPanel* EnabledPanelOn(const GameObject& g) {
    for (UIPanel* p : g.GetComponents<UIPanel>())
        if (p->enabled()) return p;
    return nullptr;
}

// How a box (min, max) stands against a rectangle (xMin, yMin, xMax, yMax).
UIPanel::ClipResult Against(glm::vec2 lo, glm::vec2 hi, glm::vec4 r) {
    // Strict comparisons: a box that merely touches the edge is not Outside. Against xMax 300, a
    // box from 300 to 400 is Straddling.
    if (hi.x < r.x || lo.x > r.z || hi.y < r.y || lo.y > r.w) return UIPanel::ClipResult::Outside;
    if (lo.x >= r.x && hi.x <= r.z && lo.y >= r.y && hi.y <= r.w) return UIPanel::ClipResult::Inside;
    return UIPanel::ClipResult::Straddling;
}

// The shift for one axis. With a clip of 0 to 100, content from 20 to 320 is larger and leaves a
// gap, so it moves by -20; content from 90 to 130 fits but sticks out, so it moves by -30. Larger
// content can leave a gap at one end only, so the order of its two tests does not matter.
float ConstrainAxis(float lo, float hi, float clipLo, float clipHi) {
    if (hi - lo > clipHi - clipLo) {
        if (lo > clipLo) return clipLo - lo;
        if (hi < clipHi) return clipHi - hi;
    } else {
        if (lo < clipLo) return clipLo - lo;
        if (hi > clipHi) return clipHi - hi;
    }
    return 0.f;
}

}  // namespace

void UIPanel::Reflect(TypeInfo<UIPanel>& t) {
    RegisterEnum<UIClipping>("UIClipping", {{"None", UIClipping::None}, {"Clip", UIClipping::Clip}});
    t.Field("depth", &UIPanel::depth)
        .Field("alpha", &UIPanel::alpha)
        .Field("clipping", &UIPanel::clipping)
        .Field("baseClipRegion", &UIPanel::baseClipRegion)
        .Field("clipOffset", &UIPanel::clipOffset)
        .Property("finalAlpha", &UIPanel::finalAlpha)
        .Method("IsVisible", [](const UIPanel& p, glm::vec3 world) { return p.IsVisible(world); })
        .Method("MoveKeepingClip", &UIPanel::MoveKeepingClip);
}
FINBITE_REGISTER_COMPONENT(UIPanel)

UIPanel* UIPanel::Find(const Transform& t) {
    for (const GameObject* g = &t.gameObject(); g; g = g->parentObject())
        if (UIPanel* p = EnabledPanelOn(*g)) return p;
    return nullptr;
}

// Starts at the parent object, so a second panel on this same object never counts as the one
// above.
UIPanel* UIPanel::parentPanel() const {
    const GameObject* above = gameObject().parentObject();
    return above ? Find(above->transform()) : nullptr;
}

float UIPanel::finalAlpha() const {
    const UIPanel* p = parentPanel();
    // Multiplies up the chain: 0.5 inside a panel of 0.8 gives 0.4. Disabled panels are passed
    // over and do not dim anything.
    return alpha * (p ? p->finalAlpha() : 1.f);
}

glm::vec2 UIPanel::clipCenter() const {
    return glm::vec2(baseClipRegion.x, baseClipRegion.y) + clipOffset;
}

glm::vec4 UIPanel::clipRect() const {
    if (!hasClipping()) return {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
    const glm::vec2 c = clipCenter();
    // The absolute value keeps min below max for a negative size. A region of (0, 0, 300, 200)
    // with offset (10, 0) gives (-140, -100, 160, 100).
    const glm::vec2 half = glm::abs(glm::vec2(baseClipRegion.z, baseClipRegion.w)) * 0.5f;
    return {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
}

glm::vec3 UIPanel::worldClipCenter() const {
    const glm::vec2 c = clipCenter();
    return transform().TransformPoint(glm::vec3(c, 0.f));
}

std::array<glm::vec3, 4> UIPanel::worldClipCorners() const {
    const glm::vec4 r = clipRect();
    const Affine2D m = transform().localToWorldMatrix();
    return {m.Apply({r.x, r.y, 0.f}), m.Apply({r.z, r.y, 0.f}), m.Apply({r.z, r.w, 0.f}),
            m.Apply({r.x, r.w, 0.f})};
}

// Walks outwards through the clipping panels. Outside any one of them settles the answer at once,
// while Straddling is only remembered, because a panel further up may still exclude the widget.
UIPanel::ClipResult UIPanel::ClipTest(const UIWidget& widget) const {
    const std::array<glm::vec3, 4> corners = widget.worldCorners();
    ClipResult result = ClipResult::Inside;
    for (const UIPanel* p = this; p; p = p->parentPanel()) {
        if (!p->hasClipping()) continue;
        const Affine2D toLocal = p->transform().worldToLocalMatrix();
        glm::vec2 lo(kUnbounded), hi(-kUnbounded);
        // Corners are converted afresh for each panel, since panels may be rotated or scaled
        // differently; the test uses the upright box around them in that panel's axes.
        for (const glm::vec3& c : corners) {
            const glm::vec2 q(toLocal.Apply(c));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        const ClipResult here = Against(lo, hi, p->clipRect());
        if (here == ClipResult::Outside) return ClipResult::Outside;
        if (here == ClipResult::Straddling) result = ClipResult::Straddling;
    }
    return result;
}

bool UIPanel::IsVisible(glm::vec3 worldPoint) const {
    for (const UIPanel* p = this; p; p = p->parentPanel()) {
        if (!p->hasClipping()) continue;
        const glm::vec3 q = p->transform().InverseTransformPoint(worldPoint);
        const glm::vec4 r = p->clipRect();
        // Points exactly on the edge count as inside.
        if (q.x < r.x || q.x > r.z || q.y < r.y || q.y > r.w) return false;
    }
    return true;
}

glm::vec2 UIPanel::CalculateConstrainOffset(glm::vec2 min, glm::vec2 max) const {
    if (!hasClipping()) return glm::vec2(0.f);
    const glm::vec4 r = clipRect();
    return {ConstrainAxis(min.x, max.x, r.x, r.z), ConstrainAxis(min.y, max.y, r.y, r.w)};
}

bool UIPanel::ConstrainTargetToBounds(Transform& target, const Bounds& targetBounds, bool immediate) const {
    const glm::vec3 lo = targetBounds.min(), hi = targetBounds.max();
    const glm::vec2 offset = CalculateConstrainOffset(glm::vec2(lo), glm::vec2(hi));
    // An exact comparison works because ConstrainAxis returns a literal 0 when nothing has to
    // move. A spring already running on the target is then left alone.
    if (offset == glm::vec2(0.f)) return false;
    // The offset is in this panel's space; the target moves in its parent's.
    const glm::vec3 world = transform().localToWorldMatrix().ApplyVector(glm::vec3(offset, 0.f));
    const Transform* parent = target.parent();
    const glm::vec3 step = parent ? parent->worldToLocalMatrix().ApplyVector(world) : world;
    const glm::vec3 destination = target.localPosition() + step;
    if (immediate) {
        // A spring still running would carry the target away from the place set here.
        if (auto* spring = target.gameObject().GetComponent<SpringPosition>()) spring->SetEnabled(false);
        target.SetLocalPosition(destination);
    } else {
        // The target has not reached its place on return, although the result is already true.
        SpringPosition::Begin(target.gameObject(), destination, kConstrainStrength);
    }
    return true;
}

void UIPanel::MoveKeepingClip(glm::vec3 localPosition) {
    // Must be read before the move, as it depends on the transform. For an unscaled, unrotated
    // panel moved from (0, 0) to (0, 50) with base centre and offset 0, the old centre becomes (0,
    // -50) in local space, and that is the new clipOffset.
    const glm::vec3 clipWorld = worldClipCenter();
    transform().SetLocalPosition(localPosition);
    const glm::vec3 local = transform().InverseTransformPoint(clipWorld);
    clipOffset = glm::vec2(local) - glm::vec2(baseClipRegion.x, baseClipRegion.y);
}

}  // namespace engine

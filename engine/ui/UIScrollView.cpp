/*
 * Turns presses and drags into movement of the panel, and lets it glide on after release. While
 * the finger is down, Drag adds its steps to _frameMove and LateUpdate blends them into _velocity;
 * the release turns that speed into _momentum, which LateUpdate then spends frame by frame.
 * ConstrainOffset tells the drag, the release and the glide how far the content is out of line. A
 * Drag without a preceding Press(true) is ignored.
 */
#include "engine/ui/UIScrollView.h"

#include <optional>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/time/Time.h"
#include "engine/ui/SpringPanel.h"
#include "engine/ui/UIMath.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"

namespace engine {

namespace {
// Share of the latest frame's speed in the running speed estimate.
constexpr float kVelocityBlend = 0.5f;
// At or below this length the remaining glide is dropped, so it ends instead of creeping on.
constexpr float kNoMomentum = 1e-3f;
}  // namespace

void UIScrollView::Reflect(TypeInfo<UIScrollView>& t) {
    RegisterEnum<UIScrollMovement>("UIScrollMovement", {{"Horizontal", UIScrollMovement::Horizontal},
                                                        {"Vertical", UIScrollMovement::Vertical},
                                                        {"Unrestricted", UIScrollMovement::Unrestricted}});
    RegisterEnum<UIDragEffect>("UIDragEffect", {{"None", UIDragEffect::None},
                                                {"Momentum", UIDragEffect::Momentum},
                                                {"MomentumAndSpring", UIDragEffect::MomentumAndSpring}});
    t.Field("movement", &UIScrollView::movement)
        .Field("dragEffect", &UIScrollView::dragEffect)
        .Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel)
        .Field("momentumAmount", &UIScrollView::momentumAmount)
        .Field("dampenStrength", &UIScrollView::dampenStrength)
        .Field("springStrength", &UIScrollView::springStrength)
        .Property("isDragging", &UIScrollView::isDragging)
        .Property("currentMomentum", &UIScrollView::currentMomentum)
        .Method("RestrictWithinBounds", &UIScrollView::RestrictWithinBounds)
        .Method("StopMomentum", &UIScrollView::StopMomentum);
}
FINBITE_REGISTER_COMPONENT(UIScrollView)

UIPanel* UIScrollView::panel() const {
    return GetComponent<UIPanel>();
}

Bounds UIScrollView::bounds() const {
    const UIPanel* p = panel();
    if (!p) return {};
    const std::optional<Bounds> b = UIMath::WidgetBounds(p->transform(), p->transform(), false);
    return b ? *b : Bounds{};
}

glm::vec3 UIScrollView::Constrain(glm::vec3 v) const {
    if (movement == UIScrollMovement::Horizontal) v.y = 0.f;
    if (movement == UIScrollMovement::Vertical) v.x = 0.f;
    v.z = 0.f;
    return v;
}

// Zero means there is nothing to correct, which also covers a missing panel, no clipping and no
// content, so callers need a single test. The locked axis is removed: a horizontal view that is
// out of line vertically still reports zero.
glm::vec2 UIScrollView::ConstrainOffset() const {
    const UIPanel* p = panel();
    if (!p || !p->hasClipping()) return glm::vec2(0.f);
    const std::optional<Bounds> b = UIMath::WidgetBounds(p->transform(), p->transform(), false);
    if (!b) return glm::vec2(0.f);
    const glm::vec2 off = p->CalculateConstrainOffset(glm::vec2(b->min()), glm::vec2(b->max()));
    return glm::vec2(Constrain(glm::vec3(off, 0.f)));
}

bool UIScrollView::SpringRunning() const {
    const SpringPanel* sp = GetComponent<SpringPanel>();
    return sp && sp->enabled();
}

void UIScrollView::Press(bool pressed) {
    if (pressed) {
        if (!isActiveAndEnabled()) return;
        _pressed = true;
        _dragged = false;
        // A press catches a glide where it is. A spring (a page to an entry, a spring back) goes on
        // until the finger actually drags, so a tap on an entry never leaves a page half done.
        _momentum = _velocity = _frameMove = glm::vec3(0.f);
        return;
    }
    // A release may arrive without its press, for instance when OnDisable cleared the state in
    // between.
    if (!_pressed) return;
    _pressed = false;
    // A tap ends here: no glide, no event and no restriction.
    if (!_dragged) return;
    _dragged = false;
    // The result is a distance: 900 units per second with momentumAmount 1 and dampenStrength 9
    // leaves 100 units to glide. With either condition false, the zero set at the press stands.
    if (dragEffect != UIDragEffect::None && dampenStrength > 0.f)
        _momentum = Constrain(_velocity) * (momentumAmount / dampenStrength);
    // Raised before the spring test, so a listener that starts a spring here keeps the restriction
    // from replacing it.
    onDragFinished.Raise();
    if (restrictWithinPanel && !SpringRunning())
        RestrictWithinBounds(dragEffect != UIDragEffect::MomentumAndSpring);
}

void UIScrollView::Drag(glm::vec2 screenDelta) {
    if (!_pressed || !isActiveAndEnabled()) return;
    UIPanel* p = panel();
    if (!p) return;
    const UIRoot* root = UIRoot::Find(transform());
    const float upp = root ? root->unitsPerPixel() : 1.f;
    glm::vec3 world(screenDelta * upp, 0.f);
    // Transformed as a vector, since a movement must not pick up the root's position. Without a
    // root, one pixel counts as one world unit.
    if (root) world = root->transform().localToWorldMatrix().ApplyVector(world);
    const Transform* parent = p->transform().parent();
    // The panel's localPosition is in its parent's space, so the movement has to be brought there
    // before it is added.
    glm::vec3 delta = Constrain(parent ? parent->worldToLocalMatrix().ApplyVector(world) : world);
    if (!_dragged) {
        _dragged = true;
        // Stopped before the first movement, or the spring and the finger would both be moving the
        // panel.
        if (auto* sp = GetComponent<SpringPanel>()) sp->SetEnabled(false);
        onDragStarted.Raise();
    }
    if (dragEffect == UIDragEffect::MomentumAndSpring && restrictWithinPanel) {
        // Further out of line the content follows the finger at half speed, so the limit is felt;
        // back towards it, at full speed.
        const glm::vec2 off = ConstrainOffset();
        // `off` is the move that would put the content right, so opposite signs mean the drag
        // leads further away. With off.x = -20, a delta.x of 8 becomes 4, while -8 stays as it is.
        if (off.x * delta.x < 0.f) delta.x *= 0.5f;
        if (off.y * delta.y < 0.f) delta.y *= 0.5f;
    }
    MoveRelative(delta);
}

void UIScrollView::MoveRelative(glm::vec3 delta) {
    UIPanel* p = panel();
    if (!p) return;
    p->MoveKeepingClip(p->transform().localPosition() + delta);
    _frameMove += delta;
}

bool UIScrollView::RestrictWithinBounds(bool instant) {
    UIPanel* p = panel();
    if (!p) return false;
    const glm::vec2 off = ConstrainOffset();
    if (off == glm::vec2(0.f)) return false;
    // Leftover glide would otherwise work against the correction.
    _momentum = glm::vec3(0.f);
    // The offset is measured in the panel's own space and must be converted before it is added to
    // localPosition.
    const glm::vec3 target =
        p->transform().localPosition() + UIMath::LocalVectorToParent(p->transform(), glm::vec3(off, 0.f));
    if (instant) {
        // A spring still running would pull the panel away again from where it is put here.
        if (auto* sp = GetComponent<SpringPanel>()) sp->SetEnabled(false);
        p->MoveKeepingClip(target);
    } else {
        SpringPanel::Begin(gameObject(), target, springStrength);
    }
    return true;
}

// Disabling in the middle of a drag drops it without raising onDragFinished; the later release
// finds _pressed false and does nothing.
void UIScrollView::OnDisable() {
    _pressed = _dragged = false;
    _momentum = _velocity = _frameMove = glm::vec3(0.f);
}

void UIScrollView::LateUpdate() {
    // Real time, so the glide also runs while game time is slowed or stopped.
    const float dt = Time::unscaledDeltaTime();
    if (_pressed) {
        // From rest, 10 units in 0.02 s is a speed of 500, so the estimate goes to 250 and, after
        // an equal frame, 375. A finger held still halves it each frame, so pausing before the
        // release leaves little glide. A zero dt is skipped, as it would divide by zero.
        if (dt > 0.f) _velocity += (_frameMove / dt - _velocity) * kVelocityBlend;
        _frameMove = glm::vec3(0.f);
        return;
    }
    _frameMove = glm::vec3(0.f);
    if (glm::length(_momentum) <= kNoMomentum) {
        _momentum = glm::vec3(0.f);
        return;
    }
    MoveRelative(UIMath::SpringDampen(_momentum, dampenStrength, dt));
    // MoveRelative has just counted the glide step as dragging; cleared so that it can't enter the
    // next drag's speed.
    _frameMove = glm::vec3(0.f);
    // Tested after each glide step, so content that passes the edge is caught in that frame. The
    // correction clears _momentum, which ends the glide.
    if (restrictWithinPanel && ConstrainOffset() != glm::vec2(0.f))
        RestrictWithinBounds(dragEffect != UIDragEffect::MomentumAndSpring);
}

}  // namespace engine

/*
 * Finds the entry of a scrolling list nearest to where the clip centre will end up, then springs
 * the scroll view's panel until that entry is centred. OnEnable looks up the scroll view and
 * subscribes to its onDragFinished; the end of a drag, or the first LateUpdate after enabling,
 * leads to Recenter, which hands its choice to CenterOn. Recenter has to read the scroll view's
 * momentum before CenterOn stops it. Without a scroll view that has a panel, both do nothing.
 */
#include "engine/ui/UICenterOnChild.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/Reflection.h"
#include "engine/ui/SpringPanel.h"
#include "engine/ui/UIMath.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollView.h"

namespace engine {

void UICenterOnChild::Reflect(TypeInfo<UICenterOnChild>& t) {
    t.Field("springStrength", &UICenterOnChild::springStrength)
        .Field("onCenter", &UICenterOnChild::onCenter)
        .Property("centeredObject", &UICenterOnChild::centeredObject)
        .Method("Recenter", &UICenterOnChild::Recenter)
        .Method("CenterOn", &UICenterOnChild::CenterOn);
}
FINBITE_REGISTER_COMPONENT(UICenterOnChild)

void UICenterOnChild::Awake() {
    EventDelegate::Validate(onCenter, "UICenterOnChild '" + gameObject().path() + "'");
}

void UICenterOnChild::OnEnable() {
    // The search starts at the parent object, so a UIScrollView on this object itself is not
    // picked.
    GameObject* above = gameObject().parentObject();
    _scrollView = above ? above->GetComponentInParent<UIScrollView>() : nullptr;
    if (UIScrollView* sv = _scrollView.get()) sv->onDragFinished.Add(this, &UICenterOnChild::OnDragFinished);
    _recenterPending = true;
}

void UICenterOnChild::OnDisable() {
    if (UIScrollView* sv = _scrollView.get())
        sv->onDragFinished.Remove(this, &UICenterOnChild::OnDragFinished);
    _recenterPending = false;
}

void UICenterOnChild::LateUpdate() {
    if (!_recenterPending) return;
    // Cleared before the attempt, so the request is spent even if Recenter finds no panel or no
    // active child.
    _recenterPending = false;
    Recenter();
}

void UICenterOnChild::OnDragFinished() {
    if (isActiveAndEnabled()) Recenter();
}

void UICenterOnChild::Recenter() {
    UIScrollView* sv = _scrollView.get();
    UIPanel* panel = sv ? sv->panel() : nullptr;
    if (!panel) return;
    // Where the clip centre will fall on the content once the glide is over: the content moves by the
    // momentum, so the centre moves the other way across it.
    glm::vec3 pick = panel->worldClipCenter();
    const Transform* panelParent = panel->transform().parent();
    const glm::vec3 glide = sv->currentMomentum();
    // Momentum is in the space of the panel's parent while pick is in world space, hence the
    // conversion. With an unscaled parent, a glide of +100 in x moves pick 100 to the left.
    pick -= panelParent ? panelParent->localToWorldMatrix().ApplyVector(glide) : glide;

    Transform* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& child : gameObject().children()) {
        if (!child->activeInHierarchy() || child->IsDestroying()) continue;
        const glm::vec3 d = child->transform().position() - pick;
        float dist;
        switch (sv->movement) {
            case UIScrollMovement::Horizontal:
                dist = std::fabs(d.x);
                break;
            case UIScrollMovement::Vertical:
                dist = std::fabs(d.y);
                break;
            default:
                dist = glm::length(glm::vec2(d));
                break;
        }
        // The strict comparison keeps the earlier child when two are equally far.
        if (dist < best) {
            best = dist;
            nearest = &child->transform();
        }
    }
    if (nearest) CenterOn(*nearest);
}

void UICenterOnChild::CenterOn(Transform& target) {
    UIScrollView* sv = _scrollView.get();
    UIPanel* panel = sv ? sv->panel() : nullptr;
    if (!panel) return;
    const Transform& pt = panel->transform();
    const glm::vec3 offsetWorld = target.position() - panel->worldClipCenter();
    const Transform* parent = pt.parent();
    // localPosition is relative to the panel's parent, so the world offset is brought into that
    // space before the two are combined.
    glm::vec3 offset = parent ? parent->worldToLocalMatrix().ApplyVector(offsetWorld) : offsetWorld;
    // The panel must not leave its scrolling axis, even if the target is off centre on the other
    // one.
    if (sv->movement == UIScrollMovement::Horizontal) offset.y = 0.f;
    if (sv->movement == UIScrollMovement::Vertical) offset.x = 0.f;
    offset.z = 0.f;
    sv->StopMomentum();
    // A target 300 units right of the centre gives the panel a goal 300 lower in x: the content
    // moves opposite to the offset.
    SpringPanel::Begin(panel->gameObject(), pt.localPosition() - offset, springStrength);

    // Recorded before the bindings run, so they can already read the new centeredObject().
    _centered = Ref<GameObject>(&target.gameObject());
    EventDelegate::Execute(onCenter, "UICenterOnChild '" + gameObject().path() + "'");
    // Read back through the Ref, as a binding may have changed it by centring another entry.
    if (GameObject* g = _centered.get()) centered.Raise(*g);
}

}  // namespace engine

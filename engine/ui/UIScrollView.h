#pragma once
// UIScrollView: drag to move a clipping panel's content. It sits on the panel's object; the content is
// everything under it (widgets on the panel's own object, such as a background, are not content).
// Touches reach it through its own object's widget (raycastTarget) or through UIDragScrollView on the
// content's widgets.
//
// Dragging moves the panel (UIPanel::MoveKeepingClip, so the content slides under the fixed clip region)
// along `movement`. On release the recent drag speed becomes momentum (dragEffect Momentum or
// MomentumAndSpring) that glides on and dies away (dampenStrength, real time); onDragFinished is raised.
// With restrictWithinPanel the content is then kept in line with the clip region (UIPanel::
// CalculateConstrainOffset): sprung back (MomentumAndSpring, SpringPanel) or stopped at the edge
// (Momentum, None); with MomentumAndSpring a drag that takes the content further out of line moves it at half
// speed. A spring already running when the drag finishes (a centre-on-child) takes precedence over the
// restriction. A press stops a glide where it is; a running spring stops only once the finger drags.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/render/Bounds.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

template <class T>
class TypeInfo;
class UIPanel;

enum class UIScrollMovement { Horizontal, Vertical, Unrestricted };
enum class UIDragEffect { None, Momentum, MomentumAndSpring };

class UIScrollView : public Behaviour, public UIEventHandler {
public:
    static void Reflect(TypeInfo<UIScrollView>& t);

    UIScrollMovement movement = UIScrollMovement::Horizontal;
    UIDragEffect dragEffect = UIDragEffect::MomentumAndSpring;
    bool restrictWithinPanel = true;
    float momentumAmount = 1.f;   // scales the glide after a release
    float dampenStrength = 9.f;   // how fast the glide dies away
    float springStrength = 13.f;  // how hard content springs back in line with the clip region

    Event<> onDragStarted;
    Event<> onDragFinished;

    UIPanel* panel() const;
    // The content's box in the panel's local space (empty at the panel's origin without content).
    Bounds bounds() const;
    bool isDragging() const { return _pressed && _dragged; }
    // The glide still to come, in the panel's parent space.
    glm::vec3 currentMomentum() const { return _momentum; }
    void StopMomentum() { _momentum = glm::vec3(0.f); }

    // What the notifications do; UIDragScrollView forwards its object's touches here.
    void Press(bool pressed);
    void Drag(glm::vec2 screenDelta);
    // Moves the content by `delta` (the panel's parent space), keeping the clip region in place.
    void MoveRelative(glm::vec3 delta);
    // Brings the content back in line with the clip region (see above); false if it already was.
    bool RestrictWithinBounds(bool instant);

    void OnPress(bool pressed) override { Press(pressed); }
    void OnDrag(glm::vec2 delta) override { Drag(delta); }

    void OnDisable() override;
    void LateUpdate() override;

private:
    glm::vec3 Constrain(glm::vec3 v) const;
    glm::vec2 ConstrainOffset() const;
    bool SpringRunning() const;

    bool _pressed = false;
    bool _dragged = false;
    glm::vec3 _momentum{0.f};
    glm::vec3 _velocity{0.f};   // recent drag speed, parent space units per second
    glm::vec3 _frameMove{0.f};  // dragged this frame
};

}  // namespace engine

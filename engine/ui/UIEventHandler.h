#pragma once
// UIEventHandler: the interface notifications a behaviour can receive from the UI camera. A behaviour
// takes part by deriving from it as well (class Joystick : public Behaviour, public UIEventHandler) and
// overriding what it needs; the UI camera sends each notification to every enabled behaviour on the
// object concerned that derives from this interface, in component order.
//
//   OnPress(true)   a touch went down on the object (its widget was the topmost hit);
//   OnPress(false)  that touch lifted or was cancelled (sent to the pressed object wherever the finger is);
//   OnClick()       it lifted over the same object without having been a drag (see UICamera's thresholds);
//   OnDragStart()   the touch moved beyond the drag threshold, once per press;
//   OnDrag(delta)   every frame the touch moved while dragging: the movement in screen pixels (the first
//                   call carries everything moved since the press, so dragged content keeps up with the
//                   finger);
//   OnDragEnd()     the dragging touch lifted (before OnPress(false));
//   OnScroll(delta) a scroll-wheel step over the object (only when a backend reports one,
//   UICamera::SendScroll).
//
// During any of them UICamera::currentTouch() describes the touch, UICamera::current() the camera.

#include <glm/vec2.hpp>

namespace engine {

class UIEventHandler {
public:
    virtual ~UIEventHandler() = default;

    virtual void OnPress(bool /*pressed*/) {}
    virtual void OnClick() {}
    virtual void OnDragStart() {}
    virtual void OnDrag(glm::vec2 /*delta*/) {}
    virtual void OnDragEnd() {}
    virtual void OnScroll(float /*delta*/) {}

protected:
    UIEventHandler() = default;
    UIEventHandler(const UIEventHandler&) = default;
    UIEventHandler& operator=(const UIEventHandler&) = default;
};

}  // namespace engine

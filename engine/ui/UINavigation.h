#pragma once
// UINavigation: the keyboard and controller focus of the interface. The focus is one control carrying a
// UIKeyNavigation; the arrow keys (a controller's pad and left stick arrive as the same keys and axes)
// move it to the nearest reachable control in that direction, or to the control's explicit neighbour, and
// Return or Space (a controller's A) presses it, exactly as a tap on it would: OnPress(true),
// OnPress(false), OnClick. The back key is not the focus's business.
//
// The focus shows as a ring around the control's widget, drawn over the whole interface, from the first
// navigation key on; a touch or a click hides it until the next key (the first key after that only shows
// the ring again, where the focus is, and moves nothing). While the ring shows, a focus that has become
// unreachable (its screen closed, a popup covers it) goes at once to the front-most reachable control that
// startsSelected, else to the top-left reachable one.
//
// The UI camera that dispatches touches runs Step once per frame, right after the touches. Main thread
// only; the state belongs to the app (Reset puts it back for tests).

#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderList.h"

namespace engine {

class StaticInfo;
class UICamera;
class UIKeyNavigation;

enum class UINavDirection { Up, Down, Left, Right };

class UINavigation {
public:
    UINavigation() = delete;

    // A control counts as lying in a direction when it is at most this much to the side per unit ahead.
    static constexpr float kCone = 2.f;
    // ... and when nothing does, how far to the side a control may be for want of a better one.
    static constexpr float kWideCone = 4.f;
    // How far a controller's stick must lean to count as one step.
    static constexpr float kStickStep = 0.5f;
    // The ring: a bright band inside a dark edge, so it shows on light and dark art alike. Sizes are
    // interface units (kept to at least a pixel or two on small screens).
    static constexpr float kRingThickness = 5.f;
    static constexpr float kRingEdge = 2.5f;
    static constexpr float kRingPadding = 7.f;  // around the widget
    static inline const Color kRingColor{1.f, 0.88f, 0.2f, 1.f};
    static inline const Color kRingEdgeColor{0.04f, 0.12f, 0.25f, 0.85f};

    // The focused control's object, or null.
    static GameObject* focused();
    // The ring shows (keys were used since the last touch).
    static bool ringVisible();
    // Focuses a control (showing the ring); null clears the focus. An object without an enabled
    // UIKeyNavigation is refused.
    static bool SetFocus(GameObject* object);

    // What the keys do; each shows the ring. Move returns whether the focus moved.
    static bool Move(UINavDirection direction);
    // Presses the focused control as a tap would; false when nothing is focused or reachable.
    static bool Submit(UICamera& camera);
    // The control the focus goes to when it has nowhere to be, or null.
    static UIKeyNavigation* DefaultControl();

    // One frame: touches hide the ring, keys move and press.
    static void Step(UICamera& camera);
    // The ring, in screen pixels, after everything else the interface draws.
    static void DrawRing(RenderList& out);

    // Forgets the focus and the ring (tests).
    static void Reset();

    static void Reflect(StaticInfo& s);

private:
    static void Refocus();
};

}  // namespace engine

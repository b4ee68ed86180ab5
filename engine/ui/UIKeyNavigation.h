#pragma once
// UIKeyNavigation: marks a control (a button, a toggle, any object with a touchable widget) as one the
// arrow keys and a game controller can reach. See UINavigation for how the focus moves.
//
//   startsSelected   the control to focus first when the focus has nowhere to be (a screen opens, a
//                    popup covers the focused control); among several, the front-most
//   onUp, onDown, onLeft, onRight   explicit neighbours; none: the nearest control in that direction
//
// A control is reachable only from its first frame on (once its screen has started), and only while a
// tap at the centre of its widget would reach it: active, enabled,
// visible, inside its panels' clip regions, not covered by anything that takes touches (a popup's
// backdrop), and not a disabled button. So a popup keeps the focus among its own controls with no
// extra setup.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class TypeInfo;
class UIWidget;

class UIKeyNavigation : public Behaviour {
public:
    static void Reflect(TypeInfo<UIKeyNavigation>& t);

    bool startsSelected = false;
    Ref<GameObject> onUp;
    Ref<GameObject> onDown;
    Ref<GameObject> onLeft;
    Ref<GameObject> onRight;

    // The widget a tap would hit: the object's own, else the first touchable one below it.
    UIWidget* widget() const;
    // Whether the focus may be on it now (see above).
    bool IsReachable() const;

    // The enabled controls of every world, in the order they were enabled.
    static const std::vector<UIKeyNavigation*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

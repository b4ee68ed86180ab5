#pragma once
// UIEventTrigger: scene-data bindings (EventDelegate lists) for the notifications of its object, for
// controls that act on press rather than on click (a dash button), or on release, or on drags:
//
//   { "type": "UIEventTrigger", "onPress": [ { "target": "../../Joystick:Joystick", "method":
//   "DashButtonTouched" } ] }
//
// The lists run when the object is pressed, released, clicked, starts and ends a drag. They are checked
// when the trigger wakes.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventDelegate.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

template <class T>
class TypeInfo;

class UIEventTrigger : public Behaviour, public UIEventHandler {
public:
    static void Reflect(TypeInfo<UIEventTrigger>& t);

    std::vector<EventDelegate> onPress;
    std::vector<EventDelegate> onRelease;
    std::vector<EventDelegate> onClick;
    std::vector<EventDelegate> onDragStart;
    std::vector<EventDelegate> onDragEnd;

    void Awake() override;
    void OnPress(bool pressed) override;
    void OnClick() override;
    void OnDragStart() override;
    void OnDragEnd() override;

private:
    std::string Owner() const;
};

}  // namespace engine

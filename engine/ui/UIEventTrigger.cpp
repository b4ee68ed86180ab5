/*
 * Runs lists of scene-data bindings in answer to the UI notifications of its object. Awake
 * validates the lists, and each handler then executes the one that matches its notification. Owner
 * supplies the label that both steps pass along with a list.
 */
#include "engine/ui/UIEventTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

void UIEventTrigger::Reflect(TypeInfo<UIEventTrigger>& t) {
    t.Field("onPress", &UIEventTrigger::onPress)
        .Field("onRelease", &UIEventTrigger::onRelease)
        .Field("onClick", &UIEventTrigger::onClick)
        .Field("onDragStart", &UIEventTrigger::onDragStart)
        .Field("onDragEnd", &UIEventTrigger::onDragEnd);
}
FINBITE_REGISTER_COMPONENT(UIEventTrigger)

std::string UIEventTrigger::Owner() const {
    // Built afresh at each call, so the path is the object's present one.
    return "UIEventTrigger '" + gameObject().path() + "'";
}

void UIEventTrigger::Awake() {
    const std::string owner = Owner();
    // Pointers let the loop go over the lists without copying them.
    for (const auto* list : {&onPress, &onRelease, &onClick, &onDragStart, &onDragEnd})
        EventDelegate::Validate(*list, owner);
}

void UIEventTrigger::OnPress(bool pressed) {
    EventDelegate::Execute(pressed ? onPress : onRelease, Owner());
}
void UIEventTrigger::OnClick() {
    EventDelegate::Execute(onClick, Owner());
}
void UIEventTrigger::OnDragStart() {
    EventDelegate::Execute(onDragStart, Owner());
}
void UIEventTrigger::OnDragEnd() {
    EventDelegate::Execute(onDragEnd, Owner());
}

}  // namespace engine

/*
 * Keeps a shared list of the enabled navigation controls and tells whether each can take the focus
 * now. Controls join the list in OnEnable and leave it in OnDisable. IsReachable checks the cheap
 * states first, then casts a ray at the centre of widget() and accepts the control if the hit lies
 * on it or below it.
 */
#include "engine/ui/UIKeyNavigation.h"

#include "engine/core/Reflection.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void UIKeyNavigation::Reflect(TypeInfo<UIKeyNavigation>& t) {
    t.Field("startsSelected", &UIKeyNavigation::startsSelected)
        .Field("onUp", &UIKeyNavigation::onUp)
        .Field("onDown", &UIKeyNavigation::onDown)
        .Field("onLeft", &UIKeyNavigation::onLeft)
        .Field("onRight", &UIKeyNavigation::onRight)
        .Property("IsReachable", &UIKeyNavigation::IsReachable)
        .Optional("onUp")
        .Optional("onDown")
        .Optional("onLeft")
        .Optional("onRight");
}
FINBITE_REGISTER_COMPONENT(UIKeyNavigation)

namespace {
std::vector<UIKeyNavigation*>& EnabledList() {
    // Allocated once and never freed, so components disabled during static destruction at exit
    // still find a live list.
    static auto* list = new std::vector<UIKeyNavigation*>;
    return *list;
}
}  // namespace

// This is the live list, not a copy: enabling or disabling a control while iterating over it
// invalidates the iterators.
const std::vector<UIKeyNavigation*>& UIKeyNavigation::Enabled() {
    return EnabledList();
}

void UIKeyNavigation::OnEnable() {
    EnabledList().push_back(this);
}

void UIKeyNavigation::OnDisable() {
    std::erase(EnabledList(), this);
}

UIWidget* UIKeyNavigation::widget() const {
    // An own widget that takes no raycasts is passed over, since a touch would land on a child
    // instead.
    if (UIWidget* own = GetComponent<UIWidget>(); own && own->raycastTarget) return own;
    for (UIWidget* w : GetComponentsInChildren<UIWidget>())
        if (w->raycastTarget) return w;
    return nullptr;
}

bool UIKeyNavigation::IsReachable() const {
    // Not before its first frame: the screen it belongs to may still be setting its controls up.
    if (!isActiveAndEnabled() || !HasStarted()) return false;
    // Applies only to objects with a UIButton; other controls go on to the widget tests.
    if (const UIButton* button = GetComponent<UIButton>(); button && !button->isEnabled()) return false;
    const UIWidget* w = widget();
    if (!w || !w->isVisible()) return false;
    const UIRoot* root = UIRoot::Find(w->transform());
    const UICamera* camera = UICamera::current();
    if (!root || !camera) return false;
    // Goes from world to interface to screen coordinates, because Raycast is given a screen point.
    const glm::vec3 screen = root->UIToScreen(root->WorldToUI(w->worldCenter()));
    const UICamera::Hit hit = camera->Raycast({screen.x, screen.y});
    if (!hit) return false;
    // The hit may be this object or anything below it.
    for (const GameObject* g = &hit.widget->gameObject(); g; g = g->parentObject())
        if (g == &gameObject()) return true;
    return false;
}

}  // namespace engine

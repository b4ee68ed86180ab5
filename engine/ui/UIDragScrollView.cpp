/*
 * Passes the presses and drags of its object on to a scroll view, and drops them when none is
 * found.
 */
#include "engine/ui/UIDragScrollView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIScrollView.h"

namespace engine {

void UIDragScrollView::Reflect(TypeInfo<UIDragScrollView>& t) {
    t.Field("scrollView", &UIDragScrollView::scrollView);
}
FINBITE_REGISTER_COMPONENT(UIDragScrollView)

UIScrollView* UIDragScrollView::Target() {
    // The result is kept in the field, so the hierarchy is searched again only while the field is
    // empty.
    if (!scrollView) scrollView = GetComponentInParent<UIScrollView>();
    return scrollView.get();
}

void UIDragScrollView::OnPress(bool pressed) {
    if (UIScrollView* sv = Target()) sv->Press(pressed);
}

void UIDragScrollView::OnDrag(glm::vec2 delta) {
    if (UIScrollView* sv = Target()) sv->Drag(delta);
}

}  // namespace engine

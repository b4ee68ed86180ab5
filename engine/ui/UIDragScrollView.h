#pragma once
// UIDragScrollView: lets the widgets inside a scroll view drag it. Put it beside a content widget (with
// raycastTarget) and its presses and drags go to `scrollView`, or when that is empty to the nearest
// UIScrollView above it. Taps still reach the object's other handlers (a button in a scrolling list),
// and a drag that went beyond the click threshold is no tap.

#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

template <class T>
class TypeInfo;
class UIScrollView;

class UIDragScrollView : public Behaviour, public UIEventHandler {
public:
    static void Reflect(TypeInfo<UIDragScrollView>& t);

    Ref<UIScrollView> scrollView;

    void OnPress(bool pressed) override;
    void OnDrag(glm::vec2 delta) override;

private:
    UIScrollView* Target();
};

}  // namespace engine

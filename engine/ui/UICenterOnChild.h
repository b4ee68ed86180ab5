#pragma once
// UICenterOnChild: on the content object of a scroll view (the parent of the entries, often a UIGrid),
// it brings one entry to the centre of the scroll view's clip region after every drag.
//
// Recenter(): picks the active child nearest to where the centre will be once the release's glide is
// done (along the scroll view's movement axes) and centres it. It runs by itself when a drag of the scroll
// view finishes, and once after the component is enabled (in its first LateUpdate, once the grid has laid
// the entries out).
// CenterOn(child): springs the scroll view's panel (SpringPanel, springStrength, real time) so that the
// child comes to the clip centre; the glide is cancelled. Paging is CenterOn with the next or previous entry.
// Each centring, at its start, records centeredObject() and runs the onCenter bindings (EventDelegate), then
// the C++ `centered` event with the entry's object.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventDelegate.h"

namespace engine {

template <class T>
class TypeInfo;
class Transform;
class UIScrollView;

class UICenterOnChild : public Behaviour {
public:
    static void Reflect(TypeInfo<UICenterOnChild>& t);

    float springStrength = 8.f;
    std::vector<EventDelegate> onCenter;

    Event<GameObject&> centered;

    GameObject* centeredObject() const { return _centered.get(); }
    UIScrollView* scrollView() const { return _scrollView.get(); }

    void Recenter();
    void CenterOn(Transform& target);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void OnDragFinished();

    Ref<UIScrollView> _scrollView;
    Ref<GameObject> _centered;
    bool _recenterPending = false;
};

}  // namespace engine

#pragma once
// UICamera: turns touches into interface notifications, and converts between screen pixels, interface
// units and world points.
//
// Frame point: a FramePhase::Dispatch hook, that is right after Input::BeginFrame and the posted work,
// before the fixed steps and before every Update, so behaviours see this frame's selected object and
// touches already dispatched. Only the first enabled UICamera of the world does this (a second one would
// deliver every touch twice); the others only convert.
//
// Each touch (the mouse is touch 0, see Input) has its own press target:
//   press    the topmost widget under the finger with raycastTarget set, visible (final alpha above zero),
//            inside its panels' clip regions: roots by depth, then the draw order of UIRenderer. Its object
//            gets OnPress(true) and becomes the selected object. A press that hits nothing goes to the
//            fall-through object instead (by default the root's object), which is then the selected object.
//   move     once the touch has moved more than dragThreshold pixels from where it went down, the pressed
//            object gets OnDragStart and then OnDrag every frame it moves. Moving more than clickThreshold
//            pixels makes the touch a drag (UITouch::isDrag).
//   lift     OnDragEnd (if it dragged), OnPress(false), then OnClick if the finger is over the pressed object
//            and the touch allows a click: clickNotification Always, or BasedOnDelta (what a drag start sets)
//            and not beyond clickThreshold; None never clicks. A cancelled touch does not click.
// The selected object stays the last one pressed until the next press.

#include <functional>
#include <map>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class TypeInfo;
class UIEventHandler;
class UIRoot;
class UIWidget;
class World;

enum class UIClickNotification { None, Always, BasedOnDelta };

// One touch as the interface follows it. Positions are screen pixels.
struct UITouch {
    int fingerId = -1;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};       // this frame's movement
    glm::vec2 totalDelta{0.f};  // since the press
    glm::vec2 pressPosition{0.f};
    Ref<GameObject> pressed;   // the press target (a widget's object, or the fall-through object)
    Ref<GameObject> current;   // what was under the finger when last tested (the press, the lift)
    bool dragStarted = false;  // beyond dragThreshold
    bool isDrag = false;       // beyond clickThreshold: not a tap any more
    // Handlers may change it during a notification (a draggable control that wants taps decided by
    // movement sets BasedOnDelta; one that never wants the tap sets None).
    UIClickNotification clickNotification = UIClickNotification::Always;
};

// A ray through the interface, in the world space of the interface's objects.
struct UIRay {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};
};

class UICamera : public Behaviour {
public:
    static void Reflect(TypeInfo<UICamera>& t);

    float dragThreshold = 5.f;    // screen pixels a touch moves before dragging starts
    float clickThreshold = 40.f;  // screen pixels beyond which a touch is no longer a tap

    // The camera delivering notifications now, else the first enabled one of the current world (or null).
    static UICamera* current();
    // The last press target (a widget's object, or the fall-through object); null before any press.
    static GameObject* selectedObject();
    // Where presses that hit no widget go: the object set with SetFallThrough while it lives, else the
    // current camera's root object.
    static GameObject* fallThrough();
    static void SetFallThrough(GameObject* object);
    // The touch being dispatched now; outside a notification, the last one dispatched (a blank touch before
    // any).
    static UITouch& currentTouch();
    // The world point where the last press landed: on the widget's plane, or on the root's when it hit
    // nothing.
    static glm::vec3 lastHit();

    // The root this camera converts for: the UIRoot above it, else the first active root.
    UIRoot* root() const;
    glm::vec3 ScreenToUI(glm::vec3 screen) const;
    glm::vec3 UIToScreen(glm::vec3 ui) const;
    // Interface units to the world space of the interface's objects, and back.
    glm::vec3 UIToWorld(glm::vec3 ui) const;
    glm::vec3 InterfaceWorldToUI(glm::vec3 world) const;
    // A screen point as a local position under `parent` (an interface object), on the root's plane.
    glm::vec3 ScreenToLocal(glm::vec2 screen, const Transform& parent) const;
    // Through the game's main camera (Camera::main()): a screen point to the game world, and a game world
    // point to interface units. Without a main camera, one warning and the point unchanged.
    glm::vec3 ScreenToWorld(glm::vec3 screen) const;
    glm::vec3 WorldToUI(glm::vec3 world) const;
    // The ray from in front of the interface through the screen point, straight into it (along +z of the
    // root).
    UIRay ScreenPointToRay(glm::vec2 screen) const;

    struct Hit {
        UIWidget* widget = nullptr;
        glm::vec3 point{0.f};  // on the widget's plane (or the root's, without a widget)
        explicit operator bool() const { return widget != nullptr; }
    };
    // The topmost touchable widget under the screen point, across every active root.
    Hit Raycast(glm::vec2 screen) const;

    // Sends a notification to every enabled UIEventHandler behaviour on the object, in component order.
    static void Notify(GameObject* object, const std::function<void(UIEventHandler&)>& send);
    // A scroll-wheel step: OnScroll(delta) to the object under the pointer (or the fall-through object).
    void SendScroll(float delta);

    // A tap at the screen point, delivered at once as a finger's press and lift there would be (the
    // keyboard focus presses its control this way).
    void SendTap(glm::vec2 screen);
    // One frame of touches, then the keyboard focus's keys (the Dispatch hook calls it).
    void ProcessTouches();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Press(UITouch& touch);
    void Move(UITouch& touch);
    void Release(UITouch& touch, bool canceled);
    GameObject* TargetOf(const Hit& hit) const;
    // Every held touch gets its release, as a cancelled one (no click).
    void LetGoOfEveryTouch();

    std::map<int, UITouch> _touches;
    bool _dispatchingTouches = false;
    bool _letGoAfterDispatch = false;
    World* _world = nullptr;
    int _hook = 0;
};

}  // namespace engine

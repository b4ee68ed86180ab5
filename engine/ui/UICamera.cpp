/*
 * Feeds touches to interface objects and converts points between screen, interface and world. A
 * hook per enabled camera calls ProcessTouches, which goes on only for the camera that current()
 * picks; it keeps one UITouch per finger and passes it through Press, Move and Release. Those find
 * targets with Raycast and deliver through Notify. The selected object, the last hit and the touch
 * being dispatched live in one Shared instance used by all cameras. Handlers may change the touch,
 * destroy objects or switch the camera off during delivery, so references are read again and
 * removals are postponed.
 */
#include "engine/ui/UICamera.h"

#include <algorithm>
#include <set>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {

// How far in front of the interface a ray starts.
constexpr float kRayDistance = 1000.f;
// Widgets at or below this final alpha are skipped by Raycast, so a nearly faded-out one does not
// block those behind it.
constexpr float kInvisibleAlpha = 0.001f;
// The finger of a tap sent by SendTap (no real finger has a negative id).
constexpr int kTapFinger = -2;

// State common to all cameras. The raw pointers in enabled rely on OnDisable removing each camera
// from the list.
struct Shared {
    std::vector<UICamera*> enabled;  // in the order they were enabled
    Ref<GameObject> selected;
    Ref<GameObject> fallThrough;
    glm::vec3 lastHit{0.f};
    UITouch lastTouch;
    UITouch* touch = nullptr;  // the touch being dispatched
    UICamera* dispatching = nullptr;
    bool warnedNoMainCamera = false;
};

// Never destroyed: cameras may go during static destruction.
Shared& S() {
    static auto* s = new Shared;
    return *s;
}

// Cameras of a world other than the current one may stay in the enabled list, but they are not
// chosen to dispatch.
bool Eligible(const UICamera& c) {
    return c.isActiveAndEnabled() && &c.gameObject().world() == World::CurrentOrNull();
}

// Screen <-> interface without a root: the default virtual screen centred on the screen.
glm::vec3 DefaultScreenToUI(glm::vec3 s) {
    // The screen's height spans kDefaultHeight units, with the origin at its centre: on a 1920 by
    // 1080 screen, pixel (960, 540) becomes (0, 0). The same factor serves both axes, so the width
    // in units follows the screen's shape.
    const float u = UIRoot::kDefaultHeight / static_cast<float>(Screen::height());
    return {(s.x - static_cast<float>(Screen::width()) * 0.5f) * u,
            (s.y - static_cast<float>(Screen::height()) * 0.5f) * u, s.z};
}

glm::vec3 DefaultUIToScreen(glm::vec3 ui) {
    const float p = static_cast<float>(Screen::height()) / UIRoot::kDefaultHeight;
    return {ui.x * p + static_cast<float>(Screen::width()) * 0.5f,
            ui.y * p + static_cast<float>(Screen::height()) * 0.5f, ui.z};
}

}  // namespace

void UICamera::Reflect(TypeInfo<UICamera>& t) {
    t.Field("dragThreshold", &UICamera::dragThreshold)
        .Field("clickThreshold", &UICamera::clickThreshold)
        .Method("ScreenToUI", &UICamera::ScreenToUI)
        .Method("UIToScreen", &UICamera::UIToScreen)
        .Method("ScreenToWorld", &UICamera::ScreenToWorld)
        .Method("WorldToUI", &UICamera::WorldToUI)
        .Method("SendScroll", &UICamera::SendScroll);
}
FINBITE_REGISTER_COMPONENT(UICamera)

UICamera* UICamera::current() {
    Shared& s = S();
    // During a delivery this stays the sending camera, even if a handler has just switched it off.
    if (s.dispatching) return s.dispatching;
    for (UICamera* c : s.enabled)
        if (Eligible(*c)) return c;
    return nullptr;
}

GameObject* UICamera::selectedObject() {
    return S().selected.get();
}

GameObject* UICamera::fallThrough() {
    Shared& s = S();
    if (s.fallThrough.IsAlive()) return s.fallThrough.get();
    if (UICamera* c = current())
        if (UIRoot* r = c->root()) return &r->gameObject();
    // Covers the case of no usable camera, or one that finds no root.
    const std::vector<UIRoot*> roots = UIRoot::ActiveRoots();
    return roots.empty() ? nullptr : &roots.front()->gameObject();
}

void UICamera::SetFallThrough(GameObject* object) {
    S().fallThrough = Ref<GameObject>(object);
}

UITouch& UICamera::currentTouch() {
    Shared& s = S();
    // A reference, so a handler that sets clickNotification changes the very touch that Release
    // will examine. Outside a dispatch it refers to the saved copy.
    return s.touch ? *s.touch : s.lastTouch;
}

glm::vec3 UICamera::lastHit() {
    return S().lastHit;
}

UIRoot* UICamera::root() const {
    // An inactive root above the camera is passed over in favour of the first active one.
    if (UIRoot* r = UIRoot::Find(transform()); r && r->isActiveAndEnabled()) return r;
    const std::vector<UIRoot*> roots = UIRoot::ActiveRoots();
    return roots.empty() ? nullptr : roots.front();
}

glm::vec3 UICamera::ScreenToUI(glm::vec3 screen) const {
    const UIRoot* r = root();
    return r ? r->ScreenToUI(screen) : DefaultScreenToUI(screen);
}

glm::vec3 UICamera::UIToScreen(glm::vec3 ui) const {
    const UIRoot* r = root();
    return r ? r->UIToScreen(ui) : DefaultUIToScreen(ui);
}

glm::vec3 UICamera::UIToWorld(glm::vec3 ui) const {
    const UIRoot* r = root();
    return r ? r->UIToWorld(ui) : ui;
}

glm::vec3 UICamera::InterfaceWorldToUI(glm::vec3 world) const {
    const UIRoot* r = root();
    return r ? r->WorldToUI(world) : world;
}

glm::vec3 UICamera::ScreenToLocal(glm::vec2 screen, const Transform& parent) const {
    const glm::vec3 ui = ScreenToUI(glm::vec3(screen, 0.f));
    return parent.InverseTransformPoint(UIToWorld({ui.x, ui.y, 0.f}));
}

glm::vec3 UICamera::ScreenToWorld(glm::vec3 screen) const {
    if (const Camera* main = Camera::main()) return main->ScreenToWorldPoint(screen);
    // ScreenToWorld and WorldToUI share this flag across all cameras, so together they log the
    // warning once.
    if (!S().warnedNoMainCamera) {
        S().warnedNoMainCamera = true;
        Debug::LogWarning("UICamera: no main camera to convert screen points to the world");
    }
    return screen;
}

glm::vec3 UICamera::WorldToUI(glm::vec3 world) const {
    const Camera* main = Camera::main();
    if (!main) {
        if (!S().warnedNoMainCamera) {
            S().warnedNoMainCamera = true;
            Debug::LogWarning("UICamera: no main camera to convert world points to the interface");
        }
        return world;
    }
    const glm::vec3 screen = main->WorldToScreenPoint(world);
    // The depth from the main camera is dropped, which puts the result on the interface plane.
    const glm::vec3 ui = ScreenToUI({screen.x, screen.y, 0.f});
    return {ui.x, ui.y, 0.f};
}

UIRay UICamera::ScreenPointToRay(glm::vec2 screen) const {
    const glm::vec3 ui = ScreenToUI(glm::vec3(screen, 0.f));
    UIRay ray;
    ray.origin = UIToWorld({ui.x, ui.y, -kRayDistance});
    // Two points are converted rather than a fixed direction, so the root's own rotation and scale
    // are reflected in the ray.
    const glm::vec3 through = UIToWorld({ui.x, ui.y, 0.f});
    const glm::vec3 d = through - ray.origin;
    const float len = glm::length(d);
    // Both points coincide if the root's transform flattens z; the default direction then avoids a
    // division by zero.
    ray.direction = len > 0.f ? d / len : glm::vec3(0.f, 0.f, 1.f);
    return ray;
}

UICamera::Hit UICamera::Raycast(glm::vec2 screen) const {
    Hit hit;
    std::vector<UIRoot*> roots = UIRoot::ActiveRoots();
    const UIRoot* own = root();
    // The answer for a miss, prepared up front: the point on the plane of this camera's own root,
    // or in default interface units when there is no root.
    hit.point = own ? own->UIToWorld(glm::vec3(glm::vec2(own->ScreenToUI(glm::vec3(screen, 0.f))), 0.f))
                    : DefaultScreenToUI(glm::vec3(screen, 0.f));
    // Highest root first, and within one the front-most widget first.
    for (auto r = roots.rbegin(); r != roots.rend(); ++r) {
        const UIRoot& ui = **r;
        const glm::vec3 p = ui.ScreenToUI(glm::vec3(screen, 0.f));
        // Each root has its own conversion, so the screen point is recomputed for each one.
        const glm::vec3 world = ui.UIToWorld({p.x, p.y, 0.f});
        const std::vector<UIRenderer::Entry> entries = UIRenderer::Collect(ui);
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
            const UIWidget& w = *e->widget;
            if (!w.raycastTarget || w.finalAlpha() <= kInvisibleAlpha) continue;
            if (!w.ContainsWorldPoint(world)) continue;
            if (e->panel && !e->panel->IsVisible(world)) continue;
            hit.widget = e->widget;
            // The point lies on the root's plane; setting the local z to zero moves it onto the
            // widget's plane, which may be offset or tilted.
            const glm::vec3 local = w.transform().InverseTransformPoint(world);
            hit.point = w.transform().TransformPoint({local.x, local.y, 0.f});
            return hit;
        }
    }
    return hit;
}

void UICamera::Notify(GameObject* object, const std::function<void(UIEventHandler&)>& send) {
    if (!object || object->IsDestroying() || !object->activeInHierarchy()) return;
    // Gathered first: a handler may add or destroy components of the object.
    std::vector<Ref<Behaviour>> receivers;
    // The list holds Behaviour references because liveness and enabled state are checked through
    // that type; the second cast finds those that also take notifications.
    for (const auto& c : object->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && dynamic_cast<UIEventHandler*>(b))
            receivers.emplace_back(b);
    for (const Ref<Behaviour>& r : receivers) {
        Behaviour* b = r.get();
        // Checked again just before sending, since an earlier receiver may have destroyed or
        // disabled this one.
        if (!b || !r.IsAlive() || !b->isActiveAndEnabled()) continue;
        send(*dynamic_cast<UIEventHandler*>(b));
    }
}

void UICamera::SendScroll(float delta) {
    const glm::vec3 mouse = Input::mousePosition();
    GameObject* target = TargetOf(Raycast({mouse.x, mouse.y}));
    Shared& s = S();
    UICamera* before = s.dispatching;
    // Makes current() return this camera inside OnScroll; the previous value is put back for
    // nested calls.
    s.dispatching = this;
    Notify(target, [delta](UIEventHandler& h) { h.OnScroll(delta); });
    s.dispatching = before;
}

GameObject* UICamera::TargetOf(const Hit& hit) const {
    return hit.widget ? &hit.widget->gameObject() : fallThrough();
}

void UICamera::Press(UITouch& t) {
    const Hit hit = Raycast(t.position);
    GameObject* target = TargetOf(hit);
    // A finger that begins again under a known id reuses its entry, so the fields of the previous
    // press are reset here.
    t.pressed = Ref<GameObject>(target);
    t.current = t.pressed;
    t.pressPosition = t.position;
    t.totalDelta = glm::vec2(0.f);
    t.dragStarted = false;
    t.isDrag = false;
    t.clickNotification = UIClickNotification::Always;
    Shared& s = S();
    // Set before the notification, so OnPress handlers already see the new selection and hit
    // point. They may also change clickNotification, which was reset above.
    s.selected = t.pressed;
    s.lastHit = hit.point;
    Notify(target, [](UIEventHandler& h) { h.OnPress(true); });
}

void UICamera::Move(UITouch& t) {
    if (t.delta == glm::vec2(0.f)) return;
    // This is the net displacement, so moving out and back shrinks it, while isDrag and
    // dragStarted stay set once reached.
    t.totalDelta += t.delta;
    const float moved = glm::length(t.totalDelta);
    if (moved > clickThreshold) t.isDrag = true;
    GameObject* pressed = t.pressed.get();
    if (!pressed) return;
    if (!t.dragStarted) {
        // With the default threshold of 5, a move of 3 pixels sends nothing. Another 4 in the same
        // direction makes 7, which sends OnDragStart and OnDrag with 7; a further 2 then sends
        // OnDrag with 2.
        if (moved <= dragThreshold) return;
        t.dragStarted = true;
        // Done before OnDragStart so that the handler has the last word. A None chosen in OnPress
        // is left alone.
        if (t.clickNotification == UIClickNotification::Always)
            t.clickNotification = UIClickNotification::BasedOnDelta;
        Notify(pressed, [](UIEventHandler& h) { h.OnDragStart(); });
        const glm::vec2 all = t.totalDelta;
        // The whole distance so far is sent, so the drag deltas add up to totalDelta. The target
        // is read again because OnDragStart may have destroyed it.
        Notify(t.pressed.get(), [all](UIEventHandler& h) { h.OnDrag(all); });
        return;
    }
    const glm::vec2 d = t.delta;
    Notify(pressed, [d](UIEventHandler& h) { h.OnDrag(d); });
}

void UICamera::Release(UITouch& t, bool canceled) {
    // Tested before the notifications, so a handler that moves or hides something does not change
    // what the finger was lifted over.
    t.current = Ref<GameObject>(TargetOf(Raycast(t.position)));
    if (t.dragStarted) Notify(t.pressed.get(), [](UIEventHandler& h) { h.OnDragEnd(); });
    Notify(t.pressed.get(), [](UIEventHandler& h) { h.OnPress(false); });
    // Evaluated after OnDragEnd and OnPress(false), so those handlers can still permit or forbid
    // the click.
    const bool allowed = t.clickNotification == UIClickNotification::Always ||
                         (t.clickNotification == UIClickNotification::BasedOnDelta && !t.isDrag);
    // The null check matters: without it, two empty references could compare as the same target.
    if (!canceled && allowed && t.pressed.get() && t.pressed == t.current)
        Notify(t.pressed.get(), [](UIEventHandler& h) { h.OnClick(); });
}

void UICamera::SendTap(glm::vec2 screen) {
    Shared& s = S();
    // A tap can be sent while another touch is being dispatched, so the outer camera and touch are
    // restored afterwards. The tap uses a local UITouch and stays out of _touches.
    UICamera* before = s.dispatching;
    UITouch* beforeTouch = s.touch;
    UITouch t;
    t.fingerId = kTapFinger;
    t.position = screen;
    s.dispatching = this;
    s.touch = &t;
    Press(t);
    Release(t, false);
    s.lastTouch = t;
    s.touch = beforeTouch;
    s.dispatching = before;
}

void UICamera::LetGoOfEveryTouch() {
    if (_touches.empty()) return;
    Shared& s = S();
    UICamera* before = s.dispatching;
    UITouch* beforeTouch = s.touch;
    s.dispatching = this;
    // Taken out first: a handler may switch this camera off again while it hears of its touch.
    std::map<int, UITouch> held = std::move(_touches);
    // A moved-from map has unspecified contents, so it is emptied explicitly.
    _touches.clear();
    for (auto& [id, t] : held) {
        s.touch = &t;
        Release(t, true);
        s.lastTouch = t;
    }
    s.touch = beforeTouch;
    s.dispatching = before;
}

void UICamera::ProcessTouches() {
    // Other enabled cameras have hooks too; this keeps a touch from being delivered more than
    // once.
    if (current() != this) return;
    Shared& s = S();
    s.dispatching = this;
    // The destructor clears the shared pointers on each way out, including the early return below.
    // Otherwise current() would go on returning this camera.
    struct Done {
        Shared& s;
        ~Done() {
            s.touch = nullptr;
            s.dispatching = nullptr;
        }
    } done{s};

    // A handler may switch this camera off (a tap that starts a scene change): the touches are then let go
    // of once the one being handled is done, never while the list of touches is being walked.
    _dispatchingTouches = true;
    std::set<int> seen;
    std::vector<int> finished;
    for (const Touch& in : Input::touches()) {
        seen.insert(in.fingerId);
        // An entry persists from press to lift, so the press target and total movement carry over
        // between frames.
        auto [it, fresh] = _touches.try_emplace(in.fingerId);
        UITouch& t = it->second;
        t.fingerId = in.fingerId;
        t.position = in.position;
        t.delta = in.deltaPosition;
        s.touch = &t;
        const bool lifting = in.phase == TouchPhase::Ended || in.phase == TouchPhase::Canceled;
        if (in.phase == TouchPhase::Began || fresh) {
            // A touch first seen in another phase (the mouse pressed while fingers were down) starts here
            // too.
            Press(t);
        } else {
            Move(t);
        }
        // A touch that begins and lifts within one frame gets both its press and its release here.
        // If a handler has switched the camera off, the release is left to LetGoOfEveryTouch,
        // which cancels it.
        if (lifting && !_letGoAfterDispatch) {
            Release(t, in.phase == TouchPhase::Canceled);
            finished.push_back(in.fingerId);
        }
        // Copied while the entry still exists, so currentTouch() stays usable after the entry is
        // erased.
        s.lastTouch = t;
        s.touch = nullptr;
        if (_letGoAfterDispatch) break;
    }
    // A touch that vanished without lifting (input was reset) is let go of, without a click.
    if (!_letGoAfterDispatch)
        for (auto& [id, t] : _touches)
            if (!seen.count(id)) {
                s.touch = &t;
                Release(t, true);
                s.lastTouch = t;
                s.touch = nullptr;
                finished.push_back(id);
            }
    // Erased after both loops, because removing an entry while _touches is being walked would
    // invalidate the iterator in use.
    for (int id : finished) _touches.erase(id);
    s.touch = nullptr;
    _dispatchingTouches = false;
    if (_letGoAfterDispatch) {
        // Both flags are cleared before the releases go out, so the next dispatch starts fresh.
        // The return skips the keyboard step for a camera that was switched off.
        _letGoAfterDispatch = false;
        LetGoOfEveryTouch();
        return;
    }
    UINavigation::Step(*this);
}

void UICamera::OnEnable() {
    // The order of enabling decides which camera dispatches: the first eligible one in this list.
    S().enabled.push_back(this);
    // Remembered so that OnDisable removes the hook from the same world it was added to.
    _world = &gameObject().world();
    _hook = _world->AddHook(FramePhase::Dispatch, [this] { ProcessTouches(); });
}

void UICamera::OnDisable() {
    Shared& s = S();
    // Touches held now are let go of, so nothing stays pressed: at once, or, when a handler of this very
    // camera's dispatch switched it off, as soon as that handler is done.
    if (_dispatchingTouches) {
        _letGoAfterDispatch = true;
    } else {
        // Runs before the camera leaves the list; LetGoOfEveryTouch names it as the dispatching
        // camera, so handlers still get it from current().
        LetGoOfEveryTouch();
    }
    std::erase(s.enabled, this);
    if (_world) _world->RemoveHook(_hook);
    _world = nullptr;
}

}  // namespace engine

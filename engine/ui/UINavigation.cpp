/*
 * Keeps one focused control for the whole app, moves it by keys or stick, presses it and draws a
 * ring around it. Step drives a frame: touches hide the ring, key and stick edges become calls to
 * Move and then Submit, and a lost focus is replaced last. Focus, ring flag and last stick
 * position live in one shared record that the static methods read and change. The stored focus may
 * have gone stale since it was set, so its users pass it through NavOf, and Move, Submit and Step
 * also check that it is reachable, falling back to DefaultControl.
 */
#include "engine/ui/UINavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIKeyNavigation.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {

// State that outlives a single call; `stick` has to survive from frame to frame, since a lean is
// recognised only by comparing two frames.
struct Shared {
    Ref<GameObject> focused;
    bool ringVisible = false;
    glm::vec2 stick{0.f};  // last frame's stick, for its steps
};

// Never destroyed: controls may go during static destruction.
Shared& S() {
    static auto* s = new Shared;
    return *s;
}

// Turns a possibly stale object into a usable control: null, an object being destroyed and a
// disabled control all give null. It does not test reachability, so callers that need it ask
// IsReachable themselves.
UIKeyNavigation* NavOf(GameObject* g) {
    if (!g || g->IsDestroying()) return nullptr;
    UIKeyNavigation* nav = g->GetComponent<UIKeyNavigation>();
    return nav && nav->enabled() ? nav : nullptr;
}

// The widget's centre in screen pixels.
glm::vec2 ScreenCentre(const UIKeyNavigation& nav) {
    const UIWidget* w = nav.widget();
    // Without a widget or a root the control counts as sitting at the screen origin in later
    // comparisons.
    if (!w) return glm::vec2(0.f);
    const UIRoot* root = UIRoot::Find(w->transform());
    if (!root) return glm::vec2(0.f);
    const glm::vec3 s = root->UIToScreen(root->WorldToUI(w->worldCenter()));
    return {s.x, s.y};
}

// Lists the enabled controls of the current world that can be reached now. With no current world
// nothing matches and the list is empty.
std::vector<UIKeyNavigation*> Reachable() {
    std::vector<UIKeyNavigation*> out;
    const World* world = World::CurrentOrNull();
    // Copied: nothing below changes the list, but a control's own checks must not be able to.
    const std::vector<UIKeyNavigation*> enabled = UIKeyNavigation::Enabled();
    for (UIKeyNavigation* nav : enabled)
        if (&nav->gameObject().world() == world && nav->IsReachable()) out.push_back(nav);
    return out;
}

// Front to back: the higher root, then the later widget in drawing order.
std::map<const UIWidget*, long> DrawOrder() {
    std::map<const UIWidget*, long> order;
    // One counter runs across all roots, so every entry of a later root gets a higher number than
    // those of an earlier one; higher means nearer the front.
    long i = 0;
    for (const UIRoot* root : UIRoot::ActiveRoots())
        for (const UIRenderer::Entry& e : UIRenderer::Collect(*root)) order[e.widget] = i++;
    return order;
}

// Unit vectors with y pointing up, matching the screen positions they are compared with; Move
// relies on length 1 for its distances.
glm::vec2 DirectionVector(UINavDirection d) {
    switch (d) {
        case UINavDirection::Up:
            return {0.f, 1.f};
        case UINavDirection::Down:
            return {0.f, -1.f};
        case UINavDirection::Left:
            return {-1.f, 0.f};
        case UINavDirection::Right:
            return {1.f, 0.f};
    }
    return {0.f, 0.f};
}

Ref<GameObject> Neighbour(const UIKeyNavigation& nav, UINavDirection d) {
    switch (d) {
        case UINavDirection::Up:
            return nav.onUp;
        case UINavDirection::Down:
            return nav.onDown;
        case UINavDirection::Left:
            return nav.onLeft;
        case UINavDirection::Right:
            return nav.onRight;
    }
    return {};
}

}  // namespace

GameObject* UINavigation::focused() {
    return S().focused.get();
}

bool UINavigation::ringVisible() {
    return S().ringVisible;
}

// Clearing leaves the ring flag alone, so while the ring shows, the next Step picks a default
// control again. Reachability is not tested here; Step replaces an unreachable focus while the
// ring is on.
bool UINavigation::SetFocus(GameObject* object) {
    Shared& s = S();
    if (!object) {
        s.focused.reset();
        return true;
    }
    if (!NavOf(object)) return false;
    s.focused = Ref<GameObject>(object);
    s.ringVisible = true;
    return true;
}

UIKeyNavigation* UINavigation::DefaultControl() {
    const std::vector<UIKeyNavigation*> reachable = Reachable();
    if (reachable.empty()) return nullptr;
    UIKeyNavigation* best = nullptr;
    const std::map<const UIWidget*, long> order = DrawOrder();
    const auto frontness = [&order](const UIKeyNavigation* nav) {
        const auto it = order.find(nav->widget());
        // Undrawn widgets rank below every drawn one, whose numbers start at 0, but can still win
        // if no drawn control has startsSelected.
        return it == order.end() ? -1L : it->second;
    };
    for (UIKeyNavigation* nav : reachable)
        if (nav->startsSelected && (!best || frontness(nav) > frontness(best))) best = nav;
    if (best) return best;
    // Top-left: the highest row, then the leftmost in it.
    glm::vec2 bestAt{0.f};
    for (UIKeyNavigation* nav : reachable) {
        const glm::vec2 at = ScreenCentre(*nav);
        // Heights within one pixel count as one row. With the best at (300, 500), a control at
        // (100, 499.5) is not higher but lies in the same row further left, so it takes over.
        const bool higher = !best || at.y > bestAt.y + 1.f;
        const bool sameRowLefter = best && std::fabs(at.y - bestAt.y) <= 1.f && at.x < bestAt.x;
        if (higher || sameRowLefter) {
            best = nav;
            bestAt = at;
        }
    }
    return best;
}

// Leaves the focus empty when nothing is reachable, and never changes the ring flag.
void UINavigation::Refocus() {
    Shared& s = S();
    UIKeyNavigation* fallback = DefaultControl();
    s.focused = Ref<GameObject>(fallback ? &fallback->gameObject() : nullptr);
}

// Tries, in order: replacing a lost focus, merely showing a hidden ring, the explicit neighbour,
// then a search by position. A lost focus is replaced even when the ring was hidden, and that uses
// up the key.
bool UINavigation::Move(UINavDirection direction) {
    Shared& s = S();
    const bool wasVisible = s.ringVisible;
    s.ringVisible = true;
    UIKeyNavigation* current = NavOf(s.focused.get());
    if (!current || !current->IsReachable()) {
        // Read before Refocus overwrites it, so that the result tells whether the focused object
        // really changed.
        GameObject* before = s.focused.get();
        Refocus();
        return s.focused.get() != before;
    }
    // The first key after a touch only shows where the focus is.
    if (!wasVisible) return false;

    // An explicit neighbour wins wherever it lies on screen; one that is unset, disabled or
    // unreachable falls through to the search.
    if (UIKeyNavigation* next = NavOf(Neighbour(*current, direction).get()); next && next->IsReachable()) {
        s.focused = Ref<GameObject>(&next->gameObject());
        return true;
    }
    const glm::vec2 from = ScreenCentre(*current);
    const glm::vec2 dir = DirectionVector(direction);
    const std::vector<UIKeyNavigation*> reachable = Reachable();
    // What lies within about 60 degrees of the direction first, straight ahead counting most; failing
    // that, what lies within about 75 degrees (a corner button above the end of a row).
    UIKeyNavigation* best = nullptr;
    for (const float cone : {kCone, kWideCone}) {
        float bestScore = std::numeric_limits<float>::max();
        for (UIKeyNavigation* nav : reachable) {
            if (nav == current) continue;
            const glm::vec2 v = ScreenCentre(*nav) - from;
            const float along = glm::dot(v, dir);
            // Also drops controls level with the current one or at the same spot: at least one
            // pixel ahead is required.
            if (along < 1.f) continue;  // not in that direction
            const float across = std::fabs(v.x * dir.y - v.y * dir.x);
            if (across > cone * along) continue;
            // Sideways distance costs double. A control 100 ahead and 150 aside scores 400 and
            // loses to one 300 straight ahead; one 100 ahead and 300 aside passes only the wide
            // cone. On a tie the earlier control stays.
            const float score = along + 2.f * across;
            if (score < bestScore) {
                bestScore = score;
                best = nav;
            }
        }
        if (best) break;
    }
    if (!best) return false;
    s.focused = Ref<GameObject>(&best->gameObject());
    return true;
}

// Presses only a control whose ring was already showing: a key that had to refocus or bring the
// ring back returns false without a tap. True means the tap was sent, not that something reacted.
bool UINavigation::Submit(UICamera& camera) {
    Shared& s = S();
    const bool wasVisible = s.ringVisible;
    s.ringVisible = true;
    UIKeyNavigation* current = NavOf(s.focused.get());
    if (!current || !current->IsReachable()) {
        Refocus();
        return false;
    }
    if (!wasVisible) return false;
    camera.SendTap(ScreenCentre(*current));
    return true;
}

void UINavigation::Step(UICamera& camera) {
    Shared& s = S();
    // Runs before the keys are read, so a key in the same frame as a new touch finds the ring
    // hidden and just brings it back.
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began) s.ringVisible = false;

    // The stick counts when it leans past kStickStep, once per lean; while an arrow key is held the axes
    // report the keys, which have already counted.
    const bool arrowHeld = Input::GetKey(Key::Left) || Input::GetKey(Key::Right) || Input::GetKey(Key::Up) ||
                           Input::GetKey(Key::Down);
    const glm::vec2 stick{Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
    const auto leaned = [&](float now, float before) {
        // Going from 0.3 to 0.7 counts, from 0.7 to 0.9 does not; the stick must first fall below
        // 0.5 again.
        return std::fabs(now) >= kStickStep && std::fabs(before) < kStickStep;
    };
    std::vector<UINavDirection> steps;
    if (Input::GetKeyDown(Key::Up)) steps.push_back(UINavDirection::Up);
    if (Input::GetKeyDown(Key::Down)) steps.push_back(UINavDirection::Down);
    if (Input::GetKeyDown(Key::Left)) steps.push_back(UINavDirection::Left);
    if (Input::GetKeyDown(Key::Right)) steps.push_back(UINavDirection::Right);
    if (!arrowHeld) {
        if (leaned(stick.y, s.stick.y)) steps.push_back(stick.y > 0.f ? UINavDirection::Up : UINavDirection::Down);
        if (leaned(stick.x, s.stick.x))
            steps.push_back(stick.x > 0.f ? UINavDirection::Right : UINavDirection::Left);
    }
    // Stored even while an arrow key is held, so an axis still past the threshold after the key's
    // release is not taken for a new lean.
    s.stick = stick;

    // Only where there is something to reach: a stage with no reachable controls keeps its keys.
    const bool anyKey = !steps.empty() || Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space);
    if (anyKey && (NavOf(s.focused.get()) || DefaultControl())) {
        // Moves come before the press: with the ring showing, Right and Return in one frame press
        // the control that Right led to.
        for (UINavDirection d : steps) Move(d);
        if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space)) Submit(camera);
    }

    // Also runs in frames without keys, and after them, so a focus lost in either case is replaced
    // before Step returns.
    if (s.ringVisible) {
        const UIKeyNavigation* current = NavOf(s.focused.get());
        if (!current || !current->IsReachable()) Refocus();
    }
}

void UINavigation::DrawRing(RenderList& out) {
    const Shared& s = S();
    if (!s.ringVisible) return;
    const UIKeyNavigation* nav = NavOf(s.focused.get());
    const UIWidget* w = nav && nav->isActiveAndEnabled() ? nav->widget() : nullptr;
    if (!w || !w->isVisible()) return;
    const UIRoot* root = UIRoot::Find(w->transform());
    if (!root) return;
    // Inverted limits, so the first corner sets both. The result is an upright box on screen, even
    // around a rotated widget.
    glm::vec2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    for (const glm::vec3& corner : w->worldCorners()) {
        const glm::vec3 p = root->UIToScreen(root->WorldToUI(corner));
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    const float px = root->pixelsPerUnit();
    // At 0.3 pixels per unit the band would be 1.5 and the edge 0.75 pixels; the minimums raise
    // them to 2 and 1.
    const float band = std::max(kRingThickness * px, 2.f);
    const float edge = std::max(kRingEdge * px, 1.f);
    lo -= kRingPadding * px;
    hi += kRingPadding * px;
    // A slow pulse, on real time so it breathes while the game is paused.
    Color c = kRingColor;
    // Alpha swings between 0.7 and 1.
    c.a = 0.85f + 0.15f * static_cast<float>(std::sin(Time::unscaledTime() * 5.0));
    // Draws a hollow frame of thickness `t` inward from the box a-b. The side bars stop short of
    // the top and bottom ones, since overlapping translucent corners would look denser.
    const auto frame = [&out](glm::vec2 a, glm::vec2 b, float t, Color colour) {
        const auto bar = [&out, colour](glm::vec2 p, glm::vec2 q) {
            const glm::vec2 corners[4] = {{p.x, p.y}, {q.x, p.y}, {q.x, q.y}, {p.x, q.y}};
            out.Quad(nullptr, corners, colour);
        };
        bar({a.x, a.y}, {b.x, a.y + t});          // bottom
        bar({a.x, b.y - t}, {b.x, b.y});          // top
        bar({a.x, a.y + t}, {a.x + t, b.y - t});  // left
        bar({b.x - t, a.y + t}, {b.x, b.y - t});  // right
    };
    // The dark frame goes first, one edge further out and two edges thicker. At one pixel per unit
    // it is 10 wide and the bright 5 covers its middle, leaving 2.5 dark on each side.
    frame(lo - edge, hi + edge, band + 2.f * edge, kRingEdgeColor);
    frame(lo, hi, band, c);
}

void UINavigation::Reset() {
    Shared& s = S();
    s.focused.reset();
    s.ringVisible = false;
    // A stick still held over counts as a new lean in the next Step.
    s.stick = glm::vec2(0.f);
}

void UINavigation::Reflect(StaticInfo& s) {
    RegisterEnum<UINavDirection>("UINavDirection", {{"Up", UINavDirection::Up},
                                                    {"Down", UINavDirection::Down},
                                                    {"Left", UINavDirection::Left},
                                                    {"Right", UINavDirection::Right}});
    s.Property("focused", [] { return focused(); })
        .Property("ringVisible", [] { return ringVisible(); })
        .Method("SetFocus", [](GameObject* g) { return SetFocus(g); })
        .Method("Move", [](UINavDirection d) { return Move(d); })
        .Method("Reset", [] { Reset(); });
}
FINBITE_REGISTER(RegisterStatic("UINavigation", &UINavigation::Reflect))

}  // namespace engine

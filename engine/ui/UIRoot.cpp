/*
 * Connects an interface tree to the screen, the frame and the renderer. Enabling a root puts it in
 * a shared list, hooks its layout pass into its world and adds a layer to the current renderer;
 * disabling takes these back. The unit conversions all derive from height(), which reads the
 * screen size on each call, so a new resolution takes effect without a refresh.
 */
#include "engine/ui/UIRoot.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/UIAnchor.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {

// Enabled roots in the order they were enabled. Never destroyed: roots may go during static destruction.
std::vector<UIRoot*>& Enabled() {
    static auto* list = new std::vector<UIRoot*>;
    return *list;
}

// Keeps height() above zero for a zero or negative manualHeight, since pixelsPerUnit() divides by
// a value derived from it.
float SafeHeight(float h) {
    return h > 0.f ? h : UIRoot::kDefaultHeight;
}

}  // namespace

void UIRoot::Reflect(TypeInfo<UIRoot>& t) {
    t.Field("manualHeight", &UIRoot::manualHeight)
        .Field("minimumWidth", &UIRoot::minimumWidth)
        .Field("depth", &UIRoot::depth)
        .Property("width", &UIRoot::width)
        .Property("height", &UIRoot::height)
        .Property("unitsPerPixel", &UIRoot::unitsPerPixel)
        .Method("ScreenToUI", &UIRoot::ScreenToUI)
        .Method("UIToScreen", &UIRoot::UIToScreen)
        .Method("UpdateLayout", &UIRoot::UpdateLayout);
}
FINBITE_REGISTER_COMPONENT(UIRoot)

float UIRoot::height() const {
    const float h = SafeHeight(manualHeight);
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    // With manualHeight 750 and minimumWidth 1200 on a 1024 x 768 screen, 750 * 4/3 = 1000 is too
    // narrow, so the height becomes 1200 / (4/3) = 900 and width() comes out at 1200.
    return minimumWidth > 0.f && h * aspect < minimumWidth ? minimumWidth / aspect : h;
}

float UIRoot::width() const {
    return height() * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

float UIRoot::unitsPerPixel() const {
    return height() / static_cast<float>(Screen::height());
}

// On a 2000 x 1500 screen with height 750 a pixel is 0.5 units, so pixel (1500, 750) maps to (250,
// 0). UIToScreen is the exact reverse and must change along with this.
glm::vec3 UIRoot::ScreenToUI(glm::vec3 screen) const {
    const float u = unitsPerPixel();
    return {(screen.x - static_cast<float>(Screen::width()) * 0.5f) * u,
            (screen.y - static_cast<float>(Screen::height()) * 0.5f) * u, screen.z};
}

glm::vec3 UIRoot::UIToScreen(glm::vec3 ui) const {
    const float p = pixelsPerUnit();
    return {ui.x * p + static_cast<float>(Screen::width()) * 0.5f,
            ui.y * p + static_cast<float>(Screen::height()) * 0.5f, ui.z};
}

glm::vec3 UIRoot::UIToWorld(glm::vec3 ui) const {
    return transform().TransformPoint(ui);
}

glm::vec3 UIRoot::WorldToUI(glm::vec3 world) const {
    return transform().InverseTransformPoint(world);
}

std::vector<UIRoot*> UIRoot::ActiveRoots() {
    std::vector<UIRoot*> out;
    // Without a current world this is null, which no root's world address equals, so the list
    // comes back empty.
    const World* current = World::CurrentOrNull();
    for (UIRoot* r : Enabled())
        if (r->isActiveAndEnabled() && &r->gameObject().world() == current) out.push_back(r);
    std::stable_sort(out.begin(), out.end(),
                     [](const UIRoot* a, const UIRoot* b) { return a->depth < b->depth; });
    return out;
}

UIRoot* UIRoot::Find(const Transform& t) {
    return t.gameObject().GetComponentInParent<UIRoot>();
}

void UIRoot::UpdateLayout() {
    GameObject& g = gameObject();
    // Sizes first (a label that resizes to its text), then what is placed by them.
    for (UIWidget* w : g.GetComponentsInChildren<UIWidget>())
        if (w->isActiveAndEnabled()) w->UpdateLayout();
    for (UIGrid* grid : g.GetComponentsInChildren<UIGrid>())
        if (grid->isActiveAndEnabled() && grid->repositionNow) grid->Reposition();
    for (UIAnchor* anchor : g.GetComponentsInChildren<UIAnchor>())
        if (anchor->isActiveAndEnabled()) anchor->ApplyIfChanged();
}

void UIRoot::Draw(RenderList& out) const {
    UIRenderer::Draw(*this, out);
}

void UIRoot::OnEnable() {
    Enabled().push_back(this);
    // Remembered so that OnDisable removes the hook from the same world it was added to. The hook
    // and the layer both capture `this`, so they must be gone before the root is.
    _world = &gameObject().world();
    _lateHook = _world->AddHook(FramePhase::Late, [this] { UpdateLayout(); });
    if (WorldRenderer* renderer = WorldRenderer::Current()) {
        _renderer = renderer;
        // Every root adds a layer, and the first active one draws them all, so roots stack by depth
        // rather than by the order they were enabled in.
        _layer = renderer->AddLayer([this](RenderList& out) {
            for (const UIRoot* r : ActiveRoots()) {
                // Roots attached to another renderer don't count when looking for the first. With
                // roots A (depth 0) and B (depth 5) on one renderer, A's layer finds itself and
                // draws both, while B's finds A and returns without drawing.
                if (r->_renderer != _renderer) continue;
                if (r == this) UIRenderer::DrawAll(out);
                return;
            }
        });
    }
}

// Clearing both pointers makes a second call harmless: _lateHook and _layer mean something only
// while their owner is set.
void UIRoot::OnDisable() {
    std::erase(Enabled(), this);
    if (_world) _world->RemoveHook(_lateHook);
    _world = nullptr;
    // A renderer that is no longer current may be gone already; its layers went with it.
    if (_renderer && WorldRenderer::Current() == _renderer) _renderer->RemoveLayer(_layer);
    _renderer = nullptr;
}

}  // namespace engine

#pragma once
// UIRoot: the top of an interface tree, on the object that holds it.
//
// The interface is laid out on a virtual screen `manualHeight` (750) units high and as wide as the screen's
// aspect asks (width = manualHeight x screen width / screen height; see minimumWidth for narrow screens),
// with its origin at the centre of the
// screen and y up, whatever the real resolution: a widget 375 units above the root's origin touches the top
// of every screen. Interface units are the root's local space; the root's transform normally stays at the
// origin, unscaled (it may be moved: every conversion goes through it).
//
// Frame points, per enabled root:
//   FramePhase::Late    the layout pass over its tree: widgets' own layout (labels' sizes), then grids with
//                       repositionNow set, then anchors whose inputs changed;
//   FramePhase::Render  the interface is drawn after the world (a layer of WorldRenderer::Current()):
//                       every root, lowest `depth` first, each in its panels' and widgets' order
//                       (UIRenderer).
// A root enabled while no WorldRenderer is current is not drawn by one; Draw() still draws it on demand.

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/RenderList.h"

namespace engine {

template <class T>
class TypeInfo;
class World;
class WorldRenderer;

class UIRoot : public Behaviour {
public:
    static void Reflect(TypeInfo<UIRoot>& t);
    static constexpr float kDefaultHeight = 750.f;

    float manualHeight = kDefaultHeight;
    // With a width above 0, the virtual screen is never narrower than that: on a screen narrower than
    // minimumWidth / manualHeight (a tablet, for an interface laid out for 16:9) it grows taller instead,
    // so a layout made for the wider shape is all on the screen, a little smaller.
    float minimumWidth = 0.f;
    int depth = 0;  // roots draw lowest first; touches try the highest first

    // The virtual screen in interface units.
    float height() const;
    float width() const;
    glm::vec2 size() const { return {width(), height()}; }
    // Interface units per screen pixel, and the reverse.
    float unitsPerPixel() const;
    float pixelsPerUnit() const { return 1.f / unitsPerPixel(); }

    // Screen pixels (bottom-left origin) <-> interface units (centre origin); z is kept.
    glm::vec3 ScreenToUI(glm::vec3 screen) const;
    glm::vec3 UIToScreen(glm::vec3 ui) const;
    glm::vec2 ScreenVectorToUI(glm::vec2 pixels) const { return pixels * unitsPerPixel(); }
    // Interface units <-> the world space the interface objects' transforms live in.
    glm::vec3 UIToWorld(glm::vec3 ui) const;
    glm::vec3 WorldToUI(glm::vec3 world) const;

    // The enabled roots of the current world, lowest depth first (ties in the order they were enabled).
    static std::vector<UIRoot*> ActiveRoots();
    // The root above `t` (on its object or an ancestor), or null.
    static UIRoot* Find(const Transform& t);

    // Runs the layout pass now (it also runs by itself at FramePhase::Late).
    void UpdateLayout();
    // Appends this root's interface to `out` in screen pixels.
    void Draw(RenderList& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    World* _world = nullptr;
    int _lateHook = 0;
    WorldRenderer* _renderer = nullptr;
    int _layer = 0;
};

}  // namespace engine

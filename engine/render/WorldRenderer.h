#pragma once
// WorldRenderer: turns the world into a RenderList once a frame, at the render point of the frame
// (FramePhase::Render). It draws nothing itself and needs no display, so headless tests can read
// exactly what a backend would draw.
//
// A frame's list, in order:
//   1. the clear colour: the background of the first enabled camera by depth (black without one);
//   2. for every enabled camera by depth, every enabled sprite renderer on an active object and every
//      enabled particle emitter's particles, sorted by sorting layer, then sortingOrder, then creation
//      order, as quads in screen pixels (what lies outside the screen or the camera's clip range in z
//      is left out). Later cameras draw over earlier ones; their background is not drawn;
//   3. the layers added with AddLayer, in the order they were added (the interface);
//   4. OnOverlayGUI of every started, enabled behaviour on an active object, by OverlayDepth from the
//      highest to the lowest (so the lowest is on top of everything), in hierarchy order within a depth;
//      they add their commands to CurrentList().
//
// A sprite's quad is its rectangle around the pivot, sized by its pixels per unit, mapped by the
// object's whole world matrix (position, rotation, the parents' scale and its sign, so a negative
// scale mirrors) and then by the camera. flipX / flipY mirror the picture about the pivot. The
// renderer's colour tints every corner.
//
// A particle is its emitter's sprite at `size` times the sprite's natural size, turned by the
// particle's rotation, around its centre; particles simulated in the emitter's local space also take
// the emitter's rotation and scale. Particles draw oldest first, at their emitter's place in the order
// (sorting layer "Default", the emitter's sortingOrder).
//
// Sorting layers are named back to front with SetSortingLayers (just "Default" unless the game says
// otherwise); a renderer whose layer is not in the list sorts with "Default", with one warning per name.
//
// Headless runs stay cheap: the runtime builds the list each frame only while buildEveryFrame is set
// (the window sets it); a headless screenshot calls Build itself for the frame it pictures.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/RenderList.h"

namespace engine {

class Behaviour;
class Camera;
class ParticleEmitter;
class SpriteRenderer;
class World;

class WorldRenderer {
public:
    using Layer = std::function<void(RenderList&)>;

    explicit WorldRenderer(World& world);
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // The renderer the running game uses (the runtime's), or null.
    static WorldRenderer* Current() { return s_current; }
    static void SetCurrent(WorldRenderer* renderer) { s_current = renderer; }

    // Fills list() afresh from the world as it is now.
    void Build();
    // The last list built.
    const RenderList& list() const { return _list; }
    // The list being filled, for overlays and layers; null outside Build.
    RenderList* CurrentList() { return _building ? &_list : nullptr; }
    // Time::frameCount() at the last Build, or -1 before the first.
    std::int64_t builtFrame() const { return _builtFrame; }

    // Interface layers, drawn after the world cameras in the order added. Returns an id for RemoveLayer.
    int AddLayer(Layer layer);
    void RemoveLayer(int id);

    // Sorting layer names, back to front. "Default" is added at the front if missing.
    void SetSortingLayers(std::vector<std::string> names);
    const std::vector<std::string>& sortingLayers() const { return _sortingLayers; }

    bool buildEveryFrame() const { return _buildEveryFrame; }
    void SetBuildEveryFrame(bool value) { _buildEveryFrame = value; }

    // What the last Build drew from the world (not the layers): quads of sprites and of particles.
    std::size_t spriteQuads() const { return _spriteQuads; }
    std::size_t particleQuads() const { return _particleQuads; }

private:
    struct Item {
        int layer = 0;
        int order = 0;
        std::uint64_t id = 0;  // creation order
        SpriteRenderer* sprite = nullptr;
        ParticleEmitter* emitter = nullptr;
    };
    struct LayerEntry {
        int id;
        Layer fn;
    };

    int LayerIndex(const std::string& name);
    void DrawCamera(const Camera& camera, const std::vector<Item>& items);

    World& _world;
    RenderList _list;
    std::vector<LayerEntry> _layers;
    int _nextLayer = 1;
    std::vector<std::string> _sortingLayers{"Default"};
    std::set<std::string, std::less<>> _warnedLayers;
    std::vector<Item> _items;           // reused between frames
    std::vector<Behaviour*> _overlays;  // reused between frames
    bool _building = false;
    bool _buildEveryFrame = false;
    std::int64_t _builtFrame = -1;
    std::size_t _spriteQuads = 0;
    std::size_t _particleQuads = 0;
    static inline WorldRenderer* s_current = nullptr;
};

}  // namespace engine

/*
 * Builds the draw list for a frame from the world's sprites, particles, extra layers and overlays.
 * Build gathers the drawable components in one pass, sorts them, and hands the same sorted items
 * to DrawCamera for each camera. DrawCamera turns them into screen-space quads and skips those out
 * of depth range or off screen. The added layers run after the cameras, and the overlay callbacks
 * come last. Removing a layer depends on the building flag, which stays set for the whole of
 * Build.
 */
#include "engine/render/WorldRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// World to screen for one camera: screen = origin + ax * (p.x - at.x) + ay * (p.y - at.y). The
// camera's projection is affine, so three of its own conversions give it exactly; sampling around
// the camera's position keeps precision far from the world's origin.
struct Projection {
    glm::vec2 at{0.f};
    glm::vec2 origin{0.f};
    glm::vec2 ax{1.f, 0.f};
    glm::vec2 ay{0.f, 1.f};

    glm::vec2 operator()(glm::vec2 p) const { return origin + ax * (p.x - at.x) + ay * (p.y - at.y); }
};

// Samples the camera's position and the points one unit along x and y; the differences are the
// screen steps per world unit. If one unit right moves 50 pixels, a point two units right of the
// camera lands 100 pixels from the origin.
Projection ProjectionOf(const Camera& camera) {
    const glm::vec3 c = camera.transform().position();
    const glm::vec3 s0 = camera.WorldToScreenPoint({c.x, c.y, c.z});
    const glm::vec3 sx = camera.WorldToScreenPoint({c.x + 1.f, c.y, c.z});
    const glm::vec3 sy = camera.WorldToScreenPoint({c.x, c.y + 1.f, c.z});
    Projection p;
    p.at = {c.x, c.y};
    p.origin = {s0.x, s0.y};
    p.ax = glm::vec2(sx.x, sx.y) - p.origin;
    p.ay = glm::vec2(sy.x, sy.y) - p.origin;
    return p;
}

// True when the quad's box misses the screen entirely, or it covers no area (a scale of zero, as a
// pop-in tween starts): either way there is nothing to draw.
bool OffScreen(const glm::vec2 (&q)[4], float width, float height) {
    const glm::vec2 u = q[1] - q[0], v = q[3] - q[0];
    // The cross product of two adjacent edges is the quad's area in square pixels, up to sign, so
    // mirrored quads pass too. It needs q[1] and q[3] to be the neighbours of q[0].
    if (std::fabs(u.x * v.y - u.y * v.x) < 1e-6f) return true;
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q[i].x);
        x1 = std::max(x1, q[i].x);
        y0 = std::min(y0, q[i].y);
        y1 = std::max(y1, q[i].y);
    }
    // NaN corners (a degenerate transform) fail every comparison: leave them out too.
    return !(x1 >= 0.f && x0 <= width && y1 >= 0.f && y0 <= height);
}

// Both limits are inclusive. A NaN depth fails the test and is left out.
bool InDepthRange(float z, const Camera::View& view) { return z >= view.nearZ && z <= view.farZ; }

}  // namespace

WorldRenderer::WorldRenderer(World& world) : _world(world) {}

WorldRenderer::~WorldRenderer() {
    // Cleared only if it still points here, so destroying one renderer does not unset another that
    // has become current.
    if (s_current == this) s_current = nullptr;
}

int WorldRenderer::AddLayer(Layer layer) {
    // Ids only count up, so a removed layer's id is not handed out again and a late RemoveLayer
    // cannot hit a newer layer.
    const int id = _nextLayer++;
    _layers.push_back({id, std::move(layer)});
    return id;
}

void WorldRenderer::RemoveLayer(int id) {
    for (auto it = _layers.begin(); it != _layers.end(); ++it) {
        if (it->id != id) continue;
        // A layer may remove itself (or another) while the list is built: blank it, compact later.
        if (_building)
            it->fn = nullptr;
        else
            _layers.erase(it);
        return;
    }
}

void WorldRenderer::SetSortingLayers(std::vector<std::string> names) {
    // "Default" must be in the list because unknown names fall back to it. If missing it goes
    // first, behind the other layers.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    _sortingLayers = std::move(names);
    // Names that were unknown before get a new warning if they are still unknown in the new list.
    _warnedLayers.clear();
}

// The position in the list is the draw order. With Back, Default, Front, the name "Front" gives 2
// and an unknown "Fog" gives 1, with one warning per name until the list is replaced.
int WorldRenderer::LayerIndex(const std::string& name) {
    int fallback = 0;
    for (std::size_t i = 0; i < _sortingLayers.size(); ++i) {
        if (_sortingLayers[i] == name) return static_cast<int>(i);
        if (_sortingLayers[i] == "Default") fallback = static_cast<int>(i);
    }
    if (_warnedLayers.insert(name).second)
        Debug::LogWarning("WorldRenderer: sorting layer '" + name + "' is not in the sorting layers; drawn as Default");
    return fallback;
}

void WorldRenderer::Build() {
    _list.Clear();
    _spriteQuads = 0;
    _particleQuads = 0;
    _builtFrame = Time::frameCount();
    _building = true;
    // The destructor ends the building state on every way out, exceptions included, and then drops
    // the layers that were blanked meanwhile.
    struct Done {
        WorldRenderer& r;
        ~Done() {
            r._building = false;
            std::erase_if(r._layers, [](const LayerEntry& l) { return !l.fn; });
        }
    } done{*this};

    // One pass over the objects finds everything this frame draws or calls.
    _items.clear();
    _overlays.clear();
    const int defaultLayer = LayerIndex("Default");
    _world.ForEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy() || g.IsDestroying()) return;
        for (Behaviour* b : g.GetComponents<Behaviour>()) {
            if (!b->isActiveAndEnabled()) continue;
            // Overlays are collected from any started behaviour, not just from renderers, so this
            // comes before the type checks.
            if (b->HasStarted()) _overlays.push_back(b);
            if (auto* r = dynamic_cast<SpriteRenderer*>(b)) {
                if (r->sprite) _items.push_back({LayerIndex(r->sortingLayerName), r->sortingOrder, r->GetInstanceID(), r, nullptr});
            } else if (auto* e = dynamic_cast<ParticleEmitter*>(b)) {
                // Emitters are filed under Default here, so only their sorting order places them
                // among the sprites of that layer.
                if (e->particleCount() > 0) _items.push_back({defaultLayer, e->sortingOrder, e->GetInstanceID(), nullptr, e});
            }
        }
    });
    // Lower values come first and are painted over by later ones. The instance id breaks ties,
    // since std::sort does not keep equal items in their original order from frame to frame.
    std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.id < b.id;
    });

    const std::vector<Camera*> cameras = Camera::allCameras();
    // The first camera sets the clear colour for the whole list, however many cameras draw.
    if (!cameras.empty()) _list.clearColor = cameras.front()->backgroundColor;
    for (const Camera* camera : cameras) DrawCamera(*camera, _items);

    for (std::size_t i = 0; i < _layers.size(); ++i)  // by index: a layer may add another
        if (_layers[i].fn) _layers[i].fn(_list);

    // Greater depths are called first, so a lower depth comes later. The stable sort keeps ties in
    // the order they were collected.
    std::stable_sort(_overlays.begin(), _overlays.end(),
                     [](const Behaviour* a, const Behaviour* b) { return a->OverlayDepth() > b->OverlayDepth(); });
    for (Behaviour* b : _overlays) {
        // An earlier overlay may have disabled or destroyed this one.
        if (b->isActiveAndEnabled()) b->OnOverlayGUI();
    }
}

// Runs once per camera, so a sprite seen by two cameras adds two quads and counts twice.
void WorldRenderer::DrawCamera(const Camera& camera, const std::vector<Item>& items) {
    const Projection project = ProjectionOf(camera);
    const Camera::View view = camera.view();
    const auto screenW = static_cast<float>(Screen::width());
    const auto screenH = static_cast<float>(Screen::height());

    for (const Item& item : items) {
        if (item.sprite) {
            const SpriteRenderer& r = *item.sprite;
            const Sprite& s = *r.sprite;
            const Transform& t = r.transform();
            const Affine2D m = t.localToWorldMatrix();
            if (!InDepthRange(m.tz, view)) continue;
            const glm::vec2 size = s.worldSize();
            // A size that is zero, negative or NaN is skipped.
            if (!(size.x > 0.f && size.y > 0.f)) continue;
            const glm::vec2 pivot = s.pivot();
            float x0 = -pivot.x * size.x, x1 = (1.f - pivot.x) * size.x;
            float y0 = -pivot.y * size.y, y1 = (1.f - pivot.y) * size.y;
            // Mirroring about the pivot: the rectangle flips over and the picture with it.
            if (r.flipX) {
                const float a = x0;
                x0 = -x1;
                x1 = -a;
            }
            if (r.flipY) {
                const float a = y0;
                y0 = -y1;
                y1 = -a;
            }
            const auto toScreen = [&](float x, float y) {
                const glm::vec3 w = m.Apply({x, y, 0.f});
                return project({w.x, w.y});
            };
            // The corners go round from bottom-left to bottom-right, top-right and top-left in
            // local space, the order OffScreen relies on.
            const glm::vec2 q[4] = {toScreen(x0, y0), toScreen(x1, y0), toScreen(x1, y1), toScreen(x0, y1)};
            if (OffScreen(q, screenW, screenH)) continue;
            // After a flip the edges still run from low to high, so moving the rectangle alone
            // would not mirror the picture; swapping the texture coordinates does.
            const glm::vec2 uvMin{r.flipX ? 1.f : 0.f, r.flipY ? 1.f : 0.f};
            const glm::vec2 uvMax{r.flipX ? 0.f : 1.f, r.flipY ? 0.f : 1.f};
            _list.Quad(r.sprite, q, r.color, uvMin, uvMax);
            ++_spriteQuads;
            continue;
        }

        ParticleEmitter& e = *item.emitter;
        std::shared_ptr<const Sprite> sprite = e.sprite();
        if (!sprite) continue;
        const glm::vec2 size = sprite->worldSize();
        if (!(size.x > 0.f && size.y > 0.f)) continue;
        const Affine2D m = e.transform().localToWorldMatrix();
        if (!InDepthRange(m.tz, view)) continue;
        for (const ParticleEmitter::Particle& p : e.particles()) {
            // Half the sprite's world size times the particle's own size: a sprite 2 units wide at
            // size 0.5 reaches 0.5 to each side.
            const glm::vec2 half = size * (0.5f * p.size);
            // The sprite's rectangle around the particle, centred: its pivot is for placed sprites.
            const float angle = p.rotation * kDegToRad;
            const float c = p.rotation == 0.f ? 1.f : std::cos(angle);
            const float sn = p.rotation == 0.f ? 0.f : std::sin(angle);
            const auto corner = [&](float lx, float ly) {
                glm::vec2 local{p.position.x + c * lx - sn * ly, p.position.y + sn * lx + c * ly};
                // World-space particles already hold world positions, so the emitter's matrix is
                // skipped. Others pass through it and follow the emitter's movement, rotation and
                // scale. The depth test above uses the emitter's z in both cases.
                if (!e.simulateInWorldSpace) {
                    const glm::vec3 w = m.Apply({local.x, local.y, 0.f});
                    local = {w.x, w.y};
                }
                return project(local);
            };
            const glm::vec2 q[4] = {corner(-half.x, -half.y), corner(half.x, -half.y), corner(half.x, half.y),
                                    corner(-half.x, half.y)};
            if (OffScreen(q, screenW, screenH)) continue;
            _list.Quad(sprite, q, p.color);
            ++_particleQuads;
        }
    }
}

}  // namespace engine

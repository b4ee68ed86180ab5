#pragma once
// PhysicsWorld2D: the trigger contacts between 2D colliders.
//
// Colliders join the current world when they are enabled. Step() runs once per fixed step (after
// FixedUpdate; the runtime hooks it at FramePhase::FixedStep) and does, in order:
//   1. every enabled collider whose object's world transform or own settings changed since its shape
//      was built gets its shape rebuilt (Transform::worldStamp tells); only such a collider is moved
//      in the broad phase (Box2D dynamic AABB trees, one per layer, with
//      one entry per shape, or per segment for edges), and the tree is re-sorted only when a shape
//      leaves the room it was given there (half its size on each side, at most 0.5, plus Box2D's fixed 0.1);
//   2. colliders re-sorted in the tree look for new neighbours in the trees of the layers theirs
//      touches; pairs whose enlarged bounds overlap are kept from step to step, and a pair is tested
//      exactly (b2TestOverlap) only when one of its shapes changed, so the cost follows the number of
//      colliders and of near pairs that may touch, not its square;
//   3. the contact events of the step are collected, then delivered.
//
// Layers: two colliders can touch only when their objects' layers touch in the layer table
// (PhysicsLayers.h; by default the game's, Physics/Layers.json). A pair whose layers never touch is
// never tested, never counted as touching and never reported. An object's layer is read at every step:
// after a change of layer (or of table) contacts no longer allowed end with Exit at the next step, and
// newly allowed ones begin with Enter. The queries (OverlapPoint, OverlapCircle) ignore layers.
//
// Events, per pair of touching colliders:
//   OnTriggerEnter2D  at the first step they touch (that step gives Enter only, no Stay);
//   OnTriggerStay2D   at every later step while they still touch;
//   OnTriggerExit2D   at the first step they no longer touch.
// A collider that is disabled, whose object is deactivated or destroyed, or whose shape becomes unusable
// stops touching: its contacts end with Exit at the next step. A collider destroyed after the last fixed
// step of a frame is freed before the next step, so its exits are delivered at once when it goes
// (during the end-of-frame destruction); the colliders it touched hear of it either way. Disabling and
// re-enabling a collider between two steps changes nothing. A collider enabled inside another's volume
// gets Enter at the next step. A collider freed at once (DestroyImmediate) inside a callback sends its
// exits right there, and the events of that step still waiting that name it are dropped.
//
// Each event goes to every behaviour of both objects but their colliders, in component order; each side
// is given the other side's collider. Behaviours that are disabled, inactive or being destroyed are
// skipped, and everything is checked again before each call, since a callback may disable or destroy
// anything (either collider included). A behaviour added during a callback hears the events after it.
// `other` may already be marked for destruction by an earlier callback of the same step.
// Exits are delivered first, then enters, then stays; within each, pairs go in the order their colliders
// first registered (the lower one's side first), so a seeded headless run replays exactly.
//
// Two colliders on the same object never touch each other, and two edge colliders never touch.
// Shapes: a circle's radius scales with the larger of the object's two axis scales (absolute values),
// so it stays round under a non-uniform scale; boxes, polygons and edges take the full transform, so a
// negative scale mirrors them and their offset (polygon winding is repaired after a flip).
//
// The world does not take part in the frame by itself: a test or the runtime calls Step().

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <box2d/b2_dynamic_tree.h>
#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderShape2D.h"
#include "engine/physics/PhysicsLayers.h"

namespace engine {

class GameObject;

class PhysicsWorld2D {
public:
    // Figures of the last Step, for tests, the benchmark and the game driver.
    struct StepStats {
        std::size_t shapesChanged = 0;  // colliders whose world shape changed
        std::size_t proxiesMoved = 0;   // re-sorted in the tree (created or out of their enlarged bounds)
        std::size_t narrowTests = 0;    // exact overlap tests of pairs
        std::size_t enters = 0, stays = 0, exits = 0;
    };

    // A new world becomes the current one if there is none.
    PhysicsWorld2D();
    // Colliders still in the world are let go without exits; they join the next current world when
    // they are next enabled.
    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    // The world enabled colliders join, or null.
    static PhysicsWorld2D* Current();
    // Also takes in the enabled colliders of the current World that belong to no physics world yet,
    // so a scene built before the physics world still collides.
    static void SetCurrent(PhysicsWorld2D* world);

    // One fixed step: shapes, pairs, then the contact events. Refused (with an error) from inside a callback.
    void Step();
    // Updates the shapes and the tree to the transforms now, without contacts or events, so the queries
    // below see objects moved since the last step. Step() does this itself.
    void SyncTransforms();

    // The layer table this world filters pairs by. Null (the default) follows the game's table,
    // PhysicsLayers::Project(), looked up again at every step; a change takes effect at the next step.
    void SetLayers(std::shared_ptr<const PhysicsLayers> layers) { _chosenLayers = std::move(layers); }

    // Enabled colliders whose area contains the point (edges contain none), in registration order.
    // Shapes are those of the last Step or SyncTransforms.
    std::vector<Collider2D*> OverlapPoint(glm::vec2 point) const;
    // Enabled colliders that overlap the circle, in registration order.
    std::vector<Collider2D*> OverlapCircle(glm::vec2 center, float radius) const;

    bool IsTouching(const Collider2D& a, const Collider2D& b) const;

    std::size_t colliderCount() const { return _bodyCount; }
    std::size_t touchingPairCount() const { return _touchingPairs; }
    // Pairs whose enlarged bounds overlap: the ones tested exactly when they move.
    std::size_t candidatePairCount() const { return _pairLookup.size(); }
    const StepStats& lastStep() const { return _stats; }

private:
    friend class Collider2D;

    struct PairKey {
        std::uint64_t low = 0, high = 0;  // registration orders, low < high
        friend bool operator==(const PairKey&, const PairKey&) = default;
        friend bool operator<(const PairKey& a, const PairKey& b) {
            return a.low != b.low ? a.low < b.low : a.high < b.high;
        }
    };
    struct PairKeyHash {
        std::size_t operator()(const PairKey& k) const {
            return static_cast<std::size_t>(k.low * 0x9E3779B97F4A7C15ull ^ (k.high + 0x632BE59BD9B4E019ull));
        }
    };
    // One registered collider.
    struct Body {
        Collider2D* collider = nullptr;  // null: a free slot
        GameObject* owner = nullptr;
        std::uint64_t order = 0;
        std::vector<int> proxies;  // one per child of the shape (each edge segment has its own); empty unless `valid`
        ColliderShape2D shape;
        std::vector<std::uint32_t> pairs;  // indices into _pairs
        int layer = 0;            // the owner's layer as of the last refresh
        int tree = 0;             // the tree holding `proxies`: TreeOf(layer) when they were made
        b2AABB fat{};             // the union of the proxies' enlarged bounds in the tree
        std::uint64_t stamp = 0;  // the transform's worldStamp `shape` was built at; 0: build it again
        bool valid = false;       // has a usable shape in the tree
        bool dirty = false;       // shape changed since pairs were last tested
        bool leaving = false;     // disabled: dropped at the next step, once its exits are out
        bool errorLogged = false;
    };
    // Two colliders whose enlarged bounds overlap.
    struct Pair {
        std::uint32_t a = 0, b = 0;  // body slots, `a` the lower registration order
        PairKey key;
        bool used = false;
        bool fresh = false;  // not tested yet
        bool touching = false;
        std::uint32_t inA = 0, inB = 0;  // where the pair is in each body's list of pairs
    };
    enum class EventKind : std::uint8_t { Exit, Enter, Stay };  // the delivery order
    struct Event {
        EventKind kind;
        PairKey key;
        Ref<Collider2D> a, b;
    };
    // A pair touching at the end of a step. The list of them is kept in key order, so a step reads its
    // stays off it in order and sorts only its own enters and exits.
    struct Touch {
        PairKey key;
        std::uint32_t pair;
    };

    // Called by Collider2D.
    void Register(Collider2D& collider);
    void Rejoin(Collider2D& collider);
    void Leave(Collider2D& collider);
    void Remove(Collider2D& collider);  // destroyed: its exits are delivered now
    void Forget(Collider2D& collider);  // freed without callbacks: no exits

    void Refresh();
    bool UpdateLayerTable();
    void LookAgain(std::uint32_t slot);
    bool LayersTouch(const Body& a, const Body& b) const { return _layers->Touches(a.layer, b.layer); }
    // Layers 0..31 have a tree each; numbers outside that range share the last one.
    static constexpr int kOutsideTree = PhysicsLayers::kCount;
    static int TreeOf(int layer) { return PhysicsLayers::Valid(layer) ? layer : kOutsideTree; }
    b2DynamicTree& Tree(int index);  // made on first use
    const b2DynamicTree& Tree(int index) const;
    int CreateProxy(int tree, const b2AABB& box, std::uint32_t slot);
    void DestroyProxies(Body& body);
    // The trees holding proxies that colliders on `layer` may touch, as bits.
    std::uint64_t TreesTouching(int layer) const;
    void Invalidate(Body& body);
    // Puts the body's shape into the tree; `centersBefore` holds where each of its proxies' pieces was
    // centred (one for each proxy it has).
    void PlaceProxies(std::uint32_t slot, const std::vector<b2Vec2>& centersBefore);
    bool FatBoundsOverlap(const Body& a, const Body& b) const;
    void FindNewPairs();
    void AddPair(std::uint32_t slotA, std::uint32_t slotB);
    void RemovePair(std::uint32_t index);
    void UpdatePairs(std::vector<Event>& events);
    void DropLeavers();
    void SetTouching(Pair& pair, bool touching);
    void Detach(Collider2D& collider, std::vector<Event>* exits);
    static void Dispatch(const std::vector<Event>& events);
    static void Deliver(EventKind kind, const Ref<Collider2D>& self, const Ref<Collider2D>& other);
    // Calls fn(slot) for each proxy of the given trees whose enlarged bounds overlap `box`.
    template <class Fn>
    void QueryBox(std::uint64_t trees, const b2AABB& box, Fn&& fn) const;
    // The live colliders in `box` whose shape passes `hits`, in registration order, each once.
    template <class Test>
    std::vector<Collider2D*> CollectOverlaps(const b2AABB& box, Test hits) const;

    std::array<std::unique_ptr<b2DynamicTree>, PhysicsLayers::kCount + 1> _trees;
    std::array<int, PhysicsLayers::kCount + 1> _treeProxies{};
    std::uint64_t _treesInUse = 0;  // bit t: tree t holds proxies
    std::vector<Body> _bodies;
    std::vector<std::uint32_t> _freeBodies;
    std::size_t _bodyCount = 0;
    std::vector<Pair> _pairs;
    std::vector<std::uint32_t> _freePairs;
    std::unordered_map<PairKey, std::uint32_t, PairKeyHash> _pairLookup;
    struct Moved {
        std::uint32_t slot;
        int tree;
        int proxy;
    };
    std::vector<Moved> _moveBuffer;  // proxies re-sorted since pairs were last looked for
    std::vector<std::uint32_t> _dirty;
    std::vector<std::uint32_t> _leavers;
    std::vector<Touch> _touchList;     // touching pairs by key (entries of pairs gone since are dropped lazily)
    std::vector<Touch> _touchScratch;  // the step's enters
    std::vector<Touch> _touchMerge;
    std::vector<Event> _exitScratch;
    std::vector<Event> _events;        // the step's events, in delivery order
    std::shared_ptr<const PhysicsLayers> _chosenLayers;
    std::shared_ptr<const PhysicsLayers> _layers;  // in use; set at the first refresh
    std::vector<b2Vec2> _centersBefore;  // Refresh's scratch
    std::size_t _touchingPairs = 0;
    StepStats _stats;
    bool _stepping = false;

    static inline PhysicsWorld2D* s_current = nullptr;
    static inline std::uint64_t s_nextOrder = 0;  // process-wide, so orders never repeat across worlds
};

}  // namespace engine

#include "engine/physics/PhysicsWorld2D.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// b2DynamicTree::Query calls back a member named QueryCallback; this adapts a lambda to it.
template <class Fn>
struct TreeQuery {
    Fn& fn;
    bool QueryCallback(int32 proxyId) { return fn(proxyId); }
};

// The room a shape gets in the tree (see PlaceProxies): a share of its size, so small things that move
// short distances get little, up to a cap in the units of Box2D's own margin, so a long wall segment
// does not reach across the stage.
constexpr float kMarginShare = 1.f;
constexpr float kMaxMargin = 10.f * b2_aabbExtension;

void* SlotData(std::uint32_t slot) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot)); }
std::uint32_t SlotOf(void* data) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)); }

}  // namespace

PhysicsWorld2D::PhysicsWorld2D() {
    if (!s_current) SetCurrent(this);
}

PhysicsWorld2D::~PhysicsWorld2D() {
    for (Body& b : _bodies)
        if (b.collider) {
            b.collider->_physics = nullptr;
            b.collider->_touchingCount = 0;
        }
    if (s_current == this) s_current = nullptr;
}

PhysicsWorld2D* PhysicsWorld2D::Current() { return s_current; }

void PhysicsWorld2D::SetCurrent(PhysicsWorld2D* world) {
    s_current = world;
    World* scene = World::CurrentOrNull();
    if (!world || !scene) return;
    for (Collider2D* c : scene->FindObjectsOfType<Collider2D>())
        if (!c->_physics && c->isActiveAndEnabled()) world->Register(*c);
}

// ---- membership ----

void PhysicsWorld2D::Register(Collider2D& collider) {
    if (collider._order == 0) collider._order = ++s_nextOrder;
    std::uint32_t slot;
    if (!_freeBodies.empty()) {
        slot = _freeBodies.back();
        _freeBodies.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_bodies.size());
        _bodies.emplace_back();
    }
    Body& b = _bodies[slot];
    b.collider = &collider;
    b.owner = &collider.gameObject();
    b.order = collider._order;
    b.layer = b.owner->layer;
    collider._physics = this;
    collider._body = slot;
    ++_bodyCount;
}

void PhysicsWorld2D::Rejoin(Collider2D& collider) { _bodies[collider._body].leaving = false; }

void PhysicsWorld2D::Leave(Collider2D& collider) {
    Body& b = _bodies[collider._body];
    // Out of the tree at once, so queries no longer see it; its contacts wait for the next step's exits.
    Invalidate(b);
    if (!b.leaving) {
        b.leaving = true;
        _leavers.push_back(collider._body);
    }
}

void PhysicsWorld2D::Remove(Collider2D& collider) {
    std::vector<Event> exits;
    Detach(collider, &exits);
    std::sort(exits.begin(), exits.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
    Dispatch(exits);
}

void PhysicsWorld2D::Forget(Collider2D& collider) { Detach(collider, nullptr); }

void PhysicsWorld2D::Detach(Collider2D& collider, std::vector<Event>* exits) {
    const std::uint32_t slot = collider._body;
    Body& b = _bodies[slot];
    while (!b.pairs.empty()) {
        const std::uint32_t index = b.pairs.back();
        Pair& p = _pairs[index];
        if (p.touching) {
            if (exits) exits->push_back({EventKind::Exit, p.key, _bodies[p.a].collider, _bodies[p.b].collider});
            SetTouching(p, false);
        }
        RemovePair(index);
    }
    DestroyProxies(b);
    b = Body{};
    _freeBodies.push_back(slot);
    --_bodyCount;
    collider._physics = nullptr;
    collider._touchingCount = 0;
}

// ---- the step ----

void PhysicsWorld2D::Step() {
    if (_stepping) {
        Debug::LogError("PhysicsWorld2D::Step called from inside a trigger callback; ignored");
        return;
    }
    // Cleared however the step ends, so a callback that throws does not lock the world.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{_stepping};
    _stepping = true;
    _stats = StepStats{};
    Refresh();
    FindNewPairs();
    _events.clear();
    UpdatePairs(_events);
    DropLeavers();
    Dispatch(_events);
    _events.clear();
}

void PhysicsWorld2D::SyncTransforms() { Refresh(); }

void PhysicsWorld2D::Invalidate(Body& b) {
    DestroyProxies(b);
    b.valid = false;
}

// ---- the trees, one per layer ----

b2DynamicTree& PhysicsWorld2D::Tree(int index) {
    auto& tree = _trees[static_cast<std::size_t>(index)];
    if (!tree) tree = std::make_unique<b2DynamicTree>();
    return *tree;
}

const b2DynamicTree& PhysicsWorld2D::Tree(int index) const { return *_trees[static_cast<std::size_t>(index)]; }

int PhysicsWorld2D::CreateProxy(int tree, const b2AABB& box, std::uint32_t slot) {
    auto& count = _treeProxies[static_cast<std::size_t>(tree)];
    if (count++ == 0) _treesInUse |= std::uint64_t{1} << tree;
    return Tree(tree).CreateProxy(box, SlotData(slot));
}

void PhysicsWorld2D::DestroyProxies(Body& b) {
    if (b.proxies.empty()) return;
    b2DynamicTree& tree = Tree(b.tree);
    for (const int proxy : b.proxies) tree.DestroyProxy(proxy);
    auto& count = _treeProxies[static_cast<std::size_t>(b.tree)];
    count -= static_cast<int>(b.proxies.size());
    if (count == 0) _treesInUse &= ~(std::uint64_t{1} << b.tree);
    b.proxies.clear();
}

std::uint64_t PhysicsWorld2D::TreesTouching(int layer) const {
    constexpr std::uint64_t outside = std::uint64_t{1} << kOutsideTree;
    // Layers outside 0..31 touch every layer, so their tree is searched from everywhere and searches all.
    if (!PhysicsLayers::Valid(layer)) return _treesInUse;
    return (_layers->Mask(layer) | outside) & _treesInUse;
}

bool PhysicsWorld2D::UpdateLayerTable() {
    std::shared_ptr<const PhysicsLayers> table = _chosenLayers ? _chosenLayers : PhysicsLayers::Project();
    if (table == _layers) return false;
    bool same = _layers != nullptr;
    for (int i = 0; same && i < PhysicsLayers::kCount; ++i) same = table->Mask(i) == _layers->Mask(i);
    _layers = std::move(table);
    return !same;
}

void PhysicsWorld2D::LookAgain(std::uint32_t slot) {
    const Body& b = _bodies[slot];
    for (const int proxy : b.proxies) _moveBuffer.push_back({slot, b.tree, proxy});
}

void PhysicsWorld2D::Refresh() {
    const bool tableChanged = UpdateLayerTable();
    for (std::uint32_t slot = 0; slot < _bodies.size(); ++slot) {
        Body& b = _bodies[slot];
        if (!b.collider) continue;
        Collider2D& c = *b.collider;
        // A new layer (or table) may allow neighbours the tree had no pair for: they are looked for again.
        // Pairs no longer allowed end in UpdatePairs.
        const bool relayered = tableChanged || b.layer != b.owner->layer;
        b.layer = b.owner->layer;
        if (b.leaving || !c.isActiveAndEnabled() || b.owner->IsDestroying()) {
            Invalidate(b);
            continue;
        }
        const int tree = TreeOf(b.layer);
        const Transform& transform = c.transform();
        const std::uint64_t stamp = transform.worldStamp();
        // Neither moved nor changed since its shape was built: the shape is the same.
        if (b.valid && b.stamp == stamp && b.tree == tree && c.SameSettingsAsBuilt()) {
            if (relayered) LookAgain(slot);
            continue;
        }
        // Moved or changed: built again in place. Where its pieces were is kept for the tree, which
        // stretches a moving piece's room ahead of it.
        const bool wasValid = b.valid;
        const std::size_t wasChildren = wasValid ? b.shape.childCount() : 0;
        _centersBefore.clear();
        for (std::size_t i = 0; i < wasChildren; ++i) _centersBefore.push_back(b.shape.ChildBounds(i).GetCenter());
        b.stamp = 0;
        std::string error = c.BuildShape(transform.localToWorldMatrix(), b.shape);
        if (error.empty() && !b.shape.empty() && !b.shape.IsFinite())
            error = "its shape is not finite (a NaN or infinite position, rotation, scale or size)";
        if (!error.empty()) {
            if (!b.errorLogged) {
                Debug::LogError(std::string(c.typeName()) + " on '" + b.owner->path() + "': " + error +
                                "; it takes part in no contact");
                b.errorLogged = true;
            }
            Invalidate(b);
            continue;
        }
        b.errorLogged = false;
        if (b.shape.empty()) {  // collapsed, as under a zero scale
            Invalidate(b);
            continue;
        }
        b.stamp = stamp;
        ++_stats.shapesChanged;
        if (!b.dirty) {
            b.dirty = true;
            _dirty.push_back(slot);
        }
        // A new layer's tree finds it again as new.
        if (!wasValid || wasChildren != b.shape.childCount() || b.tree != tree) DestroyProxies(b);
        b.tree = tree;
        b.valid = true;
        PlaceProxies(slot, _centersBefore);
        if (relayered) LookAgain(slot);
    }
}

void PhysicsWorld2D::PlaceProxies(std::uint32_t slot, const std::vector<b2Vec2>& centersBefore) {
    Body& b = _bodies[slot];
    const std::size_t children = b.shape.childCount();
    bool anyMoved = false;
    for (std::size_t i = 0; i < children; ++i) {
        const b2AABB box = b.shape.ChildBounds(i);
        // Room to move before the tree is touched, in proportion to the shape, on top of Box2D's own
        // fixed 0.1: a shape that moves a little each step is then re-sorted every few steps, not every one.
        const b2Vec2 extent = box.upperBound - box.lowerBound;
        const float margin = std::min(kMarginShare * std::max(extent.x, extent.y), kMaxMargin);
        const b2Vec2 room(margin, margin);
        const b2AABB roomy{box.lowerBound - room, box.upperBound + room};
        int proxy;
        bool moved = false;
        b2DynamicTree& tree = Tree(b.tree);
        if (i >= b.proxies.size()) {
            proxy = CreateProxy(b.tree, roomy, slot);
            b.proxies.push_back(proxy);
            moved = true;
        } else {
            proxy = b.proxies[i];
            const b2AABB& fat = tree.GetFatAABB(proxy);
            const b2Vec2 slack = (fat.upperBound - fat.lowerBound) - extent;
            // Re-sorted when the shape left its room, or shrank and left it far too loose.
            const float loose = 6.f * (margin + b2_aabbExtension);
            if (!fat.Contains(box) || slack.x > loose || slack.y > loose) {
                // Box2D stretches the room ahead of a moving shape by its displacement.
                const b2Vec2 displacement = box.GetCenter() - centersBefore[i];
                moved = tree.MoveProxy(proxy, roomy, displacement);
            }
        }
        if (moved) {
            ++_stats.proxiesMoved;
            _moveBuffer.push_back({slot, b.tree, proxy});
            anyMoved = true;
        }
    }
    if (anyMoved) {
        const b2DynamicTree& tree = Tree(b.tree);
        b.fat = tree.GetFatAABB(b.proxies[0]);
        for (std::size_t i = 1; i < b.proxies.size(); ++i) b.fat.Combine(tree.GetFatAABB(b.proxies[i]));
    }
}

bool PhysicsWorld2D::FatBoundsOverlap(const Body& a, const Body& b) const {
    if (!b2TestOverlap(a.fat, b.fat)) return false;
    if (a.proxies.size() == 1 && b.proxies.size() == 1) return true;  // each union is its one box
    const b2DynamicTree& ta = Tree(a.tree);
    const b2DynamicTree& tb = Tree(b.tree);
    for (const int pa : a.proxies)
        for (const int pb : b.proxies)
            if (b2TestOverlap(ta.GetFatAABB(pa), tb.GetFatAABB(pb))) return true;
    return false;
}

template <class Fn>
void PhysicsWorld2D::QueryBox(std::uint64_t trees, const b2AABB& box, Fn&& fn) const {
    for (int t = 0; trees != 0; ++t, trees >>= 1) {
        if (!(trees & 1u)) continue;
        const b2DynamicTree& tree = Tree(t);
        auto visit = [&](int32 proxyId) {
            fn(SlotOf(tree.GetUserData(proxyId)));
            return true;
        };
        TreeQuery<decltype(visit)> query{visit};
        tree.Query(&query, box);
    }
}

void PhysicsWorld2D::FindNewPairs() {
    for (const Moved& m : _moveBuffer) {
        const Body& b = _bodies[m.slot];
        // Skipped when the collider left since (its proxy may even belong to another by now).
        if (!b.collider || !b.valid || b.tree != m.tree ||
            std::find(b.proxies.begin(), b.proxies.end(), m.proxy) == b.proxies.end())
            continue;
        // Only the trees of layers this one touches are searched.
        const b2AABB box = Tree(m.tree).GetFatAABB(m.proxy);
        QueryBox(TreesTouching(b.layer), box, [&](std::uint32_t other) {
            if (other != m.slot) AddPair(m.slot, other);
        });
    }
    _moveBuffer.clear();
}

void PhysicsWorld2D::AddPair(std::uint32_t slotA, std::uint32_t slotB) {
    Body& a = _bodies[slotA];
    Body& b = _bodies[slotB];
    if (a.owner == b.owner) return;
    if (a.shape.kind() == ColliderShape2D::Kind::Edges && b.shape.kind() == ColliderShape2D::Kind::Edges) return;
    if (!LayersTouch(a, b)) return;
    if (a.order > b.order) {
        AddPair(slotB, slotA);
        return;
    }
    const PairKey key{a.order, b.order};
    auto [it, inserted] = _pairLookup.try_emplace(key, 0u);
    if (!inserted) return;
    std::uint32_t index;
    if (!_freePairs.empty()) {
        index = _freePairs.back();
        _freePairs.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_pairs.size());
        _pairs.emplace_back();
    }
    _pairs[index] = Pair{slotA, slotB, key, true, true, false};
    _pairs[index].inA = static_cast<std::uint32_t>(a.pairs.size());
    _pairs[index].inB = static_cast<std::uint32_t>(b.pairs.size());
    it->second = index;
    a.pairs.push_back(index);
    b.pairs.push_back(index);
}

void PhysicsWorld2D::RemovePair(std::uint32_t index) {
    Pair& p = _pairs[index];
    // Out of both bodies' lists by the places the pair keeps there: the last entry fills the hole.
    for (const bool sideA : {true, false}) {
        const std::uint32_t slot = sideA ? p.a : p.b;
        const std::uint32_t at = sideA ? p.inA : p.inB;
        auto& list = _bodies[slot].pairs;
        const std::uint32_t moved = list.back();
        list[at] = moved;
        list.pop_back();
        if (moved != index) {
            Pair& m = _pairs[moved];
            (m.a == slot ? m.inA : m.inB) = at;
        }
    }
    _pairLookup.erase(p.key);
    p = Pair{};
    _freePairs.push_back(index);
}

void PhysicsWorld2D::SetTouching(Pair& p, bool touching) {
    if (p.touching == touching) return;
    p.touching = touching;
    const int d = touching ? 1 : -1;
    _bodies[p.a].collider->_touchingCount += d;
    _bodies[p.b].collider->_touchingCount += d;
    if (touching)
        ++_touchingPairs;
    else
        --_touchingPairs;
}

void PhysicsWorld2D::UpdatePairs(std::vector<Event>& events) {
    const auto stillTouching = [this](const Touch& t) {
        const Pair& p = _pairs[t.pair];
        return p.used && p.key == t.key && p.touching;
    };
    const auto byKey = [](const auto& x, const auto& y) { return x.key < y.key; };
    // Entries of pairs that went between steps (a collider freed or let go) are dropped first, so a pair
    // made again under the same key is never listed twice.
    std::erase_if(_touchList, [&](const Touch& t) { return !stillTouching(t); });

    _exitScratch.clear();
    _touchScratch.clear();  // this step's enters
    for (std::uint32_t index = 0; index < _pairs.size(); ++index) {
        Pair& p = _pairs[index];
        if (!p.used) continue;
        const Body& a = _bodies[p.a];
        const Body& b = _bodies[p.b];
        const bool keep = a.valid && b.valid && LayersTouch(a, b) && FatBoundsOverlap(a, b);
        bool touching = false;
        if (keep) {
            if (p.fresh || a.dirty || b.dirty) {
                ++_stats.narrowTests;
                touching = a.shape.Overlaps(b.shape);
            } else {
                touching = p.touching;
            }
        }
        p.fresh = false;
        if (touching && !p.touching)
            _touchScratch.push_back({p.key, index});
        else if (!touching && p.touching)
            _exitScratch.push_back({EventKind::Exit, p.key, a.collider, b.collider});
        SetTouching(p, touching);
        if (!keep) RemovePair(index);
    }
    for (const std::uint32_t slot : _dirty) _bodies[slot].dirty = false;
    _dirty.clear();

    // Exits, enters, then stays, each in key order: keys are unique, so a plain sort of the few changes
    // is enough, and the stays come in order off the list.
    std::sort(_exitScratch.begin(), _exitScratch.end(), byKey);
    std::sort(_touchScratch.begin(), _touchScratch.end(), byKey);
    _stats.exits = _exitScratch.size();
    _stats.enters = _touchScratch.size();
    for (Event& e : _exitScratch) events.push_back(std::move(e));
    _exitScratch.clear();
    for (const Touch& t : _touchScratch) {
        const Pair& p = _pairs[t.pair];
        events.push_back({EventKind::Enter, t.key, _bodies[p.a].collider, _bodies[p.b].collider});
    }
    for (const Touch& t : _touchList) {
        if (!stillTouching(t)) continue;
        const Pair& p = _pairs[t.pair];
        events.push_back({EventKind::Stay, t.key, _bodies[p.a].collider, _bodies[p.b].collider});
        ++_stats.stays;
    }

    // The list for the next step: this one less its exits, with the enters merged in.
    std::erase_if(_touchList, [&](const Touch& t) { return !stillTouching(t); });
    if (!_touchScratch.empty()) {
        _touchMerge.clear();
        std::merge(_touchList.begin(), _touchList.end(), _touchScratch.begin(), _touchScratch.end(),
                   std::back_inserter(_touchMerge), byKey);
        std::swap(_touchList, _touchMerge);
    }
}

void PhysicsWorld2D::DropLeavers() {
    for (const std::uint32_t slot : _leavers) {
        Body& b = _bodies[slot];
        // Skipped if it re-joined, or went (and the slot was reused) since it left.
        if (b.collider && b.leaving) Forget(*b.collider);
    }
    _leavers.clear();
}

// ---- delivery ----

void PhysicsWorld2D::Dispatch(const std::vector<Event>& events) {
    for (const Event& e : events) {
        Deliver(e.kind, e.a, e.b);
        Deliver(e.kind, e.b, e.a);
    }
}

void PhysicsWorld2D::Deliver(EventKind kind, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    Collider2D* me = self.get();
    if (!me || !other || me->gameObject().IsDestroying()) return;
    const auto& cached = me->TriggerReceivers();
    if (cached->list.empty()) return;
    // Held for the whole delivery: a callback may add or remove components (the next delivery then
    // builds a new list) or free this collider, and this list stays readable either way.
    const std::shared_ptr<const Collider2D::Receivers> receivers = cached;
    const std::uint8_t deaf = kind == EventKind::Enter ? Behaviour::kDeafToEnter
                              : kind == EventKind::Stay ? Behaviour::kDeafToStay
                                                        : Behaviour::kDeafToExit;
    for (const Ref<Behaviour>& r : receivers->list) {
        Collider2D* o = other.get();
        GameObject* g = receivers->owner.get();
        if (!o || !g || g->IsDestroying()) return;
        Behaviour* b = r.get();
        if (!b || b->IsDeafTo(deaf) || !b->isActiveAndEnabled()) continue;
        switch (kind) {
            case EventKind::Enter: b->OnTriggerEnter2D(*o); break;
            case EventKind::Stay: b->OnTriggerStay2D(*o); break;
            case EventKind::Exit: b->OnTriggerExit2D(*o); break;
        }
    }
}

// ---- queries ----

bool PhysicsWorld2D::IsTouching(const Collider2D& a, const Collider2D& b) const {
    if (a._physics != this || b._physics != this || &a == &b) return false;
    const PairKey key{std::min(a._order, b._order), std::max(a._order, b._order)};
    auto it = _pairLookup.find(key);
    return it != _pairLookup.end() && _pairs[it->second].touching;
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapPoint(glm::vec2 point) const {
    const b2AABB box{{point.x, point.y}, {point.x, point.y}};
    return CollectOverlaps(box, [&](const ColliderShape2D& shape) { return shape.ContainsPoint(point); });
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapCircle(glm::vec2 center, float radius) const {
    ColliderShape2D probe;
    probe.SetCircle(center, std::max(radius, 0.f));
    return CollectOverlaps(probe.bounds(), [&](const ColliderShape2D& shape) { return shape.Overlaps(probe); });
}

template <class Test>
std::vector<Collider2D*> PhysicsWorld2D::CollectOverlaps(const b2AABB& box, Test test) const {
    std::vector<std::pair<std::uint64_t, Collider2D*>> hits;
    QueryBox(_treesInUse, box, [&](std::uint32_t slot) {
        const Body& b = _bodies[slot];
        if (b.collider->isActiveAndEnabled() && !b.owner->IsDestroying() && test(b.shape))
            hits.emplace_back(b.order, b.collider);
    });
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());  // an edge chain is found once per segment
    std::vector<Collider2D*> out;
    for (const auto& h : hits) out.push_back(h.second);
    return out;
}

}  // namespace engine

#include "engine/physics/PhysicsWorld2D.h"

#include <algorithm>
#include <cstdint>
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
constexpr float kMarginShare = 0.5f;
constexpr float kMaxMargin = 5.f * b2_aabbExtension;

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
    for (const int proxy : b.proxies) _tree.DestroyProxy(proxy);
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
    std::vector<Event> events;
    UpdatePairs(events);
    DropLeavers();
    Dispatch(events);
}

void PhysicsWorld2D::SyncTransforms() { Refresh(); }

void PhysicsWorld2D::Invalidate(Body& b) {
    for (const int proxy : b.proxies) _tree.DestroyProxy(proxy);
    b.proxies.clear();
    b.valid = false;
}

void PhysicsWorld2D::Refresh() {
    for (std::uint32_t slot = 0; slot < _bodies.size(); ++slot) {
        Body& b = _bodies[slot];
        if (!b.collider) continue;
        Collider2D& c = *b.collider;
        if (b.leaving || !c.isActiveAndEnabled() || b.owner->IsDestroying()) {
            Invalidate(b);
            continue;
        }
        std::string error = c.BuildShape(c.transform().localToWorldMatrix(), _scratch);
        if (error.empty() && !_scratch.empty() && !_scratch.IsFinite())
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
        if (_scratch.empty()) {  // collapsed, as under a zero scale
            Invalidate(b);
            continue;
        }
        if (b.valid && _scratch == b.shape) continue;

        const bool wasValid = b.valid;
        std::swap(b.shape, _scratch);  // _scratch now holds the previous shape
        ++_stats.shapesChanged;
        if (!b.dirty) {
            b.dirty = true;
            _dirty.push_back(slot);
        }
        if (!wasValid || _scratch.childCount() != b.shape.childCount()) {
            for (const int proxy : b.proxies) _tree.DestroyProxy(proxy);
            b.proxies.clear();
        }
        b.valid = true;
        PlaceProxies(slot, _scratch);
    }
}

void PhysicsWorld2D::PlaceProxies(std::uint32_t slot, const ColliderShape2D& before) {
    Body& b = _bodies[slot];
    const std::size_t children = b.shape.childCount();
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
        if (i >= b.proxies.size()) {
            proxy = _tree.CreateProxy(roomy, SlotData(slot));
            b.proxies.push_back(proxy);
            moved = true;
        } else {
            proxy = b.proxies[i];
            const b2AABB& fat = _tree.GetFatAABB(proxy);
            const b2Vec2 slack = (fat.upperBound - fat.lowerBound) - extent;
            // Re-sorted when the shape left its room, or shrank and left it far too loose.
            const float loose = 6.f * (margin + b2_aabbExtension);
            if (!fat.Contains(box) || slack.x > loose || slack.y > loose) {
                // Box2D stretches the room ahead of a moving shape by its displacement.
                const b2Vec2 displacement = box.GetCenter() - before.ChildBounds(i).GetCenter();
                moved = _tree.MoveProxy(proxy, roomy, displacement);
            }
        }
        if (moved) {
            ++_stats.proxiesMoved;
            _moveBuffer.push_back({slot, proxy});
        }
    }
}

bool PhysicsWorld2D::FatBoundsOverlap(const Body& a, const Body& b) const {
    for (const int pa : a.proxies)
        for (const int pb : b.proxies)
            if (b2TestOverlap(_tree.GetFatAABB(pa), _tree.GetFatAABB(pb))) return true;
    return false;
}

template <class Fn>
void PhysicsWorld2D::QueryBox(const b2AABB& box, Fn&& fn) const {
    TreeQuery<Fn> query{fn};
    _tree.Query(&query, box);
}

void PhysicsWorld2D::FindNewPairs() {
    for (const Moved& m : _moveBuffer) {
        const Body& b = _bodies[m.slot];
        // Skipped when the collider left since (its proxy may even belong to another by now).
        if (!b.collider || !b.valid || std::find(b.proxies.begin(), b.proxies.end(), m.proxy) == b.proxies.end())
            continue;
        QueryBox(_tree.GetFatAABB(m.proxy), [&](int32 proxyId) {
            const std::uint32_t other = SlotOf(_tree.GetUserData(proxyId));
            if (other != m.slot) AddPair(m.slot, other);
            return true;
        });
    }
    _moveBuffer.clear();
}

void PhysicsWorld2D::AddPair(std::uint32_t slotA, std::uint32_t slotB) {
    Body& a = _bodies[slotA];
    Body& b = _bodies[slotB];
    if (a.owner == b.owner) return;
    if (a.shape.kind() == ColliderShape2D::Kind::Edges && b.shape.kind() == ColliderShape2D::Kind::Edges) return;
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
    it->second = index;
    a.pairs.push_back(index);
    b.pairs.push_back(index);
}

void PhysicsWorld2D::RemovePair(std::uint32_t index) {
    Pair& p = _pairs[index];
    for (const std::uint32_t slot : {p.a, p.b}) {
        auto& list = _bodies[slot].pairs;
        auto it = std::find(list.begin(), list.end(), index);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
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
    for (std::uint32_t index = 0; index < _pairs.size(); ++index) {
        Pair& p = _pairs[index];
        if (!p.used) continue;
        const Body& a = _bodies[p.a];
        const Body& b = _bodies[p.b];
        const bool keep = a.valid && b.valid && FatBoundsOverlap(a, b);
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
        if (touching || p.touching) {
            const EventKind kind = !touching ? EventKind::Exit : p.touching ? EventKind::Stay : EventKind::Enter;
            events.push_back({kind, p.key, a.collider, b.collider});
            ++(kind == EventKind::Exit ? _stats.exits : kind == EventKind::Enter ? _stats.enters : _stats.stays);
        }
        SetTouching(p, touching);
        if (!keep) RemovePair(index);
    }
    for (const std::uint32_t slot : _dirty) _bodies[slot].dirty = false;
    _dirty.clear();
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

void PhysicsWorld2D::Dispatch(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return x.kind != y.kind ? x.kind < y.kind : x.key < y.key;
    });
    for (const Event& e : events) {
        Deliver(e.kind, e.a, e.b);
        Deliver(e.kind, e.b, e.a);
    }
}

void PhysicsWorld2D::Deliver(EventKind kind, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    Collider2D* me = self.get();
    if (!me || !other) return;
    Ref<GameObject> owner(&me->gameObject());
    if (owner->IsDestroying()) return;
    // A snapshot: callbacks may add or remove components meanwhile.
    std::vector<Ref<Behaviour>> receivers;
    receivers.reserve(owner->components().size());
    for (const auto& c : owner->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
    for (const Ref<Behaviour>& r : receivers) {
        Collider2D* o = other.get();
        GameObject* g = owner.get();
        if (!o || !g || g->IsDestroying()) return;
        Behaviour* b = r.get();
        if (!b || !b->isActiveAndEnabled()) continue;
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
    QueryBox(box, [&](int32 proxyId) {
        const Body& b = _bodies[SlotOf(_tree.GetUserData(proxyId))];
        if (b.collider->isActiveAndEnabled() && !b.owner->IsDestroying() && test(b.shape))
            hits.emplace_back(b.order, b.collider);
        return true;
    });
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());  // an edge chain is found once per segment
    std::vector<Collider2D*> out;
    for (const auto& h : hits) out.push_back(h.second);
    return out;
}

}  // namespace engine

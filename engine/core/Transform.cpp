/*
 * Derives world maps, positions, angles and scales from local values, and edits the object tree.
 * Setters store a local value and mark the transform and its descendants stale; RebuildWorld
 * recomputes a cached map, stale ancestors first. Both rest on one invariant: everything below a
 * stale transform is stale too. World position goes through the parent's point conversion, while
 * angle and scale are accumulated by walking up the parents. Sibling order is the position in the
 * parent's child list or, for a root, the scene's root list.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// Scales first, then rotates, then translates; z is only scaled and shifted. With 90 degrees and
// scale (2, 1), a is 0 and b is 2, so the point (1, 0) lands on (0, 2) before the translation.
Affine2D LocalMatrix(glm::vec3 pos, float eulerZ, glm::vec3 scale) {
    const float r = eulerZ * kDegToRad;
    const float cs = std::cos(r), sn = std::sin(r);
    Affine2D m;
    m.a = cs * scale.x;
    m.b = sn * scale.x;
    m.c = -sn * scale.y;
    m.d = cs * scale.y;
    m.tx = pos.x;
    m.ty = pos.y;
    m.sz = scale.z;
    m.tz = pos.z;
    return m;
}
}  // namespace

// The right-hand map applies first, which is why world maps are built as parent * local. With sz 2
// and tz 1 here and r.tz 3, the combined tz is 7.
Affine2D Affine2D::operator*(const Affine2D& r) const {
    Affine2D m;
    m.a = a * r.a + c * r.b;
    m.b = b * r.a + d * r.b;
    m.c = a * r.c + c * r.d;
    m.d = b * r.c + d * r.d;
    m.tx = a * r.tx + c * r.ty + tx;
    m.ty = b * r.tx + d * r.ty + ty;
    m.sz = sz * r.sz;
    m.tz = sz * r.tz + tz;
    return m;
}

Affine2D Affine2D::Inverse() const {
    Affine2D m;
    const float det = a * d - b * c;
    // The all-zero map sends every point to the origin instead of dividing by nearly zero. For a
    // local map det is scale.x * scale.y, so two scales of 1e-7 already count as collapsed.
    if (std::fabs(det) < 1e-12f || std::fabs(sz) < 1e-12f) return Affine2D{0, 0, 0, 0, 0, 0, 0, 0};  // collapsed
    const float inv = 1.f / det;
    m.a = d * inv;
    m.b = -b * inv;
    m.c = -c * inv;
    m.d = a * inv;
    // The translation is undone through the inverted 2x2 part, so m.a to m.d must be set before
    // this.
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    m.sz = 1.f / sz;
    m.tz = -tz / sz;
    return m;
}

void Transform::MarkSubtreeStale() {
    _worldStale = true;
    const auto& children = gameObject()._children;
    if (children.empty()) return;
    // A stale transform's children are stale already, so the walk stops there; no recursion, however
    // deep the tree. Main thread only, so one list serves every walk.
    static std::vector<Transform*> pending;
    // The walk pops only down to the size it found, leaving entries below that untouched.
    const std::size_t base = pending.size();
    for (const auto& child : children) pending.push_back(child->_transform);
    while (pending.size() > base) {
        Transform* t = pending.back();
        pending.pop_back();
        if (t->_worldStale) continue;
        t->_worldStale = true;
        for (const auto& child : t->gameObject()._children) pending.push_back(child->_transform);
    }
}

void Transform::RebuildWorld() const {
    static std::uint64_t s_lastStamp = 0;
    const Transform* p = parent();
    if (p && p->_worldStale) {
        // Stale ancestors first, from the top down, each from its own parent's fresh map.
        static std::vector<const Transform*> chain;
        const std::size_t base = chain.size();
        // Collects upwards to the nearest fresh ancestor, then pops from the back. If R is fresh
        // and A and B below it are stale, the chain is B, A: A is built from R, then B from A.
        // Marking this transform fresh under a stale parent would make later stale walks stop too
        // early.
        for (const Transform* t = p; t && t->_worldStale; t = t->parent()) chain.push_back(t);
        while (chain.size() > base) {
            const Transform& t = *chain.back();
            chain.pop_back();
            const Transform* tp = t.parent();
            const Affine2D local = LocalMatrix(t._localPosition, t._localEulerZ, t._localScale);
            t._world = tp ? tp->_world * local : local;
            t._worldStamp = ++s_lastStamp;
            t._worldStale = false;
        }
    }
    const Affine2D local = LocalMatrix(_localPosition, _localEulerZ, _localScale);
    _world = p ? p->_world * local : local;
    // The counter is shared by all transforms, so each rebuild gets a stamp of its own.
    _worldStamp = ++s_lastStamp;
    _worldStale = false;
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(glm::vec3 world) {
    const Transform* p = parent();
    _localPosition = p ? p->InverseTransformPoint(world) : world;
    MarkWorldStale();
}

// Angles are summed without wrapping: 350 on the parent and 20 here give 370.
float Transform::eulerZ() const {
    float z = _localEulerZ;
    for (const Transform* p = parent(); p; p = p->parent()) z += p->_localEulerZ;
    return z;
}

void Transform::SetEulerZ(float degrees) {
    const Transform* p = parent();
    _localEulerZ = p ? degrees - p->eulerZ() : degrees;
    MarkWorldStale();
}

// Multiplies axis by axis and ignores rotation, so under a rotated, unevenly scaled parent it can
// differ from the stretch in the world map.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = _localScale;
    for (const Transform* p = parent(); p; p = p->parent()) s *= p->_localScale;
    return s;
}

// Applies only the summed rotation, so the length of v is kept whatever the scale.
glm::vec3 Transform::TransformDirection(glm::vec3 v) const {
    const float r = eulerZ() * kDegToRad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * v.x - sn * v.y, sn * v.x + cs * v.y, v.z};
}

glm::vec3 Transform::right() const { return TransformDirection({1.f, 0.f, 0.f}); }
glm::vec3 Transform::up() const { return TransformDirection({0.f, 1.f, 0.f}); }

Transform* Transform::parent() const {
    GameObject* p = gameObject()._parent;
    return p ? p->_transform : nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return *t;
}

std::size_t Transform::childCount() const { return gameObject()._children.size(); }

Transform* Transform::GetChild(std::size_t index) const {
    const auto& ch = gameObject()._children;
    return index < ch.size() ? ch[index]->_transform : nullptr;
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse parenting an object to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = gameObject();
    if (newParent == parent()) return true;
    if (newParent && newParent->IsChildOf(*this)) return false;  // would make a cycle
    // World values must be read before Detach, while the old parent chain still defines them.
    const glm::vec3 worldPos = position();
    const float worldRot = eulerZ();
    const glm::vec3 worldScale = lossyScale();

    World& world = self.world();
    std::unique_ptr<GameObject> owned = world.Detach(self);
    GameObject* parentObject = newParent ? &newParent->gameObject() : nullptr;
    // An object with no new parent becomes a root of the scene it is already in; otherwise it
    // follows the parent's scene.
    Scene* scene = parentObject ? parentObject->_scene : self._scene;
    world.Attach(std::move(owned), parentObject, scene);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerZ(worldRot);
        const glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.f);
        // World scale 6 under parent scale 2 gives local 3; under a parent scale of 0 the world
        // value is stored as is, avoiding an infinite scale.
        auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        _localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        MarkWorldStale();
    }
    world.RefreshActive(self);
    return true;
}

std::size_t Transform::GetSiblingIndex() const {
    const GameObject& self = gameObject();
    const auto& list = self._parent ? self._parent->_children : self._scene->_roots;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &self) return i;
    return 0;
}

void Transform::SetSiblingIndex(std::size_t index) {
    GameObject& self = gameObject();
    auto& list = self._parent ? self._parent->_children : self._scene->_roots;
    const std::size_t from = GetSiblingIndex();
    // The list holds at least this object, so size() - 1 cannot wrap, and a too-large index means
    // last.
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    // Ownership is taken out first, since erasing a filled slot would destroy the object. The
    // index is the final position: moving A to 2 in [A, B, C] leaves [B, C], then gives [B, C, A].
    auto owned = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
    self.world().HierarchyChanged();
}

void Transform::SetAsLastSibling() {
    const GameObject& self = gameObject();
    const auto& list = self._parent ? self._parent->_children : self._scene->_roots;
    SetSiblingIndex(list.size() - 1);
}

// Walks one step per path segment; an empty path gives this transform, and a missing name or ".."
// above a root gives null. The first child with a matching name is taken without backtracking, so
// "a/b" fails if only a second "a" has a "b".
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (head.empty() || head == ".") continue;  // "a//b" and "./a" name the same as "a/b" and "a"
        const Transform* next = nullptr;
        if (head == "..") {
            next = t->parent();
        } else {
            for (const auto& ch : t->gameObject()._children)
                if (ch->name == head) {
                    next = ch->_transform;
                    break;
                }
        }
        t = next;
    }
    return const_cast<Transform*>(t);
}

}  // namespace engine

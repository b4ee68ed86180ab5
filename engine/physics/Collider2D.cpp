/*
 * Ties a collider's enable, disable and destroy callbacks to its record in the physics world, and
 * caches which behaviours hear its contacts. The cache is rebuilt on request once the object's
 * component version has moved on.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace engine {

Collider2D::~Collider2D() {
    // Normally the record is gone by now (OnDestroy); this covers a collider freed without its callbacks.
    if (_physics) _physics->Forget(*this);
}

void Collider2D::Reflect(TypeInfo<Collider2D>& t) {
    t.Field("isTrigger", &Collider2D::isTrigger)
        .Field("offset", &Collider2D::offset)
        .Property("touchingCount", &Collider2D::touchingCount);
}
FINBITE_REGISTER_COMPONENT(Collider2D)

bool Collider2D::IsTouching(const Collider2D& other) const {
    // The first test matters: two colliders without a world would otherwise compare equal as null.
    return _physics && _physics == other._physics && _physics->IsTouching(*this, other);
}

// Returns a reference to the member, so a caller that must outlast a rebuild has to copy the
// shared_ptr.
const std::shared_ptr<const Collider2D::Receivers>& Collider2D::TriggerReceivers() {
    GameObject& owner = gameObject();
    if (!_receivers || _receivers->version != owner.componentsVersion()) {
        auto fresh = std::make_shared<Receivers>();
        fresh->owner = &owner;
        fresh->version = owner.componentsVersion();
        for (const auto& c : owner.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !dynamic_cast<Collider2D*>(b))
                fresh->list.emplace_back(b);
        _receivers = std::move(fresh);
    }
    return _receivers;
}

void Collider2D::OnEnable() {
    // A collider that still has a world goes back to that one, even if another is now current.
    if (_physics) {
        _physics->Rejoin(*this);
    } else if (PhysicsWorld2D* world = PhysicsWorld2D::Current()) {
        world->Register(*this);
    }
}

void Collider2D::OnDisable() {
    if (_physics) _physics->Leave(*this);
}

void Collider2D::OnDestroy() {
    if (_physics) _physics->Remove(*this);
}

}  // namespace engine

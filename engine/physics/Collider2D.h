#pragma once
// Collider2D: a 2D trigger volume on a game object. The concrete shapes are CircleCollider2D,
// BoxCollider2D, PolygonCollider2D and EdgeCollider2D.
//
// A collider joins the current PhysicsWorld2D when it is enabled and leaves it when it is disabled, its
// object is deactivated, or it is destroyed. Its shape follows the object's world transform (position,
// rotation about z, scale, flips included) at every fixed step; `offset` and the shape's own sizes are
// local, so they scale, turn and mirror with the object.
//
// Contacts arrive as OnTriggerEnter2D / OnTriggerStay2D / OnTriggerExit2D on every behaviour of both
// objects other than their colliders; see PhysicsWorld2D.h for when and in what order. Which pairs may
// touch at all follows the objects' layers (PhysicsLayers.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class ColliderShape2D;
class PhysicsWorld2D;
struct Affine2D;
template <class T>
class TypeInfo;

class Collider2D : public Behaviour {
public:
    ~Collider2D() override;
    static void Reflect(TypeInfo<Collider2D>& t);

    // Every collider acts as a trigger: the engine has no solid collision response. A scene may still
    // set the flag; it changes nothing.
    bool isTrigger = true;
    // The shape's centre relative to the object's origin, in the object's local space.
    glm::vec2 offset{0.f, 0.f};

    // How many colliders touch this one, as of the last physics step.
    int touchingCount() const { return _touchingCount; }
    // Whether the two touched at the last physics step.
    bool IsTouching(const Collider2D& other) const;
    // The world this collider belongs to, or null while it is not enabled (or no world exists).
    PhysicsWorld2D* physicsWorld() const { return _physics; }

    // The component's type name, for messages ("PolygonCollider2D").
    virtual const char* typeName() const = 0;

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;
    // A collider hears no contacts itself: the other behaviours of its object do.
    void OnTriggerEnter2D(Collider2D& /*other*/) final {}
    void OnTriggerStay2D(Collider2D& /*other*/) final {}
    void OnTriggerExit2D(Collider2D& /*other*/) final {}

protected:
    Collider2D() = default;

private:
    friend class PhysicsWorld2D;

    // Writes the world-space shape for the object's local-to-world map into `out`. Returns a message when
    // the collider's own settings are unusable (the physics world logs it once and leaves the collider
    // out of every contact); a shape that merely collapses under the transform, as under a zero scale,
    // is left empty without a message.
    virtual std::string BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const = 0;
    // True while the settings the shape is made from (offset, radius, size, points) are those the last
    // BuildShape used: with an unchanged transform the shape is then the same, and is not built again.
    virtual bool SameSettingsAsBuilt() const = 0;

    // The behaviours of this collider's object that hear its contacts, in component order, as of one
    // version of the object's component list. Shared, so a delivery keeps reading the list it started
    // with while its callbacks add or remove components (and a new list is made for the next one).
    struct Receivers {
        Ref<GameObject> owner;
        std::uint64_t version = 0;
        std::vector<Ref<Behaviour>> list;
    };
    const std::shared_ptr<const Receivers>& TriggerReceivers();

    std::shared_ptr<const Receivers> _receivers;
    PhysicsWorld2D* _physics = nullptr;  // the world holding this collider's record, if any
    std::uint32_t _body = 0;             // the record's index in that world
    std::uint64_t _order = 0;            // registration order, for a deterministic event order; 0 = never registered
    int _touchingCount = 0;
};

}  // namespace engine

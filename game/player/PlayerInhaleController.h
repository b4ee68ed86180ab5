#pragma once
// PlayerInhaleController: the inhale zone in front of the player's mouth. It is switched on only while
// the inhale ability runs; on every physics step that a fish, or an item other than a pearl, stays
// inside it, that object is pulled toward the zone. What is pulled in is eaten (or not) by the mouth.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace engine {
class Collider2D;
}  // namespace engine

namespace game {

class PlayerInhaleController : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<PlayerInhaleController>& t);

    // World units per second of the pull.
    static constexpr float PullSpeed = 7.5f;

    // Pulls the contact toward the zone by one step of `stepTime` seconds when it may be pulled.
    void Pull(engine::Collider2D& other, float stepTime);
    // Fish are pulled; items are pulled unless they are pearls.
    static bool CanPull(const engine::Collider2D& other);

protected:
    // Every physics step a contact is inside, its first step included.
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
};

}  // namespace game

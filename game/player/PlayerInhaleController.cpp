/*
 * Moves each fish or item that CanPull accepts one step straight toward this object's position, on
 * the enter contact and on each stay contact. The mouth is not involved: only the position of the
 * touched object changes here.
 */
#include "game/player/PlayerInhaleController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/time/Time.h"
#include "game/sea/Fish.h"
#include "game/sea/Item.h"

namespace game {

namespace {
constexpr float kUnitEpsilon = 0.00001f;
}

bool PlayerInhaleController::CanPull(const engine::Collider2D& other) {
    if (other.CompareTag("Fish")) return other.GetComponent<Fish>() != nullptr;
    if (!other.CompareTag("Item")) return false;
    // Pearls stay where they lie: the oyster (or the mermaid's drop) keeps them until the mouth arrives.
    const Item* item = other.GetComponent<Item>();
    // A collider tagged Item but without an Item component is refused too.
    return item && item->TypeOfItem() != ItemType::Pearl;
}

void PlayerInhaleController::Pull(engine::Collider2D& other, float stepTime) {
    if (!CanPull(other)) return;
    engine::Transform& t = other.transform();
    const glm::vec3 to = transform().position() - t.position();
    const float len = glm::length(to);
    // At the zone's centre there is no direction, and the division by len below would break down.
    if (len < kUnitEpsilon) return;
    // Dividing by len makes the speed the same at any distance: a step of 0.02 s moves the object
    // 7.5 * 0.02 = 0.15 units.
    t.SetPosition(t.position() + to / len * PullSpeed * stepTime);
}

void PlayerInhaleController::OnTriggerEnter2D(engine::Collider2D& other) { Pull(other, engine::Time::deltaTime()); }
void PlayerInhaleController::OnTriggerStay2D(engine::Collider2D& other) { Pull(other, engine::Time::deltaTime()); }

void PlayerInhaleController::Reflect(engine::TypeInfo<PlayerInhaleController>& t) {
    t.Method("Pull", [](PlayerInhaleController& z, engine::Collider2D* other, float stepTime) {
        if (other) z.Pull(*other, stepTime);
    });
}

FINBITE_REGISTER_COMPONENT(PlayerInhaleController)

}  // namespace game

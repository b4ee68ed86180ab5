#include "game/player/PlayerInhaleController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/time/Time.h"
#include "game/sea/Fish.h"

namespace game {

namespace {
constexpr float kUnitEpsilon = 0.00001f;
}

engine::Component* PlayerInhaleController::FindRegistered(const engine::Component& onObject,
                                                          std::string_view className) {
    const auto info = engine::TypeRegistry::Find(className);
    if (!info.ok()) return nullptr;
    for (engine::Component* c : onObject.GetComponents<engine::Component>())
        if (!c->IsDestroying() && (*info)->IsInstance(*c)) return c;
    return nullptr;
}

bool PlayerInhaleController::CanPull(const engine::Collider2D& other) {
    if (other.CompareTag("Fish")) return other.GetComponent<Fish>() != nullptr;
    if (!other.CompareTag("Item")) return false;
    // Pickups are reached through the registry: their type is read by name.
    engine::Component* item = FindRegistered(other, "Item");
    if (!item) return false;
    const auto type = engine::TypeRegistry::Of(*item);
    if (!type.ok()) return false;
    const auto value = (*type)->GetMember(*item, "TypeOfItem");
    if (!value.ok()) return true;
    const auto& j = *value;
    if (j.is_string()) return j.get<std::string>() != "Pearl";
    if (j.is_number_integer()) return j.get<int>() != static_cast<int>(ItemType::Pearl);
    return true;
}

void PlayerInhaleController::Pull(engine::Collider2D& other, float stepTime) {
    if (!CanPull(other)) return;
    engine::Transform& t = other.transform();
    const glm::vec3 to = transform().position() - t.position();
    const float len = glm::length(to);
    if (len < kUnitEpsilon) return;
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

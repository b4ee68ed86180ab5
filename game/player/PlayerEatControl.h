#pragma once
// PlayerEatControl: the trigger at the player fish's mouth. A fish no bigger than the player that
// touches it is eaten (experience, frenzy, score, or poison for a poisonous one); a pickup is handed to
// the pickup branch; a stunned player eats nothing.

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {
class Collider2D;
class Component;
}  // namespace engine

namespace game {

class PlayerController;

class PlayerEatControl : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<PlayerEatControl>& t);

    // How long an eaten fish takes to shrink into the mouth.
    static constexpr float SwallowSeconds = 0.12f;

    // The pickup branch: what touching an item with the mouth does. The pickups install it; until they
    // do, items touched by the mouth are left alone.
    using ItemContactHandler = std::function<void(PlayerController& player, engine::Component& item)>;
    static inline ItemContactHandler ItemContact;
    static void ResetItemContact() { ItemContact = nullptr; }

    PlayerController* Player() const { return _player.get(); }
    void SetPlayer(PlayerController* player) { _player = player; }

    // One contact of the mouth with `other`.
    void Touch(engine::Collider2D& other);

protected:
    // Enter and every later step while touching: a fish that becomes edible while it touches the
    // mouth (the player grew, a stun ended) is eaten then; eaten fish are dead and skipped.
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;

private:
    engine::Ref<PlayerController> _player;
};

}  // namespace game

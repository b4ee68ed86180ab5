#pragma once
// PlayerEatControl: the trigger at the player fish's mouth. A fish no bigger than the player that
// touches it is eaten (experience, frenzy, score, or poison for a poisonous one). An item that touches
// it acts by its type: a jellyfish stings and stays, a stun, speed-up, fury or shield bubble is taken and
// gives its power, a starfish or a pearl is collected, anything else is simply swallowed. A stunned
// player eats and takes nothing.
//
// Fish are tried on every physics step they touch (one that becomes edible while it touches, because
// the player grew or a stun ended, is eaten then); items only when they first touch, so a jellyfish
// stings once per touch.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {
class Collider2D;
}  // namespace engine

namespace game {

class Item;
class PlayerController;

class PlayerEatControl : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<PlayerEatControl>& t);

    // How long an eaten fish takes to shrink into the mouth.
    static constexpr float SwallowSeconds = 0.12f;

    PlayerController* Player() const { return _player.get(); }
    void SetPlayer(PlayerController* player) { _player = player; }

    // One contact of the mouth with `other`: a fish, or (when `firstTouch`) an item.
    void Touch(engine::Collider2D& other, bool firstTouch = true);
    // What the mouth does with an item it touches.
    void TouchItem(Item& item);

protected:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;

private:
    engine::Ref<PlayerController> _player;

    void Sting(PlayerController& player, Item& jellyfish);
    void Collect(PlayerController& player, Item& item);
};

}  // namespace game

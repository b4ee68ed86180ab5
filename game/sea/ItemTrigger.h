#pragma once
// ItemTrigger: what makes a mine a mine. A fish that touches it sets it off about half the time (51 in
// 100) and dies in the blast; the player always does, unless a shield takes the hit. Either way the mine
// explodes (a copy of its explosion template where it was), the sound plays and the camera shakes, and
// the mine is gone. The trigger acts only while its item is a Boom.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {
class Collider2D;
}

namespace game {

class Item;

class ItemTrigger : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<ItemTrigger>& t);

    // A fish sets the mine off when a draw in 0..99 is at most this.
    static constexpr int FishBlastThreshold = 50;
    static constexpr float PlayerDeathSeconds = 0.2f;
    // Camera shakes: (seconds, strength) for a fish and for the player; vibrato 30, randomness 180.
    static constexpr float FishShakeSeconds = 0.1f;
    static constexpr float FishShakeStrength = 0.3f;
    static constexpr float PlayerShakeSeconds = 0.2f;
    static constexpr float PlayerShakeStrength = 0.5f;
    static constexpr int ShakeVibrato = 30;
    static constexpr float ShakeRandomness = 180.f;

    Item* GetItem() const { return _itemScripts.get(); }

protected:
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    engine::Ref<Item> _itemScripts;
    engine::Ref<engine::GameObject> _explosionPrefap;

    bool IsMine() const;
    void Explode();
    static void ShakeCamera(float seconds, float strength);
    void RemoveMine();
};

}  // namespace game

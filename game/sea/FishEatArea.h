#pragma once
// FishEatArea: the trigger at a fish's mouth. It eats a strictly smaller fish when the mouth is armed
// (then disarms for a few seconds), and bites a strictly smaller player whenever the owner is able to
// (alive, not puffed up, not stunned), armed or not. Nothing is eaten while the stage is not being
// played, or without a stage manager at all (the title screen).
//
// Contacts count on the step they begin and on every step they last, so a mouth that re-arms, or a fish
// that wakes from a stun, with its prey still inside, still eats it. The player is bitten once per
// contact, so a shield that takes the first bite is not broken through by the next physics step.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider2D.h"
#include "engine/routine/Routine.h"

namespace game {

class Fish;

class FishEatArea : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FishEatArea>& t);

    static constexpr float RearmSeconds = 3.f;
    static constexpr float EatDuration = 0.12f;

    // ---- fields, in declaration order ----
private:
    engine::Ref<Fish> _fish;
    bool _canEat = false;

public:
    Fish* Owner() const;
    void SetOwner(Fish* fish) { _fish = fish; }
    bool CanEat() const { return _canEat; }

protected:
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

private:
    void Contact(engine::Collider2D& other);
    engine::Routine Rearm();
    bool HasBitten(const engine::Collider2D& other) const;

    // Player colliders already bitten during their current contact (implementation bookkeeping).
    std::vector<engine::Ref<engine::Collider2D>> _bitten;
};

}  // namespace game

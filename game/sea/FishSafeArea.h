#pragma once
// FishSafeArea: a trigger around a fish that notices a player at least as big as the fish. The fish
// either flees (Run) or puffs up for a few seconds (Defense, the puffer fish); while puffed up the area
// swaps its detection circle for the puffed outline (its polygon), and a player touching it gets a
// needle. The fish's size and state are read from the owner; a smaller or dead player is ignored.
//
// Contacts count on the step they begin and on every step they last, so a player who stays close keeps
// a fish running, or puffs it up again once it has calmed down. A needle pricks once per contact: the
// player has to come away and touch the puff again to get another.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/routine/Routine.h"

namespace game {

class Fish;

class FishSafeArea : public engine::Behaviour {
public:
    enum class Reaction { Run = 0, Defense = 1 };

    static void Reflect(engine::TypeInfo<FishSafeArea>& t);

    static constexpr float DefenseSeconds = 3.f;
    static constexpr float BackToNormalSeconds = 0.25f;

    // ---- fields, in declaration order ----
private:
    engine::Ref<Fish> _fish;
    bool _isOnDefenseState = false;

public:
    Reaction fishReact = Reaction::Run;

private:
    engine::Ref<engine::PolygonCollider2D> _collider;

public:
    Fish* Owner() const;
    void SetOwner(Fish* fish) { _fish = fish; }
    bool IsOnDefenseState() const { return _isOnDefenseState; }

protected:
    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

private:
    void React(engine::Collider2D& other);
    engine::Routine DefenseRoutine();
    bool HasPricked(const engine::Collider2D& other) const;

    // Player colliders already pricked during their current contact (implementation bookkeeping).
    std::vector<engine::Ref<engine::Collider2D>> _pricked;
};

}  // namespace game

/*
 * Turns the player's contact with the area into a reaction of the owner fish. Enter and stay
 * contacts both go to React, which either passes the player's position to RunAway or starts
 * DefenseRoutine. That routine drives the whole puffed state: it swaps the colliders, tells the
 * fish about each phase and holds _isOnDefenseState, which React reads to choose between puffing
 * up and pricking.
 */
#include "game/sea/FishSafeArea.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"

namespace game {

Fish* FishSafeArea::Owner() const { return _fish.IsAlive() ? _fish.get() : nullptr; }

void FishSafeArea::Start() {
    _collider = GetComponent<engine::PolygonCollider2D>();
    // A puffing fish starts with its polygon off, leaving detection to the circle until
    // DefenseRoutine swaps them. A Run fish keeps its polygon as it was set.
    if (_collider.IsAlive() && fishReact == Reaction::Defense) _collider->SetEnabled(false);
    _isOnDefenseState = false;
}

void FishSafeArea::OnTriggerEnter2D(engine::Collider2D& other) { React(other); }

void FishSafeArea::OnTriggerStay2D(engine::Collider2D& other) { React(other); }

void FishSafeArea::OnTriggerExit2D(engine::Collider2D& other) {
    // Leaving clears the record, so the next touch can prick again; empty references go with it.
    std::erase_if(_pricked, [&](const engine::Ref<engine::Collider2D>& c) { return !c || c.get() == &other; });
}

bool FishSafeArea::HasPricked(const engine::Collider2D& other) const {
    return std::any_of(_pricked.begin(), _pricked.end(),
                       [&](const engine::Ref<engine::Collider2D>& c) { return c.get() == &other; });
}

void FishSafeArea::React(engine::Collider2D& other) {
    // Contacts of the first physics step can come before the start step has armed the area.
    if (!HasStarted()) return;
    if (!other.CompareTag("Player")) return;
    auto* player = other.GetComponent<PlayerController>();
    Fish* fish = Owner();
    if (!player || !fish) return;
    if (fish->SizeOfFish() > player->SizeOfFish() || fish->IsDead()) return;

    if (fishReact == Reaction::Defense) {
        if (_isOnDefenseState) {
            // A dying player is shrinking into a mouth: no needle may push it about.
            if (player->IsDead() || HasPricked(other)) return;
            _pricked.emplace_back(&other);
            // The flag is true when the area lies to the right of the player: area at x 3, player
            // at x 1.
            player->GetPufferFishNeedle(transform().position().x > player->transform().position().x);
        } else if (!fish->IsStun()) {
            // A stunned fish does not puff up, but later stay contacts ask again, so it can do so
            // once the stun is over.
            StartCoroutine(DefenseRoutine());
        }
    } else {
        fish->RunAway(player->transform().position());
    }
}

engine::Routine FishSafeArea::DefenseRoutine() {
    // Kept as a Ref because the routine outlives several frames: the collider may be gone after a
    // wait and is checked again each time.
    engine::Ref<engine::CircleCollider2D> circle = GetComponent<engine::CircleCollider2D>();
    if (circle.IsAlive()) circle->SetEnabled(false);
    if (_collider.IsAlive()) _collider->SetEnabled(true);
    // Stays true to the very end of the routine, about 3.25 seconds in all, so React cannot start
    // a second one over it.
    _isOnDefenseState = true;
    if (Fish* fish = Owner()) fish->Defense();
    co_await engine::WaitForSeconds(DefenseSeconds);

    if (circle.IsAlive()) circle->SetEnabled(true);
    if (_collider.IsAlive()) _collider->SetEnabled(false);
    // The owner is fetched anew after each wait, since the fish may have been destroyed meanwhile.
    if (Fish* fish = Owner()) fish->DiscardDefense();
    co_await engine::WaitForSeconds(BackToNormalSeconds);

    if (Fish* fish = Owner()) fish->NormalState();
    _isOnDefenseState = false;
}

void FishSafeArea::Reflect(engine::TypeInfo<FishSafeArea>& t) {
    engine::RegisterEnum<Reaction>("Reaction", {{"Run", Reaction::Run}, {"Defense", Reaction::Defense}});
    // DefenseRoutine called by name starts the coroutine directly, without React's checks for a
    // stun or a puff already under way.
    t.Field("_fish", &FishSafeArea::_fish)
        .Field("_isOnDefenseState", &FishSafeArea::_isOnDefenseState)
        .Field("fishReact", &FishSafeArea::fishReact)
        .Field("_collider", &FishSafeArea::_collider)
        .Method("DefenseRoutine", [](FishSafeArea& a) { a.StartCoroutine(a.DefenseRoutine()); })
        .Optional("_fish")
        .Optional("_collider");
}

FINBITE_REGISTER_COMPONENT(FishSafeArea)

}  // namespace game

/*
 * Decides, for each collider touching the mouth, whether the owner eats it. Enter and stay
 * contacts both run through Contact, which first checks that the area has started, the owner is
 * alive and the stage is being played. Fish prey is then limited by _canEat, which Rearm restores
 * after a wait, while the player is limited by the _bitten list, which the exit contact clears.
 * The two limits are independent.
 */
#include "game/sea/FishEatArea.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/stage/GameManager.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

Fish* FishEatArea::Owner() const { return _fish.IsAlive() ? _fish.get() : nullptr; }

void FishEatArea::Start() {
    _canEat = true;
    StartCoroutine(Rearm());
}

engine::Routine FishEatArea::Rearm() {
    co_await engine::WaitForSeconds(RearmSeconds);
    _canEat = true;
}

void FishEatArea::OnTriggerEnter2D(engine::Collider2D& other) { Contact(other); }

void FishEatArea::OnTriggerStay2D(engine::Collider2D& other) { Contact(other); }

void FishEatArea::OnTriggerExit2D(engine::Collider2D& other) {
    // Forgetting the collider here is what allows a bite at the next contact. Empty references are
    // dropped in the same pass, so they do not pile up.
    std::erase_if(_bitten, [&](const engine::Ref<engine::Collider2D>& c) { return !c || c.get() == &other; });
}

bool FishEatArea::HasBitten(const engine::Collider2D& other) const {
    return std::any_of(_bitten.begin(), _bitten.end(),
                       [&](const engine::Ref<engine::Collider2D>& c) { return c.get() == &other; });
}

void FishEatArea::Contact(engine::Collider2D& other) {
    // Contacts of the first physics step can come before the start step has armed the area.
    if (!HasStarted()) return;
    Fish* owner = Owner();
    if (!owner || owner->IsDead()) return;
    const GameManager* stage = SceneSingleton<GameManager>::Instance();
    if (!stage || !stage->IsPlayingGame) return;

    if (other.CompareTag("Fish")) {
        auto* prey = other.GetComponent<Fish>();
        // A prey already dying is someone else's meal.
        if (!prey || prey == owner || prey->IsDead()) return;
        // The comparison is strict, so two fish of one size can touch mouths without either being
        // eaten.
        if (_canEat && prey->SizeOfFish() < owner->SizeOfFish()) {
            owner->Eat();
            // The prey is given the mouth's own position, not the owner's, as the place to die
            // into.
            prey->DeadByAnotherFish(transform().position(), EatDuration);
            // Disarmed at once, so a second prey touching in the same physics step is refused.
            _canEat = false;
            StartCoroutine(Rearm());
        }
    } else if (other.CompareTag("Player")) {
        auto* player = other.GetComponent<PlayerController>();
        if (!player || HasBitten(other)) return;
        if (owner->SizeOfFish() > player->SizeOfFish() && !owner->IsOnDefenseState && !owner->IsStun()) {
            // Noted only when a bite really happens: a contact refused because the owner is
            // stunned or puffed up stays open for a later step.
            _bitten.emplace_back(&other);
            // A fish that reaches a player already dying still snaps and is heard; the player dies once.
            owner->Eat();
            if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_EAT_NORMAL);
            if (!player->IsDead()) player->DeadInto(transform().position(), EatDuration);
        }
    }
}

void FishEatArea::Reflect(engine::TypeInfo<FishEatArea>& t) {
    t.Field("_fish", &FishEatArea::_fish).Field("_canEat", &FishEatArea::_canEat).Optional("_fish");
}

FINBITE_REGISTER_COMPONENT(FishEatArea)

}  // namespace game

#include "game/player/PlayerEatControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInhaleController.h"
#include "game/sea/Fish.h"
#include "game/stage/GameManager.h"

namespace game {

void PlayerEatControl::Touch(engine::Collider2D& other) {
    PlayerController* player = _player.get();
    if (!player || player->IsStun) return;

    if (other.CompareTag("Fish")) {
        Fish* fish = other.GetComponent<Fish>();
        if (!fish || fish->IsDead() || player->SizeOfFish() < fish->SizeOfFish()) return;
        const FishSize size = fish->SizeOfFish();
        player->EataFish(size);
        fish->DeadInto(transform().position(), SwallowSeconds);
        if (fish->IsPoistion()) {
            player->GetPoision();
        } else if (GameManager* gm = SceneSingleton<GameManager>::Instance()) {
            gm->AddScore(size);
        }
        return;
    }
    if (other.CompareTag("Item")) {
        engine::Component* item = PlayerInhaleController::FindRegistered(other, "Item");
        if (item && ItemContact) ItemContact(*player, *item);
    }
}

void PlayerEatControl::OnTriggerEnter2D(engine::Collider2D& other) { Touch(other); }
void PlayerEatControl::OnTriggerStay2D(engine::Collider2D& other) { Touch(other); }

void PlayerEatControl::Reflect(engine::TypeInfo<PlayerEatControl>& t) {
    t.Field("_player", &PlayerEatControl::_player);
}

FINBITE_REGISTER_COMPONENT(PlayerEatControl)

}  // namespace game

/*
 * Turns contacts of the mouth trigger into eating and item effects. Enter and stay contacts both
 * go through Touch, which settles a fish on the spot but passes an item to TouchItem only on an
 * enter contact. TouchItem gives some types their own power, sends a jellyfish to Sting and leaves
 * the rest to Collect. The stage and sound managers are looked up at each use and may be absent:
 * score, item reports or sounds are then skipped, while the player still gets the effect.
 */
#include "game/player/PlayerEatControl.h"

#include <cmath>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/Item.h"
#include "game/stage/GameManager.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CustomVibration.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

GameManager* Stage() { return SceneSingleton<GameManager>::Instance(); }

void PlaySound(std::string_view name) {
    if (SoundManager* s = Singleton<SoundManager>::Instance()) s->PlaySound(name);
}

void Vibrate(EVibrationType type) { CustomVibration::Do(type, false); }

}  // namespace

void PlayerEatControl::Touch(engine::Collider2D& other, bool firstTouch) {
    PlayerController* player = _player.get();
    if (!player || player->IsStun) return;

    if (other.CompareTag("Fish")) {
        Fish* fish = other.GetComponent<Fish>();
        // Equal sizes pass: a player of size 3 eats a fish of size 3, but not one of size 4. Stay
        // contacts repeat while the fish shrinks, so one that already reports itself dead is
        // skipped and not counted again.
        if (!fish || fish->IsDead() || player->SizeOfFish() < fish->SizeOfFish()) return;
        // Read once, before EataFish and DeadInto run, so growth and score use the same size.
        const FishSize size = fish->SizeOfFish();
        player->EataFish(size);
        fish->DeadInto(transform().position(), SwallowSeconds);
        // A poisonous fish still counts for EataFish above, but poisons the player in place of
        // adding score.
        if (fish->IsPoistion()) {
            player->GetPoision();
        } else if (GameManager* gm = Stage()) {
            gm->AddScore(size);
        }
        return;
    }
    if (firstTouch && other.CompareTag("Item"))
        if (Item* item = other.GetComponent<Item>()) TouchItem(*item);
}

void PlayerEatControl::TouchItem(Item& item) {
    PlayerController* player = _player.get();
    // Checked again because TouchItem is public and can be called without Touch. An item already
    // taken gives nothing twice.
    if (!player || player->IsStun || item.IsGet) return;
    const glm::vec3 mouth = transform().position();

    switch (item.TypeOfItem()) {
        case ItemType::JellyFish:
            Sting(*player, item);
            return;
        case ItemType::StunItem:
            Vibrate(EVibrationType::VibrateLight_Pop);
            item.GetInto(mouth);
            player->GetItemStunAll(item.GetParticleStun(), item.GetExplosionEffect(), false);
            return;
        case ItemType::SpeedUp:
            Vibrate(EVibrationType::VibrateSuperLight_Peek);
            item.GetInto(mouth);
            player->GetSpeedUp();
            return;
        case ItemType::Fury:
            Vibrate(EVibrationType::VibrateLight_Pop);
            item.GetInto(mouth);
            player->GetFurryBubble();
            return;
        case ItemType::Shield:
            Vibrate(EVibrationType::VibrateLight_Pop);
            item.GetInto(mouth);
            player->GetShield();
            return;
        default:
            Collect(*player, item);
            return;
    }
}

void PlayerEatControl::Sting(PlayerController& player, Item& jellyfish) {
    // A jellyfish is never taken: it stings whoever swims into it while in control, every time.
    const engine::GameObject* sting = jellyfish.GetParticleStun();
    // Without a sting template the whole sting is skipped, stun and sound included.
    if (!sting || !player.ShouldUpdate()) return;
    // Made at the template's own size and put on the player keeping it, then grown as big as the player
    // is scaled: the sting looks the same on a fish of any size.
    if (engine::GameObject* effect = engine::Instantiate(*sting)) {
        engine::Transform& t = effect->transform();
        t.SetParent(&player.transform(), true);
        t.SetLocalPosition(glm::vec3(0.f));
        // With a template of size 1 and a player scaled by 2, keeping the world size makes the
        // local scale 0.5; times 2 it is 1, so the effect shows at size 2. The absolute value
        // keeps a negative x scale from flipping the effect.
        t.SetLocalScale(t.localScale() * std::abs(player.transform().localScale().x));
        effect->SetActive(true);
    }
    player.GetJellyFishStun();
    Vibrate(EVibrationType::VibrateSuperLight_Peek);
    PlaySound(AudiosName::SE_GETJELLYFISH);
}

void PlayerEatControl::Collect(PlayerController& player, Item& item) {
    const ItemType type = item.TypeOfItem();
    PlaySound(AudiosName::SE_GET_ITEM);
    GameManager* gm = Stage();
    // Reported before GetInto, so the manager gets the place where the item was touched.
    if (gm) gm->GetItem(type, item.transform().position());
    item.GetInto(transform().position());

    // Types other than starfish and pearl have no further effect on the player here.
    if (type == ItemType::StarFish) {
        PlaySound(AudiosName::SE_GET_ITEM);
        player.EatStarFish();
    } else if (type == ItemType::Pearl) {
        player.EatPearl(item.IsBlackPearl);
        if (gm) gm->AddPearl(item.IsBlackPearl);
        PlaySound(AudiosName::SE_EAT_PEARL);
        Vibrate(EVibrationType::VibrateSuperLight_Peek);
    }
}

void PlayerEatControl::OnTriggerEnter2D(engine::Collider2D& other) { Touch(other, true); }
void PlayerEatControl::OnTriggerStay2D(engine::Collider2D& other) { Touch(other, false); }

void PlayerEatControl::Reflect(engine::TypeInfo<PlayerEatControl>& t) {
    t.Field("_player", &PlayerEatControl::_player);
}

FINBITE_REGISTER_COMPONENT(PlayerEatControl)

}  // namespace game

/*
 * Turns a trigger contact into a mine blast. OnTriggerEnter2D first checks that the mine is still
 * live and its item is a Boom, then handles a fish or the player by tag; other contacts do
 * nothing. Explode has to come before RemoveMine, since it reads the mine's parent and position.
 */
#include "game/sea/ItemTrigger.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/Item.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CustomVibration.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

void PlaySound(std::string_view name) {
    if (SoundManager* s = Singleton<SoundManager>::Instance()) s->PlaySound(name);
}

}  // namespace

void ItemTrigger::Start() {
    // The template is kept switched off so that it does not show before the blast; SpawnCopy
    // switches on only the copy.
    if (engine::GameObject* templ = _explosionPrefap.get()) templ->SetActive(false);
    _itemScripts = GetComponent<Item>();
}

bool ItemTrigger::IsMine() const {
    // A contact in the physics step before the start step still finds the item.
    const Item* item = _itemScripts.IsAlive() ? _itemScripts.get() : GetComponent<Item>();
    return item && item->TypeOfItem() == ItemType::Boom;
}

void ItemTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    // Once removal has begun, further contacts are ignored, so two bodies touching the mine in one
    // step set it off once.
    if (IsDestroying() || !IsMine()) return;
    const glm::vec3 at = transform().position();

    if (other.CompareTag("Fish")) {
        Fish* fish = other.GetComponent<Fish>();
        if (!fish) return;
        // The draw is 0..99, so 0..50 go on to the blast, 51 values in 100. The test stands before
        // any effect, so a fish that passes leaves the mine whole and silent.
        if (engine::Random::Range(0, 100) > FishBlastThreshold) return;  // it swims past unharmed
        fish->DeadInto(at, 0.f);
        Explode();
        RemoveMine();
        PlaySound(AudiosName::SE_MINE_EXPLODE);
        ShakeCamera(FishShakeSeconds, FishShakeStrength);
        return;
    }
    if (other.CompareTag("Player")) {
        PlayerController* player = other.GetComponent<PlayerController>();
        if (!player) return;
        // The blast below does not depend on what this call does to the player: the mine is used
        // up either way.
        player->DeadInto(at, PlayerDeathSeconds);
        Explode();
        PlaySound(AudiosName::SE_MINE_EXPLODE);
        CustomVibration::Do(EVibrationType::VibrateLight_Pop, false);
        ShakeCamera(PlayerShakeSeconds, PlayerShakeStrength);
        RemoveMine();
    }
}

void ItemTrigger::Explode() {
    // Without a template the mine still kills, sounds and disappears, only with no explosion to
    // see.
    if (const engine::GameObject* templ = _explosionPrefap.get())
        Item::SpawnCopy(*templ, transform().parent(), transform().position());
}

// Static and touching only the camera, so it works equally before or after RemoveMine; the two
// branches above differ in that order.
void ItemTrigger::ShakeCamera(float seconds, float strength) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // Across the view only: the camera keeps its distance from the stage.
    engine::tween::ShakePosition(camera->transform(), seconds, glm::vec3(strength, strength, 0.f), ShakeVibrato,
                                 ShakeRandomness);
}

void ItemTrigger::RemoveMine() { engine::World::Current().Destroy(&gameObject()); }

void ItemTrigger::Reflect(engine::TypeInfo<ItemTrigger>& t) {
    t.Field("_itemScripts", &ItemTrigger::_itemScripts)
        .Field("_explosionPrefap", &ItemTrigger::_explosionPrefap)
        .Optional("_itemScripts")
        .Optional("_explosionPrefap")
        .Method("Explode", &ItemTrigger::Explode);
}

FINBITE_REGISTER_COMPONENT(ItemTrigger)

}  // namespace game

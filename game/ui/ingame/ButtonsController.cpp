#include "game/ui/ingame/ButtonsController.h"

#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/UISprite.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/IStagePlayerItems.h"
#include "game/stage/SceneSingleton.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

IStagePlayerItems* PlayerItems() {
    GameManager* stage = SceneSingleton<GameManager>::Instance();
    return stage ? stage->PlayerItems() : nullptr;
}

void PlayButtonSound() {
    if (!engine::World::CurrentOrNull()) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
}

void SetShown(const engine::Ref<engine::GameObject>& button, bool value) {
    if (button.IsAlive()) button->SetActive(value);
}

}  // namespace

void ButtonsController::Start() { StartCoroutine(ShowAndDrawAttention()); }

engine::Routine ButtonsController::ShowAndDrawAttention() {
    for (const auto& button : {_btnStun, _btnFurry, _btnShield}) SetShown(button, true);
    co_await engine::EndOfFrame();

    const std::array<engine::Ref<engine::GameObject>, 3> listed = Listed();
    for (const engine::Ref<engine::GameObject>& button : listed) {
        if (!button.IsAlive()) continue;
        // Its own sprites first, then its children's in hierarchy order.
        const std::vector<engine::UISprite*> sprites = button->GetComponentsInChildren<engine::UISprite>(true);
        // A third sprite is a count badge that these free buttons do not show.
        if (sprites.size() > 2) {
            engine::UISprite* badge = sprites[2];
            if (&badge->gameObject() != button.get())
                badge->gameObject().SetActive(false);
            else
                badge->SetEnabled(false);
        }
    }

    for (;;) {
        co_await engine::WaitForSeconds(static_cast<float>(engine::Random::Range(PulseWaitMin, PulseWaitEnd)));
        const engine::Ref<engine::GameObject>& picked =
            listed[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(listed.size())))];
        // A hidden button can be picked too: its pulse is simply not seen.
        if (picked.IsAlive()) {
            engine::Transform& t = picked->transform();
            engine::tween::Scale(t, t.localScale() * PulseScale, PulseLegSeconds)
                .SetEase(engine::tween::Ease::InOutSine)
                .SetLoops(PulseLegs, engine::tween::LoopType::Yoyo)
                .SetTarget(picked.get());
        }
        co_await engine::WaitForSeconds(AfterPulseSeconds);
    }
}

// ---- taps ----

void ButtonsController::ItemStunTouched() {
    PlayButtonSound();
    LogEvent("Item_StunTouched");
    ApplyItem(Item::Stun);
    CountUse(TimeUsedStun, _btnStun);
}

void ButtonsController::ItemFurryTouched() {
    PlayButtonSound();
    LogEvent("Item_FurryTouched");
    ApplyItem(Item::Furry);
    CountUse(TimeUsedFurry, _btnFurry);
}

void ButtonsController::ItemShieldTouched() {
    PlayButtonSound();
    LogEvent("Item_ShieldTouched");
    ApplyItem(Item::Shield);
    CountUse(TimeUsedShield, _btnShield);
}

void ButtonsController::ApplyItem(Item item) {
    IStagePlayerItems* player = PlayerItems();
    if (!player) return;
    switch (item) {
        case Item::Stun:
            player->GetItemStunAll(engine::Resources::LoadPrefab(ParticleStunPath),
                                   engine::Resources::LoadPrefab(ExplosionPath), true);
            break;
        case Item::Furry:
            player->GetFurryBubble();
            break;
        case Item::Shield:
            player->GetShield();
            break;
    }
}

void ButtonsController::CountUse(int& used, const engine::Ref<engine::GameObject>& button) {
    ++used;
    if (used > TotalUsedFree - 1) SetShown(button, false);
}

void ButtonsController::LogEvent(std::string_view eValue, std::string_view pValue, int iValue) {
    engine::World* world = engine::World::CurrentOrNull();
    if (IStageFacade* facade = world ? world->FindObjectOfType<IStageFacade>() : nullptr)
        facade->LogEvent(eValue, pValue, iValue);
}

// ---- reflection ----

void ButtonsController::Reflect(engine::TypeInfo<ButtonsController>& t) {
    using B = ButtonsController;
    t.Field("_btnStun", &B::_btnStun)
        .Field("_btnFurry", &B::_btnFurry)
        .Field("_btnShield", &B::_btnShield)
        .Property("LevelStunRequired", [](const B&) { return LevelStunRequired; })
        .Property("LevelFurryRequired", [](const B&) { return LevelFurryRequired; })
        .Property("LevelShieldRequired", [](const B&) { return LevelShieldRequired; })
        .Property("TotalUsedFree", [](const B&) { return TotalUsedFree; })
        .Field("TimeUsedStun", &B::TimeUsedStun)
        .Field("TimeUsedFurry", &B::TimeUsedFurry)
        .Field("TimeUsedShield", &B::TimeUsedShield);

    t.Method("ItemStunTouched", &B::ItemStunTouched)
        .Method("ItemFurryTouched", &B::ItemFurryTouched)
        .Method("ItemShieldTouched", &B::ItemShieldTouched);
}

FINBITE_REGISTER_COMPONENT(ButtonsController)

}  // namespace game

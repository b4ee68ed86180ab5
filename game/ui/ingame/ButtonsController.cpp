/*
 * Runs the item buttons: each tap plays a sound, logs, gives the item and counts the use, while a
 * coroutine started in Start pulses a random button for as long as it runs. The video route is
 * separate: AdRewardVideo hangs a listener on this object, then pauses music and time, and Reward
 * undoes both when the answer comes. The listener is the only record of a pending request, so its
 * presence decides whether an answer is accepted. Taps and videos share ApplyItem, but only taps
 * reach the use counters.
 */
#include "game/ui/ingame/ButtonsController.h"

#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/MessageBox.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UISprite.h"
#include "game/services/AdsvertMachine.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/IStagePlayerItems.h"
#include "game/stage/SceneSingleton.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

// Null when no stage manager is present; ApplyItem then gives nothing.
IStagePlayerItems* PlayerItems() {
    GameManager* stage = SceneSingleton<GameManager>::Instance();
    return stage ? stage->PlayerItems() : nullptr;
}

SoundManager* Sound() {
    return engine::World::CurrentOrNull() ? Singleton<SoundManager>::Instance() : nullptr;
}

void PlayButtonSound() {
    if (SoundManager* sound = Sound()) sound->PlaySound(AudiosName::SE_BUTTON);
}

// The table's text for `key` in the language being played; `fallback` when the table lacks it.
std::string Localized(std::string_view key, std::string_view fallback) {
    return engine::Localization::Exists(key) ? engine::Localization::Get(key) : std::string(fallback);
}

// Keeps RewardType::Normal, which grants no item, out of the video route.
bool IsItem(RewardType type) {
    return type == RewardType::ItemStun || type == RewardType::ItemFurry || type == RewardType::ItemShield;
}

void SetShown(const engine::Ref<engine::GameObject>& button, bool value) {
    if (button.IsAlive()) button->SetActive(value);
}

}  // namespace

void ButtonsController::Start() { StartCoroutine(ShowAndDrawAttention()); }

engine::Routine ButtonsController::ShowAndDrawAttention() {
    for (const auto& button : {_btnStun, _btnFurry, _btnShield}) SetShown(button, true);
    co_await engine::EndOfFrame();

    // A local copy that lives as long as the coroutine, so the reference picked from it below
    // stays valid across the waits.
    const std::array<engine::Ref<engine::GameObject>, 3> listed = Listed();
    for (const engine::Ref<engine::GameObject>& button : listed) {
        if (!button.IsAlive()) continue;
        // Its own sprites first, then its children's in hierarchy order.
        const std::vector<engine::UISprite*> sprites = button->GetComponentsInChildren<engine::UISprite>(true);
        // A third sprite is a count badge that these free buttons do not show.
        if (sprites.size() > 2) {
            engine::UISprite* badge = sprites[2];
            // When the third sprite sits on the button's own object, only the sprite is disabled:
            // switching that object off would take the whole button away.
            if (&badge->gameObject() != button.get())
                badge->gameObject().SetActive(false);
            else
                badge->SetEnabled(false);
        }
    }

    for (;;) {
        co_await engine::WaitForSeconds(static_cast<float>(engine::Random::Range(PulseWaitMin, PulseWaitEnd)));
        // The upper end of the range is left out, so the index is 0, 1 or 2.
        const engine::Ref<engine::GameObject>& picked =
            listed[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(listed.size())))];
        // A hidden button can be picked too: its pulse is simply not seen.
        if (picked.IsAlive()) {
            engine::Transform& t = picked->transform();
            // An even number of yoyo legs brings the button back to its starting scale: from 1 to
            // 1.1 and back, six times, in 12 x 0.2 = 2.4 s.
            engine::tween::Scale(t, t.localScale() * PulseScale, PulseLegSeconds)
                .SetEase(engine::tween::Ease::InOutSine)
                .SetLoops(PulseLegs, engine::tween::LoopType::Yoyo)
                .SetTarget(picked.get());
        }
        // This wait starts together with the pulse, not after it. With the shortest wait of the
        // next round, pulses start at least 1.5 + 3 = 4.5 s apart, longer than the 2.4 s a pulse
        // takes, so the scale read for the next one is the button at rest.
        co_await engine::WaitForSeconds(AfterPulseSeconds);
    }
}

// ---- taps ----

void ButtonsController::ItemStunTouched() {
    PlayButtonSound();
    LogEvent("Item_StunTouched");
    ApplyItem(RewardType::ItemStun);
    // Counted after the item is given, so the tap that hides the button still has its effect.
    CountUse(TimeUsedStun, _btnStun);
}

void ButtonsController::ItemFurryTouched() {
    PlayButtonSound();
    LogEvent("Item_FurryTouched");
    ApplyItem(RewardType::ItemFurry);
    CountUse(TimeUsedFurry, _btnFurry);
}

void ButtonsController::ItemShieldTouched() {
    PlayButtonSound();
    LogEvent("Item_ShieldTouched");
    ApplyItem(RewardType::ItemShield);
    CountUse(TimeUsedShield, _btnShield);
}

void ButtonsController::ApplyItem(RewardType item) {
    IStagePlayerItems* player = PlayerItems();
    if (!player) return;
    switch (item) {
        case RewardType::ItemStun:
            // Both effect templates are loaded by path at each stun and handed to the player,
            // which needs no reference to them from the scene.
            player->GetItemStunAll(engine::Resources::LoadPrefab(ParticleStunPath),
                                   engine::Resources::LoadPrefab(ExplosionPath), true);
            break;
        case RewardType::ItemFurry:
            player->GetFurryBubble();
            break;
        case RewardType::ItemShield:
            player->GetShield();
            break;
        case RewardType::Normal:
            break;
    }
}

// ---- video route ----

void ButtonsController::AdRewardVideo(RewardType type) {
    // Refused before the ads facade is asked, so no video is ever shown for a reward that
    // ApplyItem would ignore.
    if (!IsItem(type)) {
        engine::Debug::LogWarning("ButtonsController: a video grants an item, not " + NameOf(type));
        return;
    }
    IStageFacade* facade = AdsvertMachine::Find();
    // The result comes to the listener below, not to a callback of this request.
    if (!facade || !facade->ShowRewardVideoAds({})) {
        // Music and time are still running at this point, so a failed request has nothing to undo.
        engine::MessageBox::Current().Show(Localized("Notice", NoticeTitle),
                                           Localized("VideoUnavailable", VideoUnavailableText));
        LogEvent("ItemTouched", "FailShowVideo_" + NameOf(type), 1);
        return;
    }
    // One listener per request in flight: a second request while a video is up takes it over, so the
    // one answer the facade gives reaches one listener and restarts the game once.
    RewardVideoListener* listener = Listener();
    if (!listener) {
        listener = gameObject().AddComponent<RewardVideoListener>();
        // Subscribed only when the listener is created. Subscribing again for a reused one could
        // call Reward twice for a single answer.
        listener->RewardVideoCallBack.Add(this, &ButtonsController::Reward);
    }
    // The latest request wins: if stun is asked for and then fury while the listener still waits,
    // the answer gives fury.
    listener->SetTypeReward(type);
    if (SoundManager* sound = Sound()) sound->PauseMusic();
    LogEvent("ItemTouched", "ShowVideo_" + NameOf(type), 1);
    // Time stands still until Reward sets it back to 1, so every accepted answer, watched or not,
    // has to pass through there.
    engine::Time::SetTimeScale(0.f);
}

void ButtonsController::Reward(bool isComplete) {
    RewardVideoListener* listener = Listener();
    // No video of this controller is waiting: nothing was asked for, so nothing is given.
    if (!listener) {
        engine::Debug::LogWarning("ButtonsController: a video result with no item video waiting");
        return;
    }
    // Read before the listener is dropped, because the listener holds the only note of which item
    // was asked for.
    const RewardType type = listener->TypeReward();
    DropListener(*listener);
    if (SoundManager* sound = Sound()) sound->ResumeMusic();
    // Music and time are restored ahead of the check on the result, so a video broken off also
    // lets the game go on. The scale becomes 1, whatever it was before the pause.
    engine::Time::SetTimeScale(1.f);
    if (!isComplete) {
        LogEvent("ItemTouched", "Rewared_Failed" + NameOf(type), 1);
        return;
    }
    LogEvent("ItemTouched", "Rewared_Sucess" + NameOf(type), 1);
    // A gift of the video: the eight free uses stay as they are.
    ApplyItem(type);
}

// A dropped listener stays on the object until the end of the frame. Skipping those being
// destroyed keeps a second answer from finding it, and lets a new request in the same frame create
// its own.
RewardVideoListener* ButtonsController::Listener() const {
    for (RewardVideoListener* listener : gameObject().GetComponents<RewardVideoListener>())
        if (!listener->IsDestroying()) return listener;
    return nullptr;
}

void ButtonsController::DropListener(RewardVideoListener& listener) {
    // Unsubscribed now, destroyed at the end of the frame: a second answer in this frame finds nothing.
    listener.RewardVideoCallBack.Remove(this, &ButtonsController::Reward);
    engine::World::Current().Destroy(&listener);
}

// The counter is passed by reference, so one method serves all three buttons. With eight free uses
// the seventh tap gives 7 > 7 and the button stays; the eighth gives 8 > 7 and hides it.
void ButtonsController::CountUse(int& used, const engine::Ref<engine::GameObject>& button) {
    ++used;
    if (used > TotalUsedFree - 1) SetShown(button, false);
}

// Without an ads facade the event is dropped silently, so callers need no check of their own.
void ButtonsController::LogEvent(std::string_view eValue, std::string_view pValue, int iValue) {
    if (IStageFacade* facade = AdsvertMachine::Find()) facade->LogEvent(eValue, pValue, iValue);
}

// ---- reflection ----

void ButtonsController::Reflect(engine::TypeInfo<ButtonsController>& t) {
    using B = ButtonsController;
    // The thresholds and the free total are static constants, to which no pointer to member
    // exists, so they are exposed through getters.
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
        .Method("ItemShieldTouched", &B::ItemShieldTouched)
        .Method("AdRewardVideo", &B::AdRewardVideo)
        .Method("Reward", &B::Reward);
}

FINBITE_REGISTER_COMPONENT(ButtonsController)

}  // namespace game

/*
 * Runs the rating prompt around one flag in CommonDefine: Start hides the prompt when the flag is
 * off, and the two buttons log, play the click sound and close it. Only RateTouched clears the
 * flag.
 */
#include "game/ui/menus/RateUs.h"

#include "engine/core/World.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/Singleton.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"

namespace game {

namespace {

void LogEvent(std::string_view name) {
    engine::World* world = engine::World::CurrentOrNull();
    if (IStageFacade* facade = world ? world->FindObjectOfType<IStageFacade>() : nullptr) facade->LogEvent(name);
}

void PlayButtonSound() {
    // The world is checked before the singleton is asked for, so without a world no lookup is
    // made.
    if (!engine::World::CurrentOrNull()) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
}

}  // namespace

void RateUs::Start() {
    if (!CommonDefine::ShouldRecommendRate()) gameObject().SetActive(false);
    LogEvent("Rate_Us_Show");
}

void RateUs::RateTouched() {
    LogEvent("Rate_Us_Rate_Touched");
    PlayButtonSound();
    // Clearing the flag keeps the prompt hidden at later starts.
    CommonDefine::SetShouldRecommendRate(false);
    gameObject().SetActive(false);
}

void RateUs::CancelTouched() {
    LogEvent("Rate_Us_Rate_Cancel");
    PlayButtonSound();
    // The flag is left as it was, so the prompt can show again the next time it starts.
    gameObject().SetActive(false);
}

void RateUs::Reflect(engine::TypeInfo<RateUs>& t) {
    t.Method("RateTouched", &RateUs::RateTouched).Method("CancelTouched", &RateUs::CancelTouched);
}

FINBITE_REGISTER_COMPONENT(RateUs)

}  // namespace game

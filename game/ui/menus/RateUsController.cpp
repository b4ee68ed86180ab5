/*
 * Runs the prompt from one coroutine and a chain of tweens: Start begins ShowPrompt, which pops
 * the rate button in while the cancel button waits, and the end of the pop starts the endless
 * pulse. The tweens carry this object as their target, so either button handler stops whichever is
 * running with a single Kill.
 */
#include "game/ui/menus/RateUsController.h"

#include <optional>
#include <string>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Leaderboard.h"
#include "engine/platform/UrlOpener.h"
#include "engine/tween/Tweens.h"
#include "game/stage/IStageFacade.h"
#include "game/state/CommonDefine.h"

namespace game {

void RateUsController::Start() { StartCoroutine(ShowPrompt()); }

engine::Routine RateUsController::ShowPrompt() {
    LogEvent("Rate_Us_Show");
    if (BtnRate.IsAlive()) BtnRate->SetActive(true);
    if (BtnCancel.IsAlive()) BtnCancel->SetActive(false);

    if (engine::GameObject* rate = BtnRate.get()) {
        engine::Transform& t = rate->transform();
        // Read before the button is shrunk, because the pop and the pulse both settle on this
        // value. With a scene scale of 1 the button starts at 0.8, grows to 1 and later pulses up
        // to 1.1.
        _rateScale = t.localScale();
        t.SetLocalScale(_rateScale * PopFrom);
        engine::tween::Scale(t, _rateScale, PopSeconds)
            .SetEase(engine::tween::Ease::OutBack)
            .SetTarget(this)
            .OnComplete([this] { StartPulse(); });
    }

    co_await engine::WaitForSeconds(CancelDelay);
    if (BtnCancel.IsAlive()) BtnCancel->SetActive(true);
}

// One loop lasts 1 + 0.15 + 0.05 + 0.15 + 0.05 + 1 = 2.4 seconds. The closing rest meets the next
// opening one, so pairs of pulses are 2 seconds apart.
void RateUsController::StartPulse() {
    engine::GameObject* rate = BtnRate.get();
    if (!rate) return;
    engine::Transform& t = rate->transform();
    // A rest, two quick pulses, a rest; for as long as the prompt is up.
    engine::tween::Sequence()
        .AppendInterval(PulseRest)
        .Append(engine::tween::Scale(t, _rateScale * PulseScale, PulseUp).SetEase(engine::tween::Ease::OutBack))
        .Append(engine::tween::Scale(t, _rateScale, PulseDown).SetEase(engine::tween::Ease::Linear))
        .Append(engine::tween::Scale(t, _rateScale * PulseScale, PulseUp).SetEase(engine::tween::Ease::OutBack))
        .Append(engine::tween::Scale(t, _rateScale, PulseDown).SetEase(engine::tween::Ease::Linear))
        .AppendInterval(PulseRest)
        .SetLoops(-1)
        .SetTarget(this);
}

void RateUsController::RateTouched() {
    LogEvent("Rate_Us_Rate_Touched");
    engine::tween::Kill(this);
    // Cleared before the review is requested, so the choice holds even when the review fails and
    // the store page opens instead.
    CommonDefine::SetShouldRecommendRate(false);
    gameObject().SetActive(false);
    // The callback captures nothing, so it does not need this prompt to exist still when the
    // answer arrives.
    engine::InAppReview::Current().RequestReviewFlow(
        [](std::optional<engine::ReviewInfo> info, std::optional<std::string> error) {
            if (error || !info) {
                engine::UrlOpener::Current().Open(CommonDefine::Link_Store);
                return;
            }
            engine::InAppReview::Current().LaunchReviewFlow(*info, [] {});
        });
}

void RateUsController::CancelTouched() {
    engine::tween::Kill(this);
    LogEvent("Rate_Us_Rate_Cancel");
    // The flag stays set: the prompt comes back after the next third stage.
    gameObject().SetActive(false);
}

// Without a world or a facade the event is dropped and the prompt carries on.
void RateUsController::LogEvent(std::string_view name) const {
    engine::World* world = engine::World::CurrentOrNull();
    if (IStageFacade* facade = world ? world->FindObjectOfType<IStageFacade>() : nullptr) facade->LogEvent(name);
}

void RateUsController::Reflect(engine::TypeInfo<RateUsController>& t) {
    t.Field("BtnRate", &RateUsController::BtnRate).Field("BtnCancel", &RateUsController::BtnCancel);
    t.Method("RateTouched", &RateUsController::RateTouched).Method("CancelTouched", &RateUsController::CancelTouched);
}

FINBITE_REGISTER_COMPONENT(RateUsController)

}  // namespace game

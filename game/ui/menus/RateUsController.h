#pragma once
// RateUsController: the rate prompt the stage-clear tally shows after every third stage while the player
// has not rated. The rate button pops in and then pulses now and then to catch the eye; the cancel button
// only appears after three seconds, so the prompt is not closed by a reflex. Rating stops the prompt for
// good and hands over to the platform's in-app review (the store page when the review cannot start);
// cancelling closes it until the next third stage.

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"

namespace game {

class RateUsController : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<RateUsController>& t);

    static constexpr float CancelDelay = 3.f;
    static constexpr float PopFrom = 0.8f;
    static constexpr float PopSeconds = 0.2f;
    static constexpr float PulseScale = 1.1f;
    static constexpr float PulseUp = 0.15f;
    static constexpr float PulseDown = 0.05f;
    static constexpr float PulseRest = 1.f;

    engine::Ref<engine::GameObject> BtnRate;
    engine::Ref<engine::GameObject> BtnCancel;

    void RateTouched();
    void CancelTouched();

protected:
    void Start() override;

private:
    engine::Routine ShowPrompt();
    void StartPulse();
    void LogEvent(std::string_view name) const;

    glm::vec3 _rateScale{1.f};
};

}  // namespace game

#pragma once
// RateUs: the plain rate prompt. It shows only while the player has not rated yet; rating stops it for
// good, cancelling lets it come back after the next third stage. (RateUsController is the prompt that
// also hands over to the platform's review flow.)

#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class RateUs : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<RateUs>& t);

    void RateTouched();
    void CancelTouched();

protected:
    void Start() override;
};

}  // namespace game

#pragma once
// IStageFish: what the stage manager asks of every fish of the stage (objects tagged "Fish" carrying a
// behaviour that implements this): swim off at a clear, and its size class for the push-back after a
// continue.

#include "game/stage/StageEnums.h"

namespace game {

class IStageFish {
public:
    virtual ~IStageFish() = default;

    // Swims off the stage and stops reacting.
    virtual void GoOutSide() = 0;
    virtual FishSize SizeOfFish() const = 0;
};

}  // namespace game

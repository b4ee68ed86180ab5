#pragma once
// PlayPopup: marks the stage select's play popup (the SelectManager drives it); it has no behaviour of
// its own.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class PlayPopup : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<PlayPopup>&) {}
};

}  // namespace game

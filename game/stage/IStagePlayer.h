#pragma once
// IStagePlayer: what the stage manager asks of the player fish. The player's controller implements it;
// the stage manager holds the player as a behaviour reference and reaches it through this interface,
// so a stage without a player (or with one already destroyed) simply skips these calls.

#include "engine/core/Component.h"
#include "game/stage/StageEnums.h"

namespace game {

class IStagePlayer {
public:
    virtual ~IStagePlayer() = default;

    // A continue was granted: reactivate, drop back in, keep the size.
    virtual void Revive() = 0;
    // The stage is cleared: freeze in place.
    virtual void Clear() = 0;
    // Sets the stage's mermaid off and answers true when the stage has one; otherwise arranges the clear
    // layout itself after its pause and answers false.
    virtual bool ShowMermaid() = 0;
    // The player's current size class.
    virtual FishSize SizeOfFish() const = 0;
    // The player fish's transform, which the camera follows. By default the transform of the component
    // that implements this interface; a controller that sits apart from the fish's body overrides it.
    virtual engine::Transform* PlayerTransform() const {
        const auto* self = dynamic_cast<const engine::Component*>(this);
        return self ? &self->transform() : nullptr;
    }
};

}  // namespace game

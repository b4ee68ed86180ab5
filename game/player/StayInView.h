#pragma once
// StayInView: keeps a marker that follows the player (the edible badge) where a person can see it.
// FollowTarget holds it above the fish; when the fish swims so high that the marker would go under the
// HUD's top bar (`_topMargin` world units below the view's top edge) or off the screen, it shows below
// the fish instead, as far below as it was above and never up in that band; and it never leaves the
// view at the sides.
//
// It corrects the position FollowTarget gave this frame, so it sits after the FollowTarget on the same
// object. Without a main camera or a target it leaves the marker where it is.

#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class StayInView : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<StayInView>& t);

    // Half the marker's width and height, world units.
    glm::vec2 _halfSize{0.4f, 0.4f};
    // The band at the top of the view that the HUD covers, world units.
    float _topMargin = 1.5f;

    // Whether the last placement put the marker below its target.
    bool IsBelow() const { return _isBelow; }

protected:
    void LateUpdate() override;

private:
    bool _isBelow = false;
};

}  // namespace game

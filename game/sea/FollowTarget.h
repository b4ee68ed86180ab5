#pragma once
// FollowTarget: keeps its object at a fixed offset from a moving target (the player's poison indicator
// rides along with the player this way). The offset is taken when the target is given or at the start
// step; each time the follower is switched on it sits a little higher above a bigger target. Without a
// target, or once the target is gone, the follower stays where it is.
//
// The start step takes the offset only for a target given in scene data: one given by SetTarget before
// the first start keeps the offset (and the rise) it already has.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace game {

class FollowTarget : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FollowTarget>& t);

    // How much higher the follower sits per unit of the target's scale above 1.
    static constexpr float RisePerScale = 0.2f;

    // Follows `target` from where both are now; null stops following.
    void SetTarget(engine::Transform* target);

    engine::Transform* Target() const { return _targetFollow.IsAlive() ? _targetFollow.get() : nullptr; }
    // Target position minus own position.
    glm::vec3 Offset() const { return _offset; }

private:
    engine::Ref<engine::Transform> _targetFollow;
    glm::vec3 _offset{0.f};
    glm::vec3 _startOffset{0.f};
    // Whether an offset has been taken from the current target (by SetTarget or the start step).
    bool _hasOffset = false;

protected:
    void Start() override;
    void OnEnable() override;
    // After the frame's movement and tweens, so the follower never trails its target by a frame.
    void LateUpdate() override;

private:
    void TakeOffset();
    void RiseWithScale();
};

}  // namespace game

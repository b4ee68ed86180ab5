#pragma once
// CustomFollow: a touch-drag follower. A finger that goes down below the top strip of the screen (the
// HUD's) drags a point around the play area; the target object jumps to that point each frame and this
// object eases after it. Moves of less than 0.05 world units in a frame are dropped, so a resting finger
// does not jitter the point.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace game {

class CustomFollow : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<CustomFollow>& t);

    // Touches that begin at or above this share of the screen height are the HUD's, not a drag.
    static constexpr float TouchAreaTop = 0.81f;
    static constexpr float MinDragDistance = 0.05f;
    static constexpr float DragFactor = 1.75f;
    // How far inside the play-area limits the drag point stays.
    static constexpr float EdgeMargin = 0.75f;
    // Share of the way to the drag point covered per second of game time.
    static constexpr float FollowRate = 5.f;

    engine::Ref<engine::Transform> target;
    // The pointer's screen position of the last frame.
    glm::vec3 LastTouchPos{0.f};
    // The drag point in world space.
    glm::vec3 DesiredPlayerPosition{0.f};

    bool IsTouchedBegan() const { return _isTouchedBegan; }

private:
    bool _isTouchedBegan = false;
    // Remembered at touch begin for a joystick-style facing; nothing reads it yet.
    float _lastJoystickX = 0.f;

protected:
    void Start() override;
    void Update() override;

private:
    void Drag();
};

}  // namespace game

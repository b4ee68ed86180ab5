/*
 * Update drives the whole drag: a press stores the pointer and resets the drag point, later frames
 * hand the pointer's movement to Drag, and a release ends it. Afterwards the target and this
 * object are both moved from the same point, DesiredPlayerPosition. Start has to set that point
 * first, or the first frames would pull both objects toward the world origin.
 */
#include "game/player/CustomFollow.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "game/stage/GameManager.h"

namespace game {

void CustomFollow::Start() { DesiredPlayerPosition = transform().position(); }

void CustomFollow::Update() {
    const glm::vec3 pointer = engine::Input::mousePosition();
    if (engine::Input::GetMouseButtonDown(0) &&
        pointer.y < TouchAreaTop * static_cast<float>(engine::Screen::height())) {
        LastTouchPos = pointer;
        _isTouchedBegan = true;
        _lastJoystickX = -transform().localScale().x;
        // Restarting from this object's own position drops what was left of an earlier ease.
        DesiredPlayerPosition = transform().position();
    }

    if (engine::Input::GetMouseButtonUp(0))
        _isTouchedBegan = false;
    else if (_isTouchedBegan)
        Drag();

    if (target.IsAlive()) target->SetPosition(DesiredPlayerPosition);
    // A 0.02 s frame covers 0.1 of the gap; from 0.2 s on the clamp gives 1, so a long frame lands
    // on the point instead of overshooting it.
    const float share = std::clamp(FollowRate * engine::Time::deltaTime(), 0.f, 1.f);
    const glm::vec3 own = transform().position();
    transform().SetPosition(own + (DesiredPlayerPosition - own) * share);
}

void CustomFollow::Drag() {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const glm::vec3 pointer = engine::Input::mousePosition();
    const float nearZ = camera->nearClipPlane;
    const glm::vec3 d = camera->ScreenToWorldPoint({pointer.x, pointer.y, nearZ}) -
                        camera->ScreenToWorldPoint({LastTouchPos.x, LastTouchPos.y, nearZ});
    // LastTouchPos stays put on this return, so slow movement adds up: two steps of 0.03 one way
    // make 0.06 and count.
    if (glm::length(d) < MinDragDistance) return;

    DesiredPlayerPosition += DragFactor * d;
    // Without a stage manager there are no limits to keep to.
    if (const GameManager* manager = SceneSingleton<GameManager>::Instance()) {
        // x is the lower limit and y the upper; -10 and 10 keep the point within -9.25 and 9.25.
        const glm::vec2 h = manager->LimitHorizontal;
        const glm::vec2 v = manager->LimitVertical;
        // Lower bound first, so a play area narrower than the margins pins the point to the upper one.
        DesiredPlayerPosition.x = std::min(std::max(DesiredPlayerPosition.x, h.x + EdgeMargin), h.y - EdgeMargin);
        DesiredPlayerPosition.y = std::min(std::max(DesiredPlayerPosition.y, v.x + EdgeMargin), v.y - EdgeMargin);
    }
    LastTouchPos = pointer;
}

void CustomFollow::Reflect(engine::TypeInfo<CustomFollow>& t) {
    t.Field("target", &CustomFollow::target)
        .Field("_isTouchedBegan", &CustomFollow::_isTouchedBegan)
        .Field("_lastJoystickX", &CustomFollow::_lastJoystickX)
        .Field("LastTouchPos", &CustomFollow::LastTouchPos)
        .Field("DesiredPlayerPosition", &CustomFollow::DesiredPlayerPosition)
        .Optional("target");
}

FINBITE_REGISTER_COMPONENT(CustomFollow)

}  // namespace game

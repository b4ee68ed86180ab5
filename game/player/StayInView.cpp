#include "game/player/StayInView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/sea/FollowTarget.h"

namespace game {

void StayInView::LateUpdate() {
    const engine::Camera* camera = engine::Camera::main();
    const FollowTarget* follow = GetComponent<FollowTarget>();
    const engine::Transform* target = follow ? follow->Target() : nullptr;
    if (!camera || !target) return;

    const engine::Bounds view = camera->viewBounds();
    const glm::vec3 lo = view.min(), hi = view.max();
    glm::vec3 p = transform().position();
    const glm::vec3 at = target->position();

    // Above the fish as FollowTarget put it; below instead when the top of the view would hide it, and
    // never up in the covered band (the fish itself may swim there).
    const float highest = hi.y - _topMargin - _halfSize.y;
    _isBelow = p.y > highest && p.y > at.y;
    if (_isBelow) p.y = std::min(at.y - (p.y - at.y), highest);
    if (hi.x - lo.x > 2.f * _halfSize.x) p.x = std::clamp(p.x, lo.x + _halfSize.x, hi.x - _halfSize.x);
    transform().SetPosition(p);
}

void StayInView::Reflect(engine::TypeInfo<StayInView>& t) {
    t.Field("_halfSize", &StayInView::_halfSize)
        .Field("_topMargin", &StayInView::_topMargin)
        .Property("IsBelow", &StayInView::IsBelow);
}

FINBITE_REGISTER_COMPONENT(StayInView)

}  // namespace game

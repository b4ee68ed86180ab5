/*
 * Keeps an object at an offset from its target, applied in LateUpdate. TakeOffset records the
 * offset, and RiseWithScale adjusts its height from the recorded start value.
 */
#include "game/sea/FollowTarget.h"

namespace game {

void FollowTarget::SetTarget(engine::Transform* target) {
    _targetFollow = target;
    TakeOffset();
}

void FollowTarget::Start() {
    if (_hasOffset) return;
    TakeOffset();
    // The switch-on before the start step had no offset to raise.
    RiseWithScale();
}

void FollowTarget::OnEnable() {
    if (_hasOffset) RiseWithScale();
}

void FollowTarget::RiseWithScale() {
    const engine::Transform* target = Target();
    if (!target) return;
    // The offset is subtracted from the target's position, so a smaller y lifts the follower: a
    // scale of 2 takes off 0.2. Starting from _startOffset keeps repeated switch-ons from adding
    // up.
    _offset.y = _startOffset.y + (target->localScale().y - 1.f) * -RisePerScale;
}

void FollowTarget::LateUpdate() {
    if (const engine::Transform* target = Target()) transform().SetPosition(target->position() - _offset);
}

void FollowTarget::TakeOffset() {
    const engine::Transform* target = Target();
    // A null target clears the flag, so switching on leaves the offset alone.
    _hasOffset = target != nullptr;
    if (!target) return;
    _offset = target->position() - transform().position();
    _startOffset = _offset;
}

void FollowTarget::Reflect(engine::TypeInfo<FollowTarget>& t) {
    t.Field("_targetFollow", &FollowTarget::_targetFollow)
        .Field("_offset", &FollowTarget::_offset)
        .Field("_startOffset", &FollowTarget::_startOffset)
        .Method("SetTarget", &FollowTarget::SetTarget)
        .Optional("_targetFollow");
}

FINBITE_REGISTER_COMPONENT(FollowTarget)

}  // namespace game

/*
 * Eases a fish toward a place beside its target. Start measures the offset between the two and
 * draws the pull and the timer; Update then closes part of the gap each frame, redraws offset and
 * pull when the timer runs out, and copies the target's course when the two face opposite ways.
 * The offset is kept as target minus own position, so the goal is target minus offset.
 */
#include "game/sea/FishFollow.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "game/sea/Fish.h"

namespace game {

Fish* FishFollow::Target() const { return TargetFish.IsAlive() ? TargetFish.get() : nullptr; }

void FishFollow::TakeTargetCourse() {
    const Fish* target = Target();
    if (target && _fishScripts.IsAlive()) _fishScripts->SetDirectionMove(target->DirectionMove());
}

void FishFollow::Start() {
    // With the target at x 5 and the follower at x 3 the offset is 2, and the first goal is 3,
    // where the follower already is.
    if (const Fish* target = Target()) _offset = target->transform().position() - transform().position();
    startupOffset = _offset;
    _factorFollow = engine::Random::Range(MinFactorFollow, MaxFactorFollow);
    _minTime = 2.f;
    _maxTime = 3.f;
    _currentTime = engine::Random::Range(2.f, 3.f);
    // Must come before TakeTargetCourse, which does nothing without this reference.
    _fishScripts = GetComponent<Fish>();
    TakeTargetCourse();
}

void FishFollow::Update() {
    const Fish* target = Target();
    if (!target) return;
    // Dying or swimming off: the fish's own tween moves it now.
    if (_fishScripts.IsAlive() && _fishScripts->IsDead()) return;

    engine::Transform& own = transform();
    const glm::vec3 position = own.position();
    const glm::vec3 goal = target->transform().position() - _offset;
    // The step shrinks with the gap: at a factor of 0.05 a gap of 2 closes by 0.1, then by 0.095
    // if the target stays put.
    own.SetPosition(position + (goal - position) * std::clamp(_factorFollow, 0.f, 1.f));

    _currentTime -= engine::Time::deltaTime();
    if (_currentTime <= 0.f) {
        _currentTime = engine::Random::Range(_minTime, _maxTime);
        // Drawn around startupOffset, not the current offset, so the drift does not add up: a
        // startup x of 2 always gives something between 1 and 3.
        _offset.x = engine::Random::Range(0.5f * startupOffset.x, 1.5f * startupOffset.x);
        _offset.y = engine::Random::Range(0.5f * startupOffset.y, 1.5f * startupOffset.y);
        _offset.z = 0.f;
        _factorFollow = engine::Random::Range(MinFactorFollow, MaxFactorFollow);
    }

    // The signs of the x scales differ only when the two face opposite ways, which makes the
    // product negative.
    if (own.localScale().x * target->transform().localScale().x < 0.f) TakeTargetCourse();
}

void FishFollow::Reflect(engine::TypeInfo<FishFollow>& t) {
    t.Field("TargetFish", &FishFollow::TargetFish)
        .Field("_offset", &FishFollow::_offset)
        .Field("startupOffset", &FishFollow::startupOffset)
        .Field("_factorFollow", &FishFollow::_factorFollow)
        .Field("_minTime", &FishFollow::_minTime)
        .Field("_maxTime", &FishFollow::_maxTime)
        .Field("_currentTime", &FishFollow::_currentTime)
        .Field("_fishScripts", &FishFollow::_fishScripts)
        .Optional("TargetFish")
        .Optional("_fishScripts");
}

FINBITE_REGISTER_COMPONENT(FishFollow)

}  // namespace game

#pragma once
// FishFollow: makes a fish trail a target fish at a loose offset that drifts every few seconds, and
// turn whenever the target has turned. It does not switch the fish's own wandering off; it only pulls
// the fish toward its place beside the target each frame. A fish that is dying or leaving the stage is
// left to its own tween, and a gone target leaves the follower where it is.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace game {

class Fish;

class FishFollow : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FishFollow>& t);

    static constexpr float MinFactorFollow = 0.01f;
    static constexpr float MaxFactorFollow = 0.05f;

    // ---- fields, in declaration order ----
    engine::Ref<Fish> TargetFish;

private:
    glm::vec3 _offset{0.f};

public:
    glm::vec3 startupOffset{0.f};

private:
    float _factorFollow = 0.f;
    float _minTime = 0.f;
    float _maxTime = 0.f;
    float _currentTime = 0.f;
    engine::Ref<Fish> _fishScripts;

public:
    glm::vec3 Offset() const { return _offset; }
    float FactorFollow() const { return _factorFollow; }
    float CurrentTime() const { return _currentTime; }

protected:
    void Start() override;
    void Update() override;

private:
    Fish* Target() const;
    void TakeTargetCourse();
};

}  // namespace game

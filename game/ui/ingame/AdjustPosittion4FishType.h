#pragma once
// AdjustPosittion4FishType: a piece of the HUD that stands elsewhere on the stages whose growth bar
// shows four kinds of fish. When it starts on one of those stages it moves its object to the local
// position _targetPosition; on every other stage it leaves the scene's layout alone.
// SetTargetPos() is an editing aid: it takes the object's current local position as the target.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class AdjustPosittion4FishType : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<AdjustPosittion4FishType>& t);

private:
    glm::vec3 _targetPosition{0.f};

public:
    void SetTargetPos();

protected:
    void Start() override;
};

}  // namespace game

#pragma once
// IStageTransition: the scene change behind a black fade, as the stage's retry button asks for it. The
// scene-transition service implements it; without one the retry does nothing.

#include <string_view>

namespace game {

class IStageTransition {
public:
    virtual ~IStageTransition() = default;

    virtual void TransitionFade(std::string_view sceneName, float duration) = 0;
};

}  // namespace game

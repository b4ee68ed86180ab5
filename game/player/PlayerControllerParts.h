#pragma once
// What the player controller's sources share: the stage and the sound manager as the player reaches
// them, and two small vector helpers. Internal to game/player/PlayerController*.cpp.

#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "game/stage/GameManager.h"
#include "game/stage/Singleton.h"
#include "game/state/SoundManager.h"

namespace game::playerparts {

inline constexpr float kUnitEpsilon = 0.00001f;

inline GameManager* Stage() { return SceneSingleton<GameManager>::Instance(); }

inline void PlaySound(std::string_view name, bool isLoop = false) {
    if (SoundManager* s = Singleton<SoundManager>::Instance()) s->PlaySound(name, isLoop);
}

inline void StopSound(std::string_view name) {
    if (SoundManager* s = Singleton<SoundManager>::Instance()) s->StopSound(name);
}

inline glm::vec3 UnitOrZero(glm::vec3 v) {
    const float len = glm::length(v);
    return len > kUnitEpsilon ? v / len : glm::vec3(0.f);
}

// Only the sign of x changes; a zero scale stays zero.
inline float WithSign(float magnitudeOf, float sign) {
    return sign < 0.f ? -std::abs(magnitudeOf) : std::abs(magnitudeOf);
}

}  // namespace game::playerparts

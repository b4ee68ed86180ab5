#pragma once
// IStageEffects: the stage's effects manager as the stage manager uses it (flying score numbers,
// floating texts, particles, the monster warning). The effects manager implements it; the stage
// manager creates it from its template and finds it through this interface.

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "game/stage/StageEnums.h"

namespace engine {
class GameObject;
class Transform;
class UILabel;
class UISprite;
}  // namespace engine

namespace game {

class IStageEffects {
public:
    virtual ~IStageEffects() = default;

    virtual void SetScoreText(engine::UILabel* text) = 0;
    virtual void SetWarningText(engine::UISprite* img, engine::GameObject* arrow) = 0;
    virtual void AddWarningMark(engine::Transform* target) = 0;
    // World positions.
    virtual void AddParticleEat(glm::vec3 atPos) = 0;
    virtual void AddParticlePearl(glm::vec3 atPos) = 0;
    // From a world position to the score label's local position; sets the label when it lands.
    virtual void AddEffectScoreFrom(glm::vec3 from, glm::vec3 to, int score, FishSize sizeofFish) = 0;
    virtual void AddTextEffect(glm::vec3 from, const std::string& text, engine::Color color, float scale) = 0;
    // `to` is a label's local position.
    virtual void AddTextEffectTo(glm::vec3 from, glm::vec3 to, const std::string& text, float factorScale) = 0;
    // Both world positions.
    virtual void AddTextEffectFadeTo(glm::vec3 from, glm::vec3 to, const std::string& text, engine::Color color,
                                     float factorScale) = 0;
};

}  // namespace game

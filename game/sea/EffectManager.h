#pragma once
// EffectManager: the short-lived feedback of a stage: score numbers that pop up where a fish was eaten and
// fly to the score label, floating words, the monster warning mark with its arrow at the screen edge, a
// random pop-up after a meal, and the eat and pearl particles. Texts are copies of the HUD's score label
// and live in the interface; particles and pop-ups live in the world, under this object.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/stage/IStageEffects.h"

namespace game {

class EffectManager : public engine::Behaviour, public IStageEffects {
public:
    static void Reflect(engine::TypeInfo<EffectManager>& t);

    // The interface's top and bottom edges, in its units with the origin at the middle of the screen.
    static constexpr float ScreenTop = 375.f;
    static constexpr float ScreenBottom = -375.f;
    // Mark heights the warning mark keeps clear of the top edge once the warning image is handed over.
    static constexpr float WarningOffsetY = 3.5f;
    static constexpr float BlinkInterval = 0.2f;
    static constexpr int BlinkToggles = 5;
    static constexpr float BlinkHold = 1.2f;
    // The pop-up after a meal shows when a draw in 0..99 is at least this.
    static constexpr int PopupThreshold = 51;

    std::vector<engine::Ref<engine::GameObject>> _listSmall;
    std::vector<engine::Ref<engine::GameObject>> _listNormal;
    std::vector<engine::Ref<engine::GameObject>> _listBig;
    engine::Ref<engine::UILabel> _scoreText;
    engine::Ref<engine::UISprite> _monsterWaningMark;
    engine::Ref<engine::GameObject> ArrowObj;
    engine::Ref<engine::GameObject> _particleEat;
    engine::Ref<engine::GameObject> _particlePearl;
    float OffsetY = 0.f;

    void SetScoreText(engine::UILabel* text) override;
    void SetWarningText(engine::UISprite* img, engine::GameObject* arrow) override;
    void AddWarningMark(engine::Transform* target) override;
    void AddParticleEat(glm::vec3 atPos) override;
    void AddParticlePearl(glm::vec3 atPos) override;
    void AddEffectScoreFrom(glm::vec3 from, glm::vec3 to, int score, FishSize sizeofFish) override;
    void AddTextEffect(glm::vec3 from, const std::string& text, engine::Color color, float scale) override;
    void AddTextEffectTo(glm::vec3 from, glm::vec3 to, const std::string& text, float factorScale) override;
    void AddTextEffectFadeTo(glm::vec3 from, glm::vec3 to, const std::string& text, engine::Color color,
                             float factorScale) override;
    void AddRandomEffect(FishSize sizeofFish);

    // The text a flying score shows: "+N" above zero, the number alone otherwise.
    static std::string ScoreText(int score);
    // The world position seen through the main camera, as a local position under `parent` (an interface
    // object) at the same viewport point.
    static glm::vec3 UIPointOf(glm::vec3 world, const engine::Transform* parent);

protected:
    void OnDestroy() override;

private:
    // A copy of the score-text template under its parent, switched on; null without a template.
    engine::UILabel* CopyScoreText();
    engine::GameObject* CopyParticle(const engine::Ref<engine::GameObject>& templ, glm::vec3 atPos);
    engine::Routine BlinkMarkThenRemove(engine::Ref<engine::GameObject> mark);

    // Warning marks still blinking; removed with this manager.
    std::vector<engine::Ref<engine::GameObject>> _marks;
};

}  // namespace game

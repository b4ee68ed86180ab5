#pragma once
// GameOverUi: the panel on the game-over canvas. Each time the HUD shows the canvas it decides whether a
// continue is still offered, plays the title letter by letter and then shows its buttons: continue,
// retry and game over, which call the HUD's own operations (the panel holds no navigation).
//
// One continue is offered per loading of a stage (the panel lives as long as the interface scene, so
// a retry, which reloads it, offers one again), none on a bonus stage, and none in time-attack mode
// once the clock has run out. Without a continue the two remaining buttons close the gap it leaves.

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "engine/ui/UILabel.h"
#include "game/ui/ingame/TitleLetters.h"

namespace game {

class GameOverUi : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<GameOverUi>& t);

    // The continues left, in the localisation table: "Continue Left: {0}" in English.
    static constexpr const char* ContinueKey = "ContinueLeft";
    // How far the game-over and retry buttons move towards each other when there is no continue.
    static constexpr float ButtonShift = 150.f;
    // An offered continue keeps the retry button away this long, so the first tap is not a reflex retry.
    static constexpr float RetryDelay = 5.f;
    static constexpr float BurstPause = 0.1f;
    static constexpr float ContentPause = 1.f;

    // ---- fields, in declaration order ----
private:
    engine::Ref<engine::GameObject> _buttonGameOver;
    engine::Ref<engine::GameObject> _buttonContinue;
    engine::Ref<engine::GameObject> _btnRetry;

public:
    engine::Ref<engine::UILabel> LblTimeContinue;

private:
    engine::Ref<engine::GameObject> _gameOverUI;
    engine::Ref<engine::GameObject> _parrentListEffect;
    engine::Ref<engine::GameObject> _particlePeal;
    engine::Ref<engine::GameObject> _particleBubble;
    int _currentTimeGameOver = 0;
    bool _shouldHideBtnContinue = false;

public:
    int currentTimeGameOver() const { return _currentTimeGameOver; }
    bool shouldHideBtnContinue() const { return _shouldHideBtnContinue; }
    // Whether a continue may be offered now (the count of this showing already taken off).
    bool ContinueAllowed() const;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Show();
    engine::Routine ShowEffect();
    void LogEvent(std::string_view eValue, std::string_view pValue, int iValue) const;

    TitleLetters _letters;
    // The buttons' places in the scene: the shift is taken from them, so it never adds up.
    glm::vec3 _gameOverHome{0.f};
    glm::vec3 _retryHome{0.f};
};

}  // namespace game

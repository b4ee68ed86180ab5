#pragma once
// IStageHud: the in-game interface as the stage manager drives it. The HUD controller implements it;
// the stage manager finds the one in the loaded scenes at its start step.

#include <vector>

#include <glm/vec4.hpp>

namespace engine {
class GameObject;
class UILabel;
class UISprite;
}  // namespace engine

namespace game {

class IStageHud {
public:
    virtual ~IStageHud() = default;

    // Subscribes the level-up display to the player's growth.
    virtual void AddListener() = 0;
    virtual void ShowGameOver(bool value) = 0;
    virtual void ShowGameClear() = 0;
    virtual void CheckShowTutorial() = 0;
    virtual void UpdateAbilityProcess(float value) = 0;
    virtual void UpdateFrenzyText(int frenzyLevel, int currentLevel) = 0;

    // The HUD's parts the stage manager hands on; each may be null.
    virtual engine::UILabel* GetLabelScore() const = 0;
    virtual engine::UILabel* GetScoreText() const = 0;
    virtual engine::UISprite* GetWarningText() const = 0;
    virtual engine::GameObject* GetArrowObj() const = 0;
    virtual engine::UISprite* GetSliderGrownth() const = 0;

    // What the shown interface hides of the sea, as rectangles of the screen (min x, min y, max x, max y;
    // 0 to 1 from the bottom-left). The player fish keeps out from under them.
    virtual std::vector<glm::vec4> CoveredViewport() const { return {}; }
};

}  // namespace game

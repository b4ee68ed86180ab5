#pragma once
// IStageHud: the in-game interface as the stage manager drives it. The HUD controller implements it;
// the stage manager finds the one in the loaded scenes at its start step.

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
};

}  // namespace game

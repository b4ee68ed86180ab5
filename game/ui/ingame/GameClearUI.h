#pragma once
// GameClearUI: the panel on the stage-clear canvas. The first time the HUD shows the canvas the panel
// saves the stage's progress at once (the next stage unlocked, the food bank raised by the fish eaten),
// so leaving or losing the game during the animations loses nothing. Then it plays the title letter by
// letter, tallies the catch category by category (small, normal and big fish, white and black pearls,
// starfish) with a chomp, a sound and a buzz for each, and counts every category down into the food
// bank figure while its buttons appear. Pearls and starfish join the figure shown, not the one saved.
//
// In time-attack mode the clock's rest is saved as the time carried into the next stage. After the last
// stage the next-stage button shows the all-clear content instead. Every third stage the rating prompt
// follows the tally, until the player has rated.

#include <array>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UILabel.h"
#include "game/state/CustomVibration.h"
#include "game/ui/ingame/TitleLetters.h"

namespace game {

class FishOnHub;

class GameClearUI : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<GameClearUI>& t);

    // The labels' texts in the localisation table: "Food Bank: {0}" and
    // "Time Attack Clock: {0}:{1:00}:{2:00}" (hours, minutes, seconds) in English.
    static constexpr const char* FoodBankKey = "FoodBank";
    static constexpr const char* ClockKey = "TimeAttackClock";
    static constexpr std::string_view RateUsResource = "Prefaps/UI/RateUs";
    // One tally step: the chomp shows, then the count.
    static constexpr float TallyStep = 0.4f;
    static constexpr float ChompRise = 50.f;
    // Below the player, where the bubbles that sweep the stage away rise from.
    static constexpr float PoolDepth = 9.f;
    static constexpr float BurstPause = 0.1f;
    static constexpr float ContentPause = 1.5f;
    static constexpr float NextStageFadeSeconds = 0.15f;
    static constexpr float TitleFadeSeconds = 0.15f;
    // The rating prompt follows the tally of every stage that is a multiple of this.
    static constexpr int RateEvery = 3;

    // The nearest whole number, halves to the even one: 2.5 -> 2, 3.5 -> 4.
    static int RoundHalfToEven(float value);
    // max(1, count x step), in the panel's own single precision.
    static float FactorFor(int count, float step);

    // ---- fields, in declaration order ----
    engine::Ref<engine::UILabel> LblQuantityFish1;
    engine::Ref<engine::UILabel> LblQuantityFish2;
    engine::Ref<engine::UILabel> LblQuantityFish3;
    engine::Ref<engine::UILabel> LblStarfish;
    engine::Ref<engine::UILabel> LabelPearlWhite;
    engine::Ref<engine::UILabel> LabelPearlBlack;
    engine::Ref<engine::UILabel> LblScore;
    engine::Ref<engine::UILabel> LblFoodBank;
    engine::Ref<engine::UILabel> LblCurrentRanking;

private:
    int _currentFishSmall = 0;
    int _currentFishNormal = 0;
    int _currentFishBig = 0;
    int _currentStarfish = 0;
    int _currentPearlWhite = 0;
    int _currentPearlBlack = 0;
    float _factorSmall = 1.f;
    float _factorNormal = 1.f;
    float _factorBig = 1.f;
    float _factorPearl = 1.f;

public:
    float time_step = 0.05f;

private:
    float _countTime = 0.f;
    int _foodBank = 0;

public:
    engine::Ref<engine::UIGrid> GridFish;

private:
    engine::Ref<engine::GameObject> _imgChop;
    engine::Ref<engine::GameObject> _gameClearUI;
    engine::Ref<engine::GameObject> _parrentListEffect;
    engine::Ref<engine::GameObject> _particlePeal;
    engine::Ref<engine::GameObject> _particleBubble;
    engine::Ref<engine::GameObject> _endingPoolParticle;
    bool _shouldUpdate = false;
    std::vector<engine::Ref<engine::UIButton>> _listButtons;
    std::vector<engine::Ref<FishOnHub>> _listImageFishPrefabs;
    std::vector<engine::Ref<engine::GameObject>> _listFishEnding;
    engine::Ref<engine::GameObject> _normalContent;
    engine::Ref<engine::GameObject> _clearContent;

public:
    bool CanTouch = true;
    // The all-clear after the last stage has taken the tally's place.
    bool AllClearShown() const { return _clearContent.IsAlive() && _clearContent->activeInHierarchy(); }

    // ---- operations ----
    void ContinueGameClearTouched();
    void SelectTouched();

    int foodBank() const { return _foodBank; }
    bool shouldUpdate() const { return _shouldUpdate; }

protected:
    void Start() override;
    void Update() override;

private:
    // One category of the catch, in tally order.
    struct Category {
        int* count;
        engine::Ref<engine::UILabel>* label;
        std::string_view sound;
        EVibrationType vibration;
    };
    std::array<Category, 6> Categories();

    void CopyFishImages();
    void SaveProgress(int small, int normal, int big);
    void ShowRows();
    engine::Routine ShowEffect();
    engine::Routine ShowTally();
    engine::GameObject* AddChomp(glm::vec3 at, float duration);
    void CountDownStep();
    void CheckRatePrompt();
    void LogEvent(std::string_view eValue, std::string_view pValue, int iValue) const;
    // Fades to the first scene of the list that is built; false when none is. When the fade finds the
    // scene's file damaged, the stage stays: `undo` puts back what the tap changed, and CanTouch comes
    // back, so the panel's buttons work again.
    bool Transition(std::initializer_list<std::string_view> scenes, float seconds, std::function<void()> undo = {});
    static std::string_view InterfaceScene();

    TitleLetters _letters;
};

}  // namespace game

#pragma once
// GameManager: the hub of one stage while it is played, reached as SceneSingleton<GameManager>::Instance()
// by everything else in the stage. It holds the play-area bounds read from four edge markers, the score
// and the tallies of what the player ate, the flags IsPlayingGame and IsGameEnd, the end of the stage
// (clear, loss, continue), the stage music, and thin forwarders from the player to the HUD and to the
// effects manager.
//
// The player, the HUD, the effects manager, the fish, the spawners, the ads facade, the scene
// transition and the leaderboard are reached through small interfaces (game/stage/IStage*.h). A part
// that is missing, or already destroyed, is skipped without a word: a stage scene without a HUD still
// keeps score, a run without the facade logs nothing.
//
// Its own creation step replaces the scene singleton's duplicate check. Nothing here is saved; a
// reloaded stage builds a fresh manager with zero score and tallies. Main thread only.

#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "engine/ui/UILabel.h"
#include "game/stage/SceneSingleton.h"
#include "game/stage/StageEnums.h"

namespace engine {
class Transform;
}

namespace game {

class IStageEffects;
class IStageFacade;
class IStageHud;
class IStagePlayer;
class IStagePlayerItems;

class GameManager : public SceneSingleton<GameManager> {
public:
    static void Reflect(engine::TypeInfo<GameManager>& t);

    // Points per eaten fish are this times (size + 1).
    static constexpr int PointsPerSize = 10;
    static constexpr int SchoolBonus = 500;
    // However fast the player eats, each size plays its eat feedback at most once per window.
    static constexpr float EatSoundWindow = 0.25f;
    // After a continue, bigger fish nearer than this to the stage manager are pushed aside by PushDistance.
    static constexpr float ReviveClearRadius = 5.f;
    static constexpr float PushDistance = 10.f;
    static constexpr float RetryFadeSeconds = 0.25f;

    // ---- fields, in declaration order ----
    engine::Ref<engine::UILabel> LblScore;
    bool IsPlayingGame = false;
    // Raised once when the stage ends: true = cleared, false = lost. Again after a continue.
    engine::Event<bool> OnGameEnd;

private:
    int _score = 0;
    int _totalFishSmall = 0;
    int _totalFishNormal = 0;
    int _totalFishBig = 0;
    int _totalStarfish = 0;

public:
    int TotalPearlWhite = 0;
    int TotalPearlBlack = 0;

private:
    engine::Ref<engine::Transform> _limitLeft;
    engine::Ref<engine::Transform> _limitRight;
    engine::Ref<engine::Transform> _limitTop;
    engine::Ref<engine::Transform> _limitBottom;

public:
    // x = world x of the left marker, y = world x of the right one.
    glm::vec2 LimitHorizontal{0.f, 0.f};
    // x = world y of the bottom marker, y = world y of the top one.
    glm::vec2 LimitVertical{0.f, 0.f};
    float MiddlePoint = 0.f;

private:
    // The player's controller (scene data); any behaviour on the player object implementing IStagePlayer.
    engine::Ref<engine::Behaviour> _playerController;
    engine::Ref<engine::Behaviour> _gameUIManager;
    engine::Ref<engine::Behaviour> _effectManager;
    bool _shouldPlaySoundEatSmall = true;
    bool _shouldPlaySoundEatNormal = true;
    bool _shouldPlaySoundEatBig = true;
    int _currentStage = 0;
    // Set while GameClear or GameOver runs, so an end raised from inside the other (a handler of
    // OnGameEnd, the player's mermaid) cannot end the stage a second time.
    bool _isEnding = false;

public:
    bool IsGameEnd = false;

    // ---- properties and accessors ----
    int CurrentStage() const { return _currentStage; }
    // The player, the HUD and the effects manager, or null when absent or destroyed.
    IStagePlayer* Player() const;
    // The player's power-ups (the item buttons use them), or null without a player.
    IStagePlayerItems* PlayerItems() const;
    IStageHud* UIManager() const;
    IStageEffects* Effects() const;
    int GetScore() const { return _score; }
    // The small tally for Small, the normal one for Normal, the big one for any other size.
    int GetFishNumber(FishSize fishSize) const;
    int GetTotalStarfish() const { return _totalStarfish; }
    void SetTotalStarfish(int value) { _totalStarfish = value; }

    // ---- scoring and tallies ----
    void AddScore(FishSize fish);
    void AddScore(FishSize fish, glm::vec3 fromPos);
    // May be negative; the score never drops below 0.
    void AddScore(int value);
    void AddSchoolBonus();
    void CountFish(FishSize fish);
    void GetItem(ItemType type, glm::vec3 atPos);
    void AddStarFishBonus(glm::vec3 atPos);
    void AddPearl(bool isBlack);
    void AddEffectGetTimer(glm::vec3 toPostion);
    void AddText(const std::string& text, engine::Color color, float scale);
    void ShowMonsterWarning(engine::Transform* target);
    void UpdateLabelScore(int scoreValue);

    // ---- HUD forwarders ----
    void UpdateGrownProcess(float percent);
    void UpdateAbilityProcess(float percent);
    void UpdateFrenzyText(int frenzyLevel, int currentLevel);

    // ---- the end of the stage ----
    void GameClear();
    void ShowGameClearLayout();
    void GameOver();
    void RevivePlayer();
    void GameEnd();

    // ---- taps ----
    void TapStartTouched();
    void RetryTouched();
    void RateTouched();
    void RankTouched();

    // ---- other operations ----
    void PlayBGMMusic();
    // The stage music of the saved current stage.
    std::string_view GetBgmNameByLevel() const;
    void CheckShowTutorial();
    void FetchSpawnFishs();

protected:
    // The creation step: bounds, music, ambience, the effects manager.
    void Awake() override;
    // The start step: the HUD, and the announcement to the goal counters.
    void Start() override;

private:
    engine::Routine ActiveEndingPanel();

    // Adds to the score without overflowing and clamps it at 0.
    void AddToScore(long long points);
    // Flies `points` to the score label and bursts the eat particles, both from `from`.
    void AddFishScore(FishSize fish, glm::vec3 from);
    // Closes the gate and opens it again, with the feedback, after the eat-sound window.
    void ScheduleEatFeedback(FishSize fish, bool& gate);
    void PlayEatFeedback(FishSize fish);
    void LogEvent(std::string_view eValue, std::string_view pValue, int iValue) const;

    glm::vec3 PlayerPosition() const;
    glm::vec3 LabelLocalPosition() const;
    void SetPlayerActive(bool value) const;
};

}  // namespace game

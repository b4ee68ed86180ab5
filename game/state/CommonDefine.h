#pragma once
// CommonDefine: the game's constants, the player's saved progress and settings, the app-wide events,
// and the device's screen shape.
//
// Nothing is cached: every getter reads the saved store and every setter writes it at once (flushing is
// left to the store). A bool is stored as 1 or 0 and reads as true when it is not 0. A key that was never
// written reads as its default, so a fresh install starts on stage 1 with swipe steering, a slow
// joystick, vibration on and the rate prompt allowed. No value is validated here; callers guard their
// own ranges (the unlocked stage reaches Max_Stage + 1 once the last stage is cleared).
//
// The events start with no handler, so raising one nobody listens to does nothing. Main thread only.

#include <string_view>

#include "engine/core/Event.h"

namespace game {

class GameManager;

enum class ControlType { JoySticks = 0, Swipe = 1 };
enum class JoystickSpeed { Slow = 0, Normal = 1, Fast = 2 };

class CommonDefine {
public:
    CommonDefine() = delete;

    static constexpr int Max_Stage = 40;
    // Continues offered per loading of a stage scene; a retry reloads the scene and offers one again.
    static constexpr int Max_Time_Continue = 1;
    static constexpr std::string_view AppStore_ID = "";
    static constexpr std::string_view Google_Play_ID = "";
    static constexpr std::string_view Link_Store = "https://play.google.com/store/apps/details?id=com.finbite.game";

    // The stored keys, spelled as they are on disk.
    static constexpr std::string_view Key_Current_Control_Type = "current_control_type";
    static constexpr std::string_view Key_Current_JS_Speed = "current_speed_joystick";
    static constexpr std::string_view KeyOpenGameCount = "Key_Open_Game_Count";
    static constexpr std::string_view Key_Vibrate = "IsVibrate";
    static constexpr std::string_view Key_Best_Score = "BestScore";
    static constexpr std::string_view Key_Current_Stage = "Current_Stage";
    static constexpr std::string_view Key_Unlocked_Stage = "Unlocked_Stage";
    static constexpr std::string_view Key_Unlocked_Stage_AttackMode = "Current_Unlock_AttackMode";
    static constexpr std::string_view Key_FoodBank = "Food_bank";
    static constexpr std::string_view Key_Rate_Us = "Should_Rate_Us";
    static constexpr std::string_view Key_Unlock_Attack_Mode = "is_unlock_attack_mode";
    static constexpr std::string_view Key_Total_Coin = "Total_Coin";
    // Effects play while this reads 1, whatever the name suggests; the sound manager owns both switches.
    static constexpr std::string_view Key_Sound = "IsMute";
    static constexpr std::string_view Key_Music = "IsMute_Bgm";

    // The coin total; the label follows it. Raised before the new total is stored, so a handler that
    // reads Coin() still sees the old one.
    static inline engine::Event<int> OnCoinChange;
    // Raised after the new setting is stored.
    static inline engine::Event<ControlType> UpdateControl;
    static inline engine::Event<JoystickSpeed> UpdateJoystickSpeed;
    // A stage manager has started; the goal counters take their reference from it.
    static inline engine::Event<GameManager*> SpawnGameManager;

    static int GetCurrentStage();
    static void SetCurrentStage(int value);
    static int GetUnlockedStage();
    static void SetUnlockedStage(int value);
    static int GetUnlockStageAttackMode();
    static void SetUnlockStageAttackMode(int value);
    static int GetFoodBank();
    static void SetFoodBank(int value);
    static int GetBestScore();
    static void setBestScore(int value);

    static int Coin();
    static void SetCoin(int value);

    static ControlType Control();
    static void SetControlType(ControlType value);
    static JoystickSpeed GetJoyStickSpeed();
    static void SetJoystickSpeed(JoystickSpeed value);

    // App launches.
    static int PlayCount();
    static void SetPlayCount(int value);

    static bool IsVibrate();
    static void setVibrate(bool value);
    static bool ShouldRecommendRate();
    static void SetShouldRecommendRate(bool value);
    static bool IsUnlockAttackMode();
    static void SetIsUnlockAttackMode(bool value);

    static void GameManagerBorn(GameManager* gm);

    // Screen shape against the 1334 x 750 landscape layout: 1 on that shape, larger on longer screens.
    static float GetLandscapeDeviceScale();
    static float GetDeviceScale();
    // Squarish, tablet-like screens (4:3, 3:2).
    static bool IsIPad();
    // Long screens (19.5:9, 2:1).
    static bool IsIPhoneX();

    // Drops every event handler (tests start each case from a fresh app).
    static void ResetEvents();

private:
    static constexpr float ReferenceAspect = 1.7786666f;  // 1334 / 750

    static bool ReadBool(std::string_view key, bool def);
    static void WriteBool(std::string_view key, bool value);
};

}  // namespace game

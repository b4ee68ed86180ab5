/*
 * Reads and writes the player's progress and settings through Prefs, raises the app-wide events
 * and classifies the screen shape. Each accessor pair shares one key, with the fallback value
 * given in the getter. Setters for coins, control type and joystick speed also notify handlers,
 * and the order of storing and raising differs between them. The reflection table at the end
 * exposes the same accessors by name, so a write from the driver takes the same path as one from
 * game code.
 */
#include "game/state/CommonDefine.h"

#include <string>

#include "engine/core/Reflection.h"
#include "engine/render/Screen.h"
#include "engine/store/Prefs.h"
#include "game/stage/GameManager.h"

namespace game {

using engine::Prefs;

// The default is turned into 1 or 0 so that a missing key and a stored value go through the same
// test. A stored 2 also reads as true, and WriteBool would save it back as 1.
bool CommonDefine::ReadBool(std::string_view key, bool def) { return Prefs::GetInt(key, def ? 1 : 0) != 0; }

void CommonDefine::WriteBool(std::string_view key, bool value) { Prefs::SetInt(key, value ? 1 : 0); }

int CommonDefine::GetCurrentStage() { return Prefs::GetInt(Key_Current_Stage, 1); }
void CommonDefine::SetCurrentStage(int value) { Prefs::SetInt(Key_Current_Stage, value); }
int CommonDefine::GetUnlockedStage() { return Prefs::GetInt(Key_Unlocked_Stage, 1); }
void CommonDefine::SetUnlockedStage(int value) { Prefs::SetInt(Key_Unlocked_Stage, value); }
// This counter is separate from the is_unlock_attack_mode flag below: writing one never changes
// the other.
int CommonDefine::GetUnlockStageAttackMode() { return Prefs::GetInt(Key_Unlocked_Stage_AttackMode, 1); }
void CommonDefine::SetUnlockStageAttackMode(int value) { Prefs::SetInt(Key_Unlocked_Stage_AttackMode, value); }
int CommonDefine::GetFoodBank() { return Prefs::GetInt(Key_FoodBank, 0); }
void CommonDefine::SetFoodBank(int value) { Prefs::SetInt(Key_FoodBank, value); }
int CommonDefine::GetBestScore() { return Prefs::GetInt(Key_Best_Score, 0); }
void CommonDefine::setBestScore(int value) { Prefs::SetInt(Key_Best_Score, value); }

int CommonDefine::Coin() { return Prefs::GetInt(Key_Total_Coin, 0); }

void CommonDefine::SetCoin(int value) {
    // A handler should use the value it is given and must not call SetCoin itself. If it set 200
    // while 150 was being announced, 200 would be stored first and then overwritten with 150 by
    // the next line.
    OnCoinChange.Raise(value);
    Prefs::SetInt(Key_Total_Coin, value);
}

ControlType CommonDefine::Control() {
    // The saved integer is cast without a check, so a stored 5 gives a ControlType that equals no
    // enumerator. Code that switches on the result has to cope with that.
    return static_cast<ControlType>(Prefs::GetInt(Key_Current_Control_Type, static_cast<int>(ControlType::Swipe)));
}

void CommonDefine::SetControlType(ControlType value) {
    // Stored before the event, the reverse of SetCoin, so a handler that calls Control() already
    // gets the new setting.
    Prefs::SetInt(Key_Current_Control_Type, static_cast<int>(value));
    UpdateControl.Raise(value);
}

JoystickSpeed CommonDefine::GetJoyStickSpeed() {
    return static_cast<JoystickSpeed>(Prefs::GetInt(Key_Current_JS_Speed, static_cast<int>(JoystickSpeed::Slow)));
}

void CommonDefine::SetJoystickSpeed(JoystickSpeed value) {
    Prefs::SetInt(Key_Current_JS_Speed, static_cast<int>(value));
    // Raised on every call, even when the speed is the same as before, so handlers must tolerate
    // repeats.
    UpdateJoystickSpeed.Raise(value);
}

int CommonDefine::PlayCount() { return Prefs::GetInt(KeyOpenGameCount, 0); }
void CommonDefine::SetPlayCount(int value) { Prefs::SetInt(KeyOpenGameCount, value); }

bool CommonDefine::IsVibrate() { return ReadBool(Key_Vibrate, true); }
void CommonDefine::setVibrate(bool value) { WriteBool(Key_Vibrate, value); }
bool CommonDefine::ShouldRecommendRate() { return ReadBool(Key_Rate_Us, true); }
void CommonDefine::SetShouldRecommendRate(bool value) { WriteBool(Key_Rate_Us, value); }
bool CommonDefine::IsUnlockAttackMode() { return ReadBool(Key_Unlock_Attack_Mode, false); }
void CommonDefine::SetIsUnlockAttackMode(bool value) { WriteBool(Key_Unlock_Attack_Mode, value); }

// The pointer is passed on and not kept here, so a handler added after this call does not learn of
// this manager.
void CommonDefine::GameManagerBorn(GameManager* gm) { SpawnGameManager.Raise(gm); }

float CommonDefine::GetLandscapeDeviceScale() {
    // Both sides are converted to float first, since dividing the integers would drop the
    // fraction. 1334 x 750 gives about 1, and 2436 x 1125 gives 2436 / 2001, about 1.22.
    return static_cast<float>(engine::Screen::width()) /
           (static_cast<float>(engine::Screen::height()) * ReferenceAspect);
}

float CommonDefine::GetDeviceScale() {
    // The same ratio with the sides swapped, so it is about 1 on an upright 750 x 1334 screen; the
    // landscape 1334 x 750 gives about 0.32.
    return static_cast<float>(engine::Screen::height()) /
           (static_cast<float>(engine::Screen::width()) * ReferenceAspect);
}

// The limit lies at an aspect of about 1.51: 3:2 gives 0.84 and passes, 16:10 gives 0.90 and does
// not. The width must be the long side, because an upright phone would pass too.
bool CommonDefine::IsIPad() { return GetLandscapeDeviceScale() < 0.85f; }

// The limit lies at an aspect of about 1.96, so 2:1 passes with 1.12 while 16:9 stays just under
// 1. Shapes between the two limits are neither kind.
bool CommonDefine::IsIPhoneX() { return GetLandscapeDeviceScale() > 1.1f; }

// The events are static and outlive any scene, so their handlers stay until removed. Saved values
// are untouched, and a new event needs its own line here.
void CommonDefine::ResetEvents() {
    OnCoinChange.Clear();
    UpdateControl.Clear();
    UpdateJoystickSpeed.Clear();
    SpawnGameManager.Clear();
}

namespace {

// The driver reads and writes saved values by name ("get CommonDefine Coin", "set CommonDefine
// CurrentStage 5"). A getter/setter pair is one property named after the value it reaches (the pair's
// names without Get/Set/Is); the accessors are methods under their own names as well.
void ReflectCommonDefine(engine::StaticInfo& s) {
    using C = CommonDefine;
    // Capturing the view by value is enough, because the constants refer to literals that live as
    // long as the program.
    const auto constant = [&s](const char* name, std::string_view value) {
        s.Property(name, [value] { return std::string(value); });
    };

    s.Property("Max_Stage", [] { return C::Max_Stage; })
        .Property("Max_Time_Continue", [] { return C::Max_Time_Continue; });
    constant("AppStore_ID", C::AppStore_ID);
    constant("Google_Play_ID", C::Google_Play_ID);
    constant("Link_Store", C::Link_Store);
    constant("Key_Current_Control_Type", C::Key_Current_Control_Type);
    constant("Key_Current_JS_Speed", C::Key_Current_JS_Speed);
    constant("KeyOpenGameCount", C::KeyOpenGameCount);
    constant("Key_Vibrate", C::Key_Vibrate);
    constant("Key_Best_Score", C::Key_Best_Score);
    constant("Key_Current_Stage", C::Key_Current_Stage);
    constant("Key_Unlocked_Stage", C::Key_Unlocked_Stage);
    constant("Key_Unlocked_Stage_AttackMode", C::Key_Unlocked_Stage_AttackMode);
    constant("Key_FoodBank", C::Key_FoodBank);
    constant("Key_Rate_Us", C::Key_Rate_Us);
    constant("Key_Unlock_Attack_Mode", C::Key_Unlock_Attack_Mode);
    constant("Key_Total_Coin", C::Key_Total_Coin);
    // This and the next line expose only the key texts; the switches stored under them have no
    // property here.
    constant("Key_Sound", C::Key_Sound);
    constant("Key_Music", C::Key_Music);

    // The real setters are bound, so setting Coin, Control or JoyStickSpeed by name raises the
    // matching event as well as saving the value.
    s.Property("CurrentStage", &C::GetCurrentStage, &C::SetCurrentStage)
        .Property("UnlockedStage", &C::GetUnlockedStage, &C::SetUnlockedStage)
        .Property("UnlockStageAttackMode", &C::GetUnlockStageAttackMode, &C::SetUnlockStageAttackMode)
        .Property("FoodBank", &C::GetFoodBank, &C::SetFoodBank)
        .Property("BestScore", &C::GetBestScore, &C::setBestScore)
        .Property("Coin", &C::Coin, &C::SetCoin)
        .Property("Control", &C::Control, &C::SetControlType)
        .Property("JoyStickSpeed", &C::GetJoyStickSpeed, &C::SetJoystickSpeed)
        .Property("PlayCount", &C::PlayCount, &C::SetPlayCount)
        .Property("Vibrate", &C::IsVibrate, &C::setVibrate)
        .Property("RecommendRate", &C::ShouldRecommendRate, &C::SetShouldRecommendRate)
        .Property("UnlockAttackMode", &C::IsUnlockAttackMode, &C::SetIsUnlockAttackMode);

    // The getters Coin, Control and PlayCount are left out of this list, as their names already
    // belong to the properties above.
    s.Method("GetCurrentStage", &C::GetCurrentStage)
        .Method("SetCurrentStage", &C::SetCurrentStage)
        .Method("GetUnlockedStage", &C::GetUnlockedStage)
        .Method("SetUnlockedStage", &C::SetUnlockedStage)
        .Method("GetUnlockStageAttackMode", &C::GetUnlockStageAttackMode)
        .Method("SetUnlockStageAttackMode", &C::SetUnlockStageAttackMode)
        .Method("GetFoodBank", &C::GetFoodBank)
        .Method("SetFoodBank", &C::SetFoodBank)
        .Method("GetBestScore", &C::GetBestScore)
        .Method("setBestScore", &C::setBestScore)
        .Method("SetCoin", &C::SetCoin)
        .Method("SetControlType", &C::SetControlType)
        .Method("GetJoyStickSpeed", &C::GetJoyStickSpeed)
        .Method("SetJoystickSpeed", &C::SetJoystickSpeed)
        .Method("SetPlayCount", &C::SetPlayCount)
        .Method("IsVibrate", &C::IsVibrate)
        .Method("setVibrate", &C::setVibrate)
        .Method("ShouldRecommendRate", &C::ShouldRecommendRate)
        .Method("SetShouldRecommendRate", &C::SetShouldRecommendRate)
        .Method("IsUnlockAttackMode", &C::IsUnlockAttackMode)
        .Method("SetIsUnlockAttackMode", &C::SetIsUnlockAttackMode)
        .Method("GetLandscapeDeviceScale", &C::GetLandscapeDeviceScale)
        .Method("GetDeviceScale", &C::GetDeviceScale)
        .Method("IsIPad", &C::IsIPad)
        .Method("IsIPhoneX", &C::IsIPhoneX)
        .Method("GameManagerBorn", &C::GameManagerBorn);

    // The app-wide events, as their number of handlers (the empty one each starts with included).
    s.Property("OnCoinChange", [] { return static_cast<int>(C::OnCoinChange.Count()); })
        .Property("UpdateControl", [] { return static_cast<int>(C::UpdateControl.Count()); })
        .Property("UpdateJoystickSpeed", [] { return static_cast<int>(C::UpdateJoystickSpeed.Count()); })
        .Property("SpawnGameManager", [] { return static_cast<int>(C::SpawnGameManager.Count()); });
}

}  // namespace

// Saves hold the enumerators' numbers, not these names. Changing a name here affects only access
// by name, while renumbering the enumeration would change the meaning of settings already stored.
FINBITE_REGISTER(engine::RegisterEnum<ControlType>("ControlType", {{"JoySticks", ControlType::JoySticks},
                                                                   {"Swipe", ControlType::Swipe}}))
FINBITE_REGISTER(engine::RegisterEnum<JoystickSpeed>("JoystickSpeed", {{"Slow", JoystickSpeed::Slow},
                                                                       {"Normal", JoystickSpeed::Normal},
                                                                       {"Fast", JoystickSpeed::Fast}}))
FINBITE_REGISTER(engine::RegisterStatic("CommonDefine", &ReflectCommonDefine))

}  // namespace game

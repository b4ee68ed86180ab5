/*
 * Pins down what CommonDefine saves and announces: the key and default of each value, the stored
 * form, and whether an event is raised before or after the store is written. The value tests go in
 * through CommonDefine and look at the other side through Prefs, or the reverse, so that both ends
 * of the saved format are fixed. The event tests read the store from inside their handlers to
 * catch the order. The rest covers the classification of screen shapes and access by name through
 * reflection.
 */
#include "game/state/CommonDefine.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "engine/render/Screen.h"
#include "engine/store/Prefs.h"
#include "game/state/SavedStoreFixture.h"

namespace {

using engine::Prefs;
using game::CommonDefine;
using game::ControlType;
using game::JoystickSpeed;

// The tests count on starting with none of these keys stored, as the checks of the defaults show.
class CommonDefineTest : public finbite_test::SavedStoreFixture {};

// Pairs a key with pointers to its static getter and setter, so that one loop can put every
// integer value through the same steps.
struct IntValue {
    const char* key;
    int fallback;
    int (*get)();
    void (*set)(int);
};

// Stage numbers start at 1, while scores, coins and counters start at 0. A new integer setting
// gets its checks by adding a row here.
const std::vector<IntValue> kIntValues = {
    {"Current_Stage", 1, &CommonDefine::GetCurrentStage, &CommonDefine::SetCurrentStage},
    {"Unlocked_Stage", 1, &CommonDefine::GetUnlockedStage, &CommonDefine::SetUnlockedStage},
    {"Current_Unlock_AttackMode", 1, &CommonDefine::GetUnlockStageAttackMode, &CommonDefine::SetUnlockStageAttackMode},
    {"Food_bank", 0, &CommonDefine::GetFoodBank, &CommonDefine::SetFoodBank},
    {"BestScore", 0, &CommonDefine::GetBestScore, &CommonDefine::setBestScore},
    {"Total_Coin", 0, &CommonDefine::Coin, &CommonDefine::SetCoin},
    {"Key_Open_Game_Count", 0, &CommonDefine::PlayCount, &CommonDefine::SetPlayCount},
};

TEST_F(CommonDefineTest, IntValuesReadTheirDefaultsAndRoundTripUnderTheirKeys) {
    for (const IntValue& v : kIntValues) {
        SCOPED_TRACE(v.key);
        // The getter runs before the key is looked up; the other way round, a getter that stored
        // its default would go unnoticed.
        EXPECT_EQ(v.get(), v.fallback);
        EXPECT_FALSE(Prefs::HasKey(v.key));  // reading writes nothing

        v.set(41);
        // The fallback of -1 differs from the value written, so a setter using another key would
        // show up as -1.
        EXPECT_EQ(Prefs::GetInt(v.key, -1), 41);
        EXPECT_EQ(v.get(), 41);
        v.set(-3);  // never validated or clamped
        EXPECT_EQ(v.get(), -3);

        // Nothing is cached: a write behind the accessor's back shows at once.
        Prefs::SetInt(v.key, 7);
        EXPECT_EQ(v.get(), 7);
        Prefs::DeleteKey(v.key);
        // With the key deleted the default is back, so it is supplied on reading and not written
        // once at the start.
        EXPECT_EQ(v.get(), v.fallback);
    }
}

// The same arrangement for flags, which Prefs holds as integers.
struct BoolValue {
    const char* key;
    bool fallback;
    bool (*get)();
    void (*set)(bool);
};

const std::vector<BoolValue> kBoolValues = {
    {"IsVibrate", true, &CommonDefine::IsVibrate, &CommonDefine::setVibrate},
    {"Should_Rate_Us", true, &CommonDefine::ShouldRecommendRate, &CommonDefine::SetShouldRecommendRate},
    {"is_unlock_attack_mode", false, &CommonDefine::IsUnlockAttackMode, &CommonDefine::SetIsUnlockAttackMode},
};

TEST_F(CommonDefineTest, BoolValuesAreStoredAsOneOrZeroAndReadAsNotZero) {
    for (const BoolValue& v : kBoolValues) {
        SCOPED_TRACE(v.key);
        // Two of the flags default to true, so an absent key must not be read as 0.
        EXPECT_EQ(v.get(), v.fallback);

        v.set(true);
        EXPECT_EQ(Prefs::GetInt(v.key, -1), 1);
        EXPECT_TRUE(v.get());
        v.set(false);
        // The fallback of -1 tells a stored 0 from a missing key; with a fallback of 0 both would
        // look alike.
        EXPECT_EQ(Prefs::GetInt(v.key, -1), 0);
        EXPECT_FALSE(v.get());

        // Neither 5 nor -1 is ever written by the setter. Reading both as true rules out a getter
        // that tests for 1 or for a positive number.
        Prefs::SetInt(v.key, 5);
        EXPECT_TRUE(v.get());
        Prefs::SetInt(v.key, -1);
        EXPECT_TRUE(v.get());
    }
}

TEST_F(CommonDefineTest, SteeringAndJoystickSpeedDefaultToSwipeAndSlowAndStoreTheirNumbers) {
    EXPECT_EQ(CommonDefine::Control(), ControlType::Swipe);
    EXPECT_EQ(CommonDefine::GetJoyStickSpeed(), JoystickSpeed::Slow);

    CommonDefine::SetControlType(ControlType::JoySticks);
    // The literals 0 and 1 are the saved format. Reordering the enum would turn a stored Swipe
    // into JoySticks in existing saves. Swipe is the default although its number is not zero.
    EXPECT_EQ(Prefs::GetInt("current_control_type", -1), 0);
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    CommonDefine::SetControlType(ControlType::Swipe);
    EXPECT_EQ(Prefs::GetInt("current_control_type", -1), 1);

    for (JoystickSpeed speed : {JoystickSpeed::Fast, JoystickSpeed::Normal, JoystickSpeed::Slow}) {
        CommonDefine::SetJoystickSpeed(speed);
        // Compares with the enum's own number, so this loop proves the round trip but doesn't fix
        // which number each speed has.
        EXPECT_EQ(Prefs::GetInt("current_speed_joystick", -1), static_cast<int>(speed));
        EXPECT_EQ(CommonDefine::GetJoyStickSpeed(), speed);
    }
}

// The strings are repeated here on purpose: they are the names under which saved values are found
// again. Changing a key would make a stored value unreachable, and its getter would answer the
// default.
TEST_F(CommonDefineTest, KeyConstantsAreTheStoredKeys) {
    const std::vector<std::pair<std::string_view, std::string_view>> keys = {
        {CommonDefine::Key_Current_Control_Type, "current_control_type"},
        {CommonDefine::Key_Current_JS_Speed, "current_speed_joystick"},
        {CommonDefine::KeyOpenGameCount, "Key_Open_Game_Count"},
        {CommonDefine::Key_Vibrate, "IsVibrate"},
        {CommonDefine::Key_Best_Score, "BestScore"},
        {CommonDefine::Key_Current_Stage, "Current_Stage"},
        {CommonDefine::Key_Unlocked_Stage, "Unlocked_Stage"},
        {CommonDefine::Key_Unlocked_Stage_AttackMode, "Current_Unlock_AttackMode"},
        {CommonDefine::Key_FoodBank, "Food_bank"},
        {CommonDefine::Key_Rate_Us, "Should_Rate_Us"},
        {CommonDefine::Key_Unlock_Attack_Mode, "is_unlock_attack_mode"},
        {CommonDefine::Key_Total_Coin, "Total_Coin"},
        {CommonDefine::Key_Sound, "IsMute"},
        {CommonDefine::Key_Music, "IsMute_Bgm"},
    };
    for (const auto& [constant, stored] : keys) EXPECT_EQ(constant, stored);
    EXPECT_EQ(CommonDefine::Max_Stage, 40);
    EXPECT_EQ(CommonDefine::Max_Time_Continue, 1);
}

// Max_Stage is no limit for the setter: 40 is stored, read back, raised by one and kept as 41.
// Code that uses the unlocked stage must be ready for a number past the last stage.
TEST_F(CommonDefineTest, UnlockingPastTheLastStageIsKeptAsItIs) {
    CommonDefine::SetUnlockedStage(CommonDefine::Max_Stage);
    CommonDefine::SetUnlockedStage(CommonDefine::GetUnlockedStage() + 1);
    EXPECT_EQ(CommonDefine::GetUnlockedStage(), 41);
}

TEST_F(CommonDefineTest, CoinChangeIsAnnouncedWithTheNewTotalBeforeItIsStored) {
    // Stored before the handler is added, so this change isn't recorded and 10 is the old total
    // the handler will find.
    CommonDefine::SetCoin(10);
    std::vector<std::pair<int, int>> seen;  // (argument, stored total inside the handler)
    // The handler captures a local of the test by reference, so it must not be raised after the
    // test has ended.
    CommonDefine::OnCoinChange.Add([&](int total) { seen.emplace_back(total, CommonDefine::Coin()); });

    CommonDefine::SetCoin(45);
    // The argument is already 45 while Coin() still answers 10. A handler has to take the new
    // total from its argument.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{45, 10}}));
    EXPECT_EQ(CommonDefine::Coin(), 45);
}

// The opposite order to the coins: here the store is written first, so each pair holds the new
// value twice and a handler may read it back through the getter.
TEST_F(CommonDefineTest, SettingChangesAreAnnouncedAfterTheyAreStored) {
    std::vector<std::pair<ControlType, ControlType>> controls;
    std::vector<std::pair<JoystickSpeed, JoystickSpeed>> speeds;
    CommonDefine::UpdateControl.Add([&](ControlType c) { controls.emplace_back(c, CommonDefine::Control()); });
    CommonDefine::UpdateJoystickSpeed.Add(
        [&](JoystickSpeed s) { speeds.emplace_back(s, CommonDefine::GetJoyStickSpeed()); });

    CommonDefine::SetControlType(ControlType::JoySticks);
    CommonDefine::SetJoystickSpeed(JoystickSpeed::Fast);

    EXPECT_EQ(controls, (std::vector<std::pair<ControlType, ControlType>>{{ControlType::JoySticks, ControlType::JoySticks}}));
    EXPECT_EQ(speeds, (std::vector<std::pair<JoystickSpeed, JoystickSpeed>>{{JoystickSpeed::Fast, JoystickSpeed::Fast}}));
}

// One counter is shared by all four events, so a single stray announcement from any setter in the
// tables makes it differ from zero.
TEST_F(CommonDefineTest, NoOtherWriteRaisesAnEvent) {
    int raised = 0;
    CommonDefine::OnCoinChange.Add([&](int) { ++raised; });
    CommonDefine::UpdateControl.Add([&](ControlType) { ++raised; });
    CommonDefine::UpdateJoystickSpeed.Add([&](JoystickSpeed) { ++raised; });
    CommonDefine::SpawnGameManager.Add([&](game::GameManager*) { ++raised; });

    // Total_Coin is left out because its setter does announce. The value 3 differs from every
    // default in the table, so the silence isn't owed to an unchanged value.
    for (const IntValue& v : kIntValues)
        if (std::string_view(v.key) != "Total_Coin") v.set(3);
    // Writes the opposite of each default, so that every flag really changes.
    for (const BoolValue& v : kBoolValues) v.set(!v.fallback);
    EXPECT_EQ(raised, 0);
}

TEST_F(CommonDefineTest, EventsWithoutHandlersAreHarmlessAndResetDropsHandlers) {
    // Raises each of the four events with nobody subscribed, the last one with a null stage
    // manager.
    CommonDefine::SetCoin(1);
    CommonDefine::SetControlType(ControlType::JoySticks);
    CommonDefine::SetJoystickSpeed(JoystickSpeed::Normal);
    CommonDefine::GameManagerBorn(nullptr);

    int raised = 0;
    CommonDefine::OnCoinChange.Add([&](int) { ++raised; });
    CommonDefine::ResetEvents();
    // Only the handlers are gone after the reset: the new total is still stored, but the counter
    // stays at zero.
    CommonDefine::SetCoin(2);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(CommonDefine::Coin(), 2);
}

TEST_F(CommonDefineTest, AStageManagerIsAnnouncedToEverySubscriber) {
    // Only the address travels; the stage manager itself is never touched here.
    alignas(std::max_align_t) unsigned char storage[16] = {};
    auto* born = reinterpret_cast<game::GameManager*>(storage);
    std::vector<game::GameManager*> first, second;
    CommonDefine::SpawnGameManager.Add([&](game::GameManager* gm) { first.push_back(gm); });
    CommonDefine::SpawnGameManager.Add([&](game::GameManager* gm) { second.push_back(gm); });

    CommonDefine::GameManagerBorn(born);
    // Exactly one call with the same address for each subscriber; a repeated announcement would
    // make the vector longer.
    EXPECT_EQ(first, std::vector<game::GameManager*>{born});
    EXPECT_EQ(second, std::vector<game::GameManager*>{born});
}

// A screen size with the expected results. The landscape figure is width / height divided by 1334
// / 750: for 2048x1536, 1.33333 / 1.77867 = 0.749625. The portrait figure puts height / width over
// the same divisor: 0.75 / 1.77867 = 0.421664.
struct ScreenCase {
    int width, height;
    float landscape, portrait;
    // No row sets both. In the table tablet goes with a landscape scale up to 0.849325 and tall
    // with one from 1.100450; the sizes between have neither.
    bool tablet, tall;
};
// Listed by its size, not by its bytes (which change from build to build).
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class DeviceShapeTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    // The resolution is global, so it is put back to keep one size from reaching the tests that
    // follow.
    void TearDown() override { engine::Screen::Reset(); }
};

TEST_P(DeviceShapeTest, ScreenSizesAreClassifiedByTheirShape) {
    const ScreenCase& c = GetParam();
    ASSERT_TRUE(engine::Screen::SetResolution(c.width, c.height));
    // The tolerance absorbs the rounding of the table to six decimals, yet stays well below the
    // gap of 0.00075 between neighbours such as 1133x750 and 1134x750.
    EXPECT_NEAR(CommonDefine::GetLandscapeDeviceScale(), c.landscape, 1e-4);
    EXPECT_NEAR(CommonDefine::GetDeviceScale(), c.portrait, 1e-4);
    EXPECT_EQ(CommonDefine::IsIPad(), c.tablet);
    EXPECT_EQ(CommonDefine::IsIPhoneX(), c.tall);
}

INSTANTIATE_TEST_SUITE_P(Screens, DeviceShapeTest,
                         ::testing::Values(ScreenCase{1334, 750, 1.0f, 0.316090f, false, false},
                                           ScreenCase{2048, 1536, 0.749625f, 0.421664f, true, false},
                                           ScreenCase{1024, 768, 0.749625f, 0.421664f, true, false},
                                           ScreenCase{2160, 1440, 0.843328f, 0.374813f, true, false},
                                           ScreenCase{1920, 1080, 0.999500f, 0.316248f, false, false},
                                           ScreenCase{2436, 1125, 1.217391f, 0.259645f, false, true},
                                           ScreenCase{2340, 1080, 1.218141f, 0.259486f, false, true},
                                           ScreenCase{2000, 1000, 1.124438f, 0.281109f, false, true},
                                           // Either side of the two thresholds.
                                           ScreenCase{1133, 750, 0.849325f, 0.372166f, true, false},
                                           ScreenCase{1134, 750, 0.850075f, 0.371838f, false, false},
                                           ScreenCase{1467, 750, 1.099700f, 0.287433f, false, false},
                                           ScreenCase{1468, 750, 1.100450f, 0.287237f, false, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& c) {
                             // Becomes part of the test name, such as "1334x750". GoogleTest wants
                             // these names unique and made of letters, digits and underscores, so
                             // the same size can't be listed twice.
                             return std::to_string(c.param.width) + "x" + std::to_string(c.param.height);
                         });

TEST_F(CommonDefineTest, TheDriverReachesSavedValuesAndConstantsByName) {
    auto info = engine::TypeRegistry::FindStatic("CommonDefine");
    ASSERT_TRUE(info) << info.error().message();
    // Refers into the result held by info, which therefore has to stay alive for the rest of the
    // test.
    const engine::StaticInfo& s = *info.value();

    ASSERT_TRUE(s.SetMember("Coin", 120));
    // Checked through the ordinary getter as well, which shows that a write by name reaches the
    // same saved value as the C++ call.
    EXPECT_EQ(CommonDefine::Coin(), 120);
    EXPECT_EQ(s.GetMember("Coin").value(), 120);

    ASSERT_TRUE(s.SetMember("CurrentStage", 7));
    EXPECT_EQ(CommonDefine::GetCurrentStage(), 7);
    ASSERT_TRUE(s.SetMember("Vibrate", false));
    EXPECT_EQ(Prefs::GetInt("IsVibrate", -1), 0);
    // An enum is written by the name of its enumerator and not by its number.
    ASSERT_TRUE(s.SetMember("Control", "JoySticks"));
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);

    EXPECT_EQ(s.GetMember("Max_Stage").value(), 40);
    EXPECT_EQ(s.GetMember("Key_Total_Coin").value(), "Total_Coin");
    auto unlocked = s.Invoke("GetUnlockedStage");
    ASSERT_TRUE(unlocked) << unlocked.error().message();
    // Still the default of 1, since this test writes the current stage but not the unlocked one.
    EXPECT_EQ(unlocked.value(), 1);
}

TEST(CommonDefineRegistration, EveryTypeTheSavedSettingsUseIsRegistered) {
    // Each reported line is searched for the types used here, so a complaint about another type
    // doesn't fail this test.
    for (const std::string& line : engine::TypeRegistry::CheckRegistrations())
        for (const char* ours : {"CommonDefine", "ControlType", "JoystickSpeed", "CustomVibration", "EVibrationType"})
            EXPECT_EQ(line.find(ours), std::string::npos) << line;
    // The lookups complete the check above: a type that is missing altogether need not be
    // mentioned in any reported line.
    EXPECT_TRUE(engine::TypeRegistry::FindEnum("ControlType"));
    EXPECT_TRUE(engine::TypeRegistry::FindEnum("JoystickSpeed"));
    EXPECT_TRUE(engine::TypeRegistry::FindEnum("EVibrationType"));
    EXPECT_TRUE(engine::TypeRegistry::FindStatic("CustomVibration"));
}

}  // namespace

/*
 * Checks which vibration steps reach the device for each effect kind, raw pattern, switch setting
 * and system description. A test calls CustomVibration and then reads what a RecordingVibration
 * collected; ExpectPlayed also compares the step lengths with the vibrations trace. The system
 * description and the saved switch are app-wide, so the fixture resets the platform on both sides
 * of a test and its base opens a fresh store.
 */
#include "game/state/CustomVibration.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Trace.h"
#include "engine/platform/RecordingVibration.h"
#include "engine/store/Prefs.h"
#include "game/state/CommonDefine.h"
#include "game/state/SavedStoreFixture.h"

namespace {

using engine::Trace;
using engine::VibrationStep;
using game::CustomVibration;
using game::EVibrationType;

// Strengths are fractions of 255, so 40 becomes about 0.157 and 120 about 0.471. Neither is exact
// in a float, hence the tolerance when they are compared.
constexpr float kLight = 40.f / 255.f;
constexpr float kMedium = 120.f / 255.f;

class CustomVibrationTest : public finbite_test::SavedStoreFixture {
protected:
    void SetUp() override {
        SavedStoreFixture::SetUp();
        // A system description left by another test would still decide the API level, and with it
        // whether strengths are played.
        CustomVibration::ResetPlatform();
        Trace::Clear();
    }
    void TearDown() override {
        CustomVibration::ResetPlatform();
        SavedStoreFixture::TearDown();
    }

    // The one pattern the device received, checked against the vibrations trace too.
    void ExpectPlayed(const std::vector<VibrationStep>& expected) {
        // The fatal checks on sizes keep the indexing below in range. They return from this helper
        // only, so the calling test carries on after a failure.
        ASSERT_EQ(device.patterns().size(), 1u);
        const auto& played = device.patterns()[0];
        ASSERT_EQ(played.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(played[i].milliseconds, expected[i].milliseconds);
            EXPECT_NEAR(played[i].strength, expected[i].strength, 1e-6);
        }
        const auto records = Trace::Take(Trace::kVibrations);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0]["durationsMs"].size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(records[0]["durationsMs"][i].get<int>(), expected[i].milliseconds);
    }

    // No call is handed this recorder: it receives patterns simply by existing, until a test
    // constructs a newer one.
    engine::RecordingVibration device;
};

// Without strengths, a sounding step plays at full strength while a rest stays at 0, so {40,
// kMedium} turns into {40, 1} and {20, 0} is unchanged.
struct KindCase {
    EVibrationType type;
    std::vector<VibrationStep> withStrength;  // the leading still span of no length is not played
    std::vector<VibrationStep> timingsOnly;   // API level 25
};

const std::vector<KindCase> kKinds = {
    {EVibrationType::VibrateSuperLight_Peek, {{20, kLight}}, {{20, 1.f}}},
    {EVibrationType::Selection, {{20, kLight}}, {{20, 1.f}}},
    {EVibrationType::VibrateLight_Pop, {{40, kMedium}}, {{40, 1.f}}},
    {EVibrationType::VibrateLightLong_Cancelled, {{80, 1.f}}, {{80, 1.f}}},
    {EVibrationType::Success, {{20, kLight}, {20, 0.f}, {80, 1.f}}, {{20, 1.f}, {20, 0.f}, {80, 1.f}}},
    {EVibrationType::Warning, {{80, 1.f}, {20, 0.f}, {40, kMedium}}, {{80, 1.f}, {20, 0.f}, {40, 1.f}}},
    {EVibrationType::Failed,
     {{40, kMedium}, {20, 0.f}, {40, kMedium}, {20, 0.f}, {80, 1.f}, {20, 0.f}, {20, kLight}},
     {{40, 1.f}, {20, 0.f}, {40, 1.f}, {20, 0.f}, {80, 1.f}, {20, 0.f}, {20, 1.f}}},
};

TEST_F(CustomVibrationTest, EachKindPlaysItsPulseOrPatternWithItsStrengths) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(static_cast<int>(k.type));
        // Patterns pile up in a recorder, so with a shared one patterns()[0] would stay the first
        // kind's.
        engine::RecordingVibration fresh;  // a device per kind
        CustomVibration::Do(k.type, false);
        ASSERT_EQ(fresh.patterns().size(), 1u);
        const auto& played = fresh.patterns()[0];
        ASSERT_EQ(played.size(), k.withStrength.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(played[i].milliseconds, k.withStrength[i].milliseconds);
            EXPECT_NEAR(played[i].strength, k.withStrength[i].strength, 1e-6);
        }
    }
}

TEST_F(CustomVibrationTest, BeforeApiLevel26TheSameLengthsPlayWithoutStrengths) {
    // The 25 after "API-" is one below the level at which strengths come in.
    CustomVibration::SetOperatingSystem("Android OS 7.1.2 / API-25 (N2G47H/4564)");
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(static_cast<int>(k.type));
        engine::RecordingVibration fresh;
        CustomVibration::Do(k.type, true);
        ASSERT_EQ(fresh.patterns().size(), 1u);
        // Exact equality works here because the strengths are just 0 and 1.
        EXPECT_EQ(fresh.patterns()[0], k.timingsOnly);
    }
}

TEST_F(CustomVibrationTest, TheSuccessPatternIsWhatTheTraceShows) {
    CustomVibration::Do(EVibrationType::Success);
    ExpectPlayed({{20, kLight}, {20, 0.f}, {80, 1.f}});
}

TEST_F(CustomVibrationTest, WithTheSwitchOffNothingReachesTheDevice) {
    for (bool throughSetter : {true, false}) {
        SCOPED_TRACE(throughSetter ? "setVibrate(false)" : "stored 0");
        if (throughSetter)
            game::CommonDefine::setVibrate(false);
        else
            engine::Prefs::SetInt("IsVibrate", 0);
        // The values 0 to 6 cover the seven kinds listed in kKinds.
        for (int kind = 0; kind <= 6; ++kind) CustomVibration::Do(static_cast<EVibrationType>(kind), false);
        CustomVibration::Vibrate();
        EXPECT_TRUE(device.patterns().empty());
        EXPECT_TRUE(Trace::Take(Trace::kVibrations).empty());
    }
}

TEST_F(CustomVibrationTest, OutOfRangeLengthsAndStrengthsAreHeldToWhatADeviceTakes) {
    // 300 is held to 255 and plays as 1, -7 is held to 0, and 20000 ms is cut to the longest step.
    // The final -1 asks for no repeat.
    CustomVibration::AndroidVibrate({5, 20000}, {300, -7}, -1);
    ExpectPlayed({{5, 1.f}, {engine::Vibration::kMaxStepMilliseconds, 0.f}});
}

TEST_F(CustomVibrationTest, AnUnknownKindDoesNothing) {
    // 7 is one past the last kind and -1 one before the first.
    CustomVibration::Do(static_cast<EVibrationType>(7));
    CustomVibration::Do(static_cast<EVibrationType>(-1));
    EXPECT_TRUE(device.patterns().empty());
    EXPECT_TRUE(Trace::Take(Trace::kVibrations).empty());
}

TEST_F(CustomVibrationTest, TheDefaultVibrationFollowsTheSwitch) {
    // Nothing is saved in the fresh store, so this also shows that a missing switch counts as on.
    CustomVibration::Vibrate();
    ExpectPlayed({{CustomVibration::DefaultMilliseconds, 1.f}});
}

TEST_F(CustomVibrationTest, TheApiLevelIsReadFromTheSystemDescription) {
    // The level is the number after a dash. A dash followed by letters, or by nothing, must give
    // NoApiLevel.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Android OS 7.1.2 / API-25 (N2G47H/4564)", 25},
        {"Android OS 8.0.0 / API-26 (OPR6.170623.013/4283548)", 26},
        {"Android OS 14 / API-34 (UP1A.231005.007/10754064)", 34},
        {"Android OS 2.3 / API-9 (GRH55/79397)", 9},  // one digit, then the bracket
        {"Linux", CustomVibration::NoApiLevel},
        {"Windows 10-Pro", CustomVibration::NoApiLevel},
        {"ends with a dash-", CustomVibration::NoApiLevel},
    };
    for (const auto& [description, level] : cases) {
        SCOPED_TRACE(description);
        CustomVibration::SetOperatingSystem(description);
        EXPECT_EQ(CustomVibration::AndroidSDKVersion(), level);
    }
}

TEST_F(CustomVibrationTest, MismatchedStrengthsPlayNothingAndARepeatIsPlayedOnce) {
    // Three lengths against two strengths: the whole call is refused and a line is logged.
    CustomVibration::AndroidVibrate({0, 20, 20}, {0, 40}, -1);
    EXPECT_TRUE(device.patterns().empty());
    // Taking the lines also empties the log, so the count further down sees the repeat's warning
    // alone.
    ASSERT_FALSE(engine::Debug::TakeLines().empty());

    // Lengths alternate between rest and pulse, starting with a rest. The 0 ms rest is dropped,
    // leaving 30 on, 10 off, 30 on; the repeat from index 1 is not carried out and costs one
    // warning.
    CustomVibration::AndroidVibrate({0, 30, 10, 30}, 1);
    ExpectPlayed({{30, 1.f}, {10, 0.f}, {30, 1.f}});
    const auto lines = engine::Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::Debug::Level::Warning);
}

}  // namespace

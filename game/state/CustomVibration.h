#pragma once
// CustomVibration: haptic feedback by kind. Each kind is a pulse or a pattern of its own length and
// strength, played on the engine's vibration service; nothing is sent while the saved vibration switch
// is off.
//
// Durations are milliseconds and strengths the device's 1..255 scale (255 the strongest). Patterns
// alternate still and moving spans, starting with a still one. Strength control needs API level 26 or
// newer on Android; older devices get the same lengths at the device's own strength. A device whose
// system description carries no API level (the desktop) has strength control.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class StaticInfo;
}

namespace game {

enum class EVibrationType {
    VibrateSuperLight_Peek = 0,
    VibrateLight_Pop = 1,
    VibrateLightLong_Cancelled = 2,
    Success = 3,
    Failed = 4,
    Warning = 5,
    Selection = 6,
};

class CustomVibration {
public:
    CustomVibration() = delete;

    static constexpr std::int64_t LightDuration = 20;
    static constexpr std::int64_t MediumDuration = 40;
    static constexpr std::int64_t HeavyDuration = 80;
    static constexpr int LightAmplitude = 40;
    static constexpr int MediumAmplitude = 120;
    static constexpr int HeavyAmplitude = 255;
    static constexpr int MaxAmplitude = 255;
    // The first API level with strength control.
    static constexpr int AmplitudeApiLevel = 26;
    // What the device's default vibration lasts (the options screens' "vibration is on" buzz).
    static constexpr int DefaultMilliseconds = 400;
    // An operating system whose description names no API level.
    static constexpr int NoApiLevel = 0;

    static inline const std::vector<std::int64_t> SuccessTimings{0, 20, 20, 80};
    static inline const std::vector<int> SuccessAmplitudes{0, 40, 0, 255};
    static inline const std::vector<std::int64_t> WarningTimings{0, 80, 20, 40};
    static inline const std::vector<int> WarningAmplitudes{0, 255, 0, 120};
    static inline const std::vector<std::int64_t> FailureTimings{0, 40, 20, 40, 20, 80, 20, 20};
    static inline const std::vector<int> FailureAmplitudes{0, 120, 0, 120, 0, 255, 0, 40};

    // Plays the feedback of `type` when the switch is on; a value outside the kinds does nothing.
    // `fallback` has no effect.
    static void Do(EVibrationType type, bool fallback = false);
    // The device's default short vibration, when the switch is on.
    static void Vibrate();

    // The device primitives; they do not look at the switch.
    static void AndroidVibrate(std::int64_t milliseconds);
    static void AndroidVibrate(std::int64_t milliseconds, int amplitude);
    // `repeat` -1 plays the pattern once. Patterns never loop here: any other value is reported and the
    // pattern is played once.
    static void AndroidVibrate(const std::vector<std::int64_t>& pattern, int repeat);
    // `amplitudes` holds one strength per span; lists of different lengths play nothing.
    static void AndroidVibrate(const std::vector<std::int64_t>& pattern, const std::vector<int>& amplitudes,
                               int repeat);
    static void AndroidCancelVibrations();
    // The API level read from the operating-system description ("... API-26 ..."): the digits among the
    // three characters after its first '-', or NoApiLevel. Read once and kept.
    static int AndroidSDKVersion();

    // The operating-system description AndroidSDKVersion reads; the build platform's name by default.
    // Setting it forgets the kept API level.
    static void SetOperatingSystem(std::string description);
    static std::string OperatingSystem();
    // Back to the build platform's description, with the API level unread (tests).
    static void ResetPlatform();

    static void Reflect(engine::StaticInfo& s);

private:
    static bool HasAmplitudeControl();
    static void Warn(int repeat);

    static inline int _sdkVersion = -1;
};

}  // namespace game

/*
 * Turns a feedback kind into a pulse or a list of steps for the engine's vibration service. Do and
 * Vibrate check the player's switch first; Do then picks lengths and strengths and hands them to
 * the AndroidVibrate overloads, which clamp the numbers and send them on. The overloads that take
 * strengths ask HasAmplitudeControl and fall back to the plain ones when the API level is too old.
 * That level is parsed from a shared description string and cached in _sdkVersion, so the
 * description has to be replaced through SetOperatingSystem, which clears the cache.
 */
#include "game/state/CustomVibration.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Vibration.h"
#include "game/state/CommonDefine.h"

namespace game {

namespace {

std::string BuildPlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Linux";
#endif
}

// A function-local static is filled on first use, whatever the order in which other statics are
// set up. The reference is mutable so that SetOperatingSystem can overwrite the text in place.
std::string& Description() {
    static std::string description = BuildPlatformName();
    return description;
}

int ClampedMilliseconds(std::int64_t milliseconds) {
    // Clamped while still 64 bits wide, so a huge value lands on the engine's limit instead of
    // wrapping in the cast. A negative length becomes 0.
    return static_cast<int>(std::clamp<std::int64_t>(milliseconds, 0, engine::Vibration::kMaxStepMilliseconds));
}

float Strength(int amplitude) {
    // Both sides are converted to float because integer division would give 0 for every strength
    // below 255. A strength of 120 gives about 0.47; 300 is clamped to 255 and gives 1.
    return static_cast<float>(std::clamp(amplitude, 0, CustomVibration::MaxAmplitude)) /
           static_cast<float>(CustomVibration::MaxAmplitude);
}

// Leading digits after optional blanks; NoApiLevel when there are none.
int ParseApiLevel(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    int level = 0;
    bool any = false;
    for (char c : text) {
        // isdigit is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        level = level * 10 + (c - '0');
        any = true;
    }
    // "26 " gives 26 and "abc" gives NoApiLevel. The caller passes at most three characters, so
    // the level stays below 1000 and cannot overflow.
    return any ? level : CustomVibration::NoApiLevel;
}

}  // namespace

void CustomVibration::Do(EVibrationType type, bool /*fallback*/) {
    if (!CommonDefine::IsVibrate()) return;
    switch (type) {
        case EVibrationType::VibrateSuperLight_Peek:
        case EVibrationType::Selection:
            AndroidVibrate(LightDuration, LightAmplitude);
            break;
        case EVibrationType::VibrateLight_Pop:
            AndroidVibrate(MediumDuration, MediumAmplitude);
            break;
        case EVibrationType::VibrateLightLong_Cancelled:
            AndroidVibrate(HeavyDuration, HeavyAmplitude);
            break;
        // A light tap and then a heavy one: 20 ms at strength 40, a 20 ms gap, 80 ms at 255.
        case EVibrationType::Success:
            AndroidVibrate(SuccessTimings, SuccessAmplitudes, -1);
            break;
        case EVibrationType::Failed:
            AndroidVibrate(FailureTimings, FailureAmplitudes, -1);
            break;
        case EVibrationType::Warning:
            AndroidVibrate(WarningTimings, WarningAmplitudes, -1);
            break;
    }
}

void CustomVibration::Vibrate() {
    if (!CommonDefine::IsVibrate()) return;
    engine::Vibration::Current().Play(DefaultMilliseconds, 1.f);
}

void CustomVibration::AndroidVibrate(std::int64_t milliseconds) {
    engine::Vibration::Current().Play(ClampedMilliseconds(milliseconds), 1.f);
}

void CustomVibration::AndroidVibrate(std::int64_t milliseconds, int amplitude) {
    // Below AmplitudeApiLevel the strength is dropped and the pulse keeps its length at full
    // engine strength.
    if (!HasAmplitudeControl()) {
        AndroidVibrate(milliseconds);
        return;
    }
    engine::Vibration::Current().Play(ClampedMilliseconds(milliseconds), Strength(amplitude));
}

void CustomVibration::AndroidVibrate(const std::vector<std::int64_t>& pattern, int repeat) {
    Warn(repeat);
    std::vector<engine::VibrationStep> steps;
    steps.reserve(pattern.size());
    // Even positions are still and odd ones move, so {0, 20, 20, 80} starts at once with 20 ms of
    // motion, rests for 20 ms and moves for 80 ms. A pattern that should start immediately
    // therefore needs a leading 0.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        steps.push_back({ClampedMilliseconds(pattern[i]), i % 2 == 0 ? 0.f : 1.f});  // still, then moving
    engine::Vibration::Current().Play(std::move(steps));
}

void CustomVibration::AndroidVibrate(const std::vector<std::int64_t>& pattern, const std::vector<int>& amplitudes,
                                     int repeat) {
    if (pattern.size() != amplitudes.size()) {
        engine::Debug::LogError("vibration pattern has " + std::to_string(pattern.size()) + " spans but " +
                                std::to_string(amplitudes.size()) + " strengths; nothing played");
        return;
    }
    // The plain overload takes motion from the position alone, so the strengths, zeros included,
    // are ignored on this path.
    if (!HasAmplitudeControl()) {
        AndroidVibrate(pattern, repeat);
        return;
    }
    // Called only after the fallback has been ruled out, because the plain overload warns by
    // itself and the message would otherwise appear twice.
    Warn(repeat);
    std::vector<engine::VibrationStep> steps;
    steps.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i)
        steps.push_back({ClampedMilliseconds(pattern[i]), Strength(amplitudes[i])});
    engine::Vibration::Current().Play(std::move(steps));
}

void CustomVibration::AndroidCancelVibrations() { engine::Vibration::Current().Cancel(); }

int CustomVibration::AndroidSDKVersion() {
    // -1 means not read yet. It differs from NoApiLevel (0), so a description without a level is
    // also parsed just once.
    if (_sdkVersion != -1) return _sdkVersion;
    const std::string& description = Description();
    const std::size_t dash = description.find('-');
    // A '-' in the last position is fine: substr may start at the end of the text and gives an
    // empty view, which parses to NoApiLevel.
    _sdkVersion = dash == std::string::npos ? NoApiLevel
                                            : ParseApiLevel(std::string_view(description).substr(dash + 1, 3));
    return _sdkVersion;
}

void CustomVibration::SetOperatingSystem(std::string description) {
    Description() = std::move(description);
    // Without this reset AndroidSDKVersion would go on returning the level of the previous
    // description.
    _sdkVersion = -1;
}

std::string CustomVibration::OperatingSystem() { return Description(); }

void CustomVibration::ResetPlatform() { SetOperatingSystem(BuildPlatformName()); }

bool CustomVibration::HasAmplitudeControl() {
    const int level = AndroidSDKVersion();
    // Level 25 has no strength control, 26 has it, and so does a description that names no level.
    return level == NoApiLevel || level >= AmplitudeApiLevel;
}

void CustomVibration::Warn(int repeat) {
    if (repeat != -1)
        engine::Debug::LogWarning("vibration patterns do not repeat (repeat " + std::to_string(repeat) +
                                  "); played once");
}

void CustomVibration::Reflect(engine::StaticInfo& s) {
    using V = CustomVibration;
    // Do is registered twice because a function pointer does not carry its default argument. The
    // casts on AndroidVibrate select one overload each. _sdkVersion is exposed as the raw cache,
    // so it reads -1 until something asks for the level.
    s.Property("LightDuration", [] { return LightDuration; })
        .Property("MediumDuration", [] { return MediumDuration; })
        .Property("HeavyDuration", [] { return HeavyDuration; })
        .Property("LightAmplitude", [] { return LightAmplitude; })
        .Property("MediumAmplitude", [] { return MediumAmplitude; })
        .Property("HeavyAmplitude", [] { return HeavyAmplitude; })
        .Property("SuccessTimings", [] { return SuccessTimings; })
        .Property("SuccessAmplitudes", [] { return SuccessAmplitudes; })
        .Property("WarningTimings", [] { return WarningTimings; })
        .Property("WarningAmplitudes", [] { return WarningAmplitudes; })
        .Property("FailureTimings", [] { return FailureTimings; })
        .Property("FailureAmplitudes", [] { return FailureAmplitudes; })
        .Property("OperatingSystem", &V::OperatingSystem, &V::SetOperatingSystem)
        .Field("_sdkVersion", &_sdkVersion)
        .Method("Do", &V::Do)
        .Method("Do", [](EVibrationType type) { Do(type); })
        .Method("Vibrate", &V::Vibrate)
        .Method("AndroidVibrate", static_cast<void (*)(std::int64_t)>(&V::AndroidVibrate))
        .Method("AndroidVibrate", static_cast<void (*)(std::int64_t, int)>(&V::AndroidVibrate))
        .Method("AndroidVibrate", static_cast<void (*)(const std::vector<std::int64_t>&, int)>(&V::AndroidVibrate))
        .Method("AndroidVibrate",
                static_cast<void (*)(const std::vector<std::int64_t>&, const std::vector<int>&, int)>(
                    &V::AndroidVibrate))
        .Method("AndroidCancelVibrations", &V::AndroidCancelVibrations)
        .Method("AndroidSDKVersion", &V::AndroidSDKVersion);
}

FINBITE_REGISTER(engine::RegisterEnum<EVibrationType>(
    "EVibrationType", {{"VibrateSuperLight_Peek", EVibrationType::VibrateSuperLight_Peek},
                       {"VibrateLight_Pop", EVibrationType::VibrateLight_Pop},
                       {"VibrateLightLong_Cancelled", EVibrationType::VibrateLightLong_Cancelled},
                       {"Success", EVibrationType::Success},
                       {"Failed", EVibrationType::Failed},
                       {"Warning", EVibrationType::Warning},
                       {"Selection", EVibrationType::Selection}}))
FINBITE_REGISTER(engine::RegisterStatic("CustomVibration", &CustomVibration::Reflect))

}  // namespace game

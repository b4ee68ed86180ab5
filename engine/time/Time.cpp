#include "engine/time/Time.h"

#include "engine/core/Reflection.h"

namespace engine {

// The clock as scripts read it; the time scale is the one value they may set (a pause from outside).
FINBITE_REGISTER(RegisterStatic("Time", [](StaticInfo& s) {
    s.Property("deltaTime", &Time::deltaTime)
        .Property("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .Property("time", &Time::time)
        .Property("unscaledTime", &Time::unscaledTime)
        .Property("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .Property("IsPauseHeld", &Time::IsPauseHeld)
        .Property("frameCount", &Time::frameCount);
}))

}  // namespace engine

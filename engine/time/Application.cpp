/*
 * Holds the one frame rate target the whole process shares, 60 until changed and stored unclamped,
 * and registers it as a readable and writable static property.
 */
#include "engine/time/Application.h"

#include "engine/core/Reflection.h"

namespace engine {

namespace {
int g_targetFrameRate = Application::kDefaultFrameRate;
}  // namespace

int Application::targetFrameRate() { return g_targetFrameRate; }

void Application::SetTargetFrameRate(int framesPerSecond) { g_targetFrameRate = framesPerSecond; }

FINBITE_REGISTER(RegisterStatic("Application", [](StaticInfo& s) {
    s.Property("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate);
}))

}  // namespace engine

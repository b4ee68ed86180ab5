#pragma once
// Application: app-wide settings the game changes at run time. The desktop frame loop paces itself to
// targetFrameRate; headless runs step fixed 1/60 s frames and ignore it.

namespace engine {

class Application {
public:
    static constexpr int kDefaultFrameRate = 60;

    // Frames per second the window loop aims for; 0 or less means as fast as the display allows
    // (vsync, where there is one).
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
};

}  // namespace engine

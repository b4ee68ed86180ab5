#pragma once
// ScreenshotService: the seam through which the engine asks for a picture of what the player sees.
// The engine itself cannot draw; the app installs the backend's screenshot function at start-up (the
// window's, or an offscreen renderer's when headless) and the driver's `screenshot PATH` calls it.

#include <functional>
#include <string>

#include "engine/core/Result.h"

namespace engine {

class ScreenshotService {
public:
    // Writes a PNG of the current frame to the path.
    using Function = std::function<Result<void>(const std::string& path)>;

    // Replaces any installed function; an empty one uninstalls.
    static void Install(Function function);
    static void Uninstall() { Install({}); }
    static bool installed();
    // Fails when nothing is installed (a build or run with no renderer).
    static Result<void> Take(const std::string& path);
};

}  // namespace engine

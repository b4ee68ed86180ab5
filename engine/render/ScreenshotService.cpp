#include "engine/render/ScreenshotService.h"

namespace engine {

namespace {
ScreenshotService::Function& Installed() {
    static auto* f = new ScreenshotService::Function;  // never destroyed: may be cleared during shutdown
    return *f;
}
}  // namespace

void ScreenshotService::Install(Function function) { Installed() = std::move(function); }

bool ScreenshotService::installed() { return static_cast<bool>(Installed()); }

Result<void> ScreenshotService::Take(const std::string& path) {
    if (!Installed()) return Fail("no renderer in this run: screenshots need the SDL backend");
    if (path.empty()) return Fail("a screenshot needs a file path");
    // A copy, so a function that uninstalls itself while it runs stays alive until it returns.
    const Function f = Installed();
    return f(path);
}

}  // namespace engine

#include "engine/backend/sdl/SdlSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <string>

namespace engine {

namespace {
int g_live = 0;  // SDL_image's init is not counted by the library itself
}  // namespace

Result<std::unique_ptr<SdlSystem>> SdlSystem::Start(Display display) {
    if (display == Display::Dummy && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    else if (display == Display::Real)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a headless start earlier in the process set it
    // Linear filtering for scaled sprites; set before any texture exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string why = SDL_GetError();
        if (display == Display::Real) why += " (is there a display? --headless runs without one)";
        return Fail("cannot start SDL video: " + why);
    }
    if (display == Display::Real && !std::getenv("SDL_VIDEODRIVER")) {
        // Without a display SDL quietly falls back to drawing nowhere: the game would run unseen.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy") {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return Fail("cannot start SDL video: no display found (SDL offered only its '" + driver +
                        "' driver; --headless runs without one)");
        }
    }
    if (TTF_Init() != 0) {
        std::string why = TTF_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("cannot start SDL_ttf: " + why);
    }
    if (g_live++ == 0) IMG_Init(IMG_INIT_PNG);  // PNG and SVG also load without it; failure is not fatal
    return std::unique_ptr<SdlSystem>(new SdlSystem(display));
}

SdlSystem::~SdlSystem() {
    if (--g_live == 0) IMG_Quit();
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace engine

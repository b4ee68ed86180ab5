#pragma once
// SdlSystem: SDL's video subsystem, SDL_image and SDL_ttf, started for as long as the object lives.
// Headless it starts SDL's dummy video driver (unless SDL_VIDEODRIVER names another), so offscreen
// drawing and screenshots work with no display at all. Several may live at once (tests); the
// libraries are shut down when the last one goes.

#include <memory>

#include "engine/core/Result.h"

namespace engine {

class SdlSystem {
public:
    enum class Display { Real, Dummy };

    static Result<std::unique_ptr<SdlSystem>> Start(Display display);
    ~SdlSystem();
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    Display display() const { return _display; }

private:
    explicit SdlSystem(Display display) : _display(display) {}
    Display _display;
};

}  // namespace engine

#pragma once
// SdlOffscreen: drawing into a memory surface the size of the screen — the headless screenshot. The
// pixels are drawn by our SoftwareRaster; an SDL software renderer on the same surface makes the
// textures and reads the picture back. It follows Screen's size: a draw after the screen was resized
// makes a new surface (and new textures) first.

#include <memory>
#include <string>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/core/Result.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class RenderList;

class SdlOffscreen {
public:
    // Needs SDL started (SdlSystem); the surface is Screen::width() x Screen::height().
    static Result<std::unique_ptr<SdlOffscreen>> Create(SdlRenderer::Options options = {});
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    Result<void> Draw(const RenderList& list);
    // Draws the list and writes it as a PNG.
    Result<void> Capture(const RenderList& list, const std::string& path);

    // The pixels (ARGB8888) of the last draw.
    SDL_Surface* surface() const { return _surface; }
    SdlRenderer& renderer() { return *_renderer; }

private:
    explicit SdlOffscreen(SdlRenderer::Options options) : _options(std::move(options)) {}
    Result<void> Make(int width, int height);
    void Release();

    SdlRenderer::Options _options;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _sdl = nullptr;
    std::unique_ptr<SoftwareRaster> _raster;  // draws into _surface
    std::unique_ptr<SdlRenderer> _renderer;  // goes before the SDL renderer and the raster it draws with
};

}  // namespace engine

/*
 * Draws a RenderList into a memory surface and can save the result as a PNG. Make builds a chain
 * of surface, SDL renderer, raster and SdlRenderer, each needing an earlier one, and Release takes
 * it down from the user end. Draw runs Make again when Screen's size has changed, so a pointer
 * from surface() or a reference from renderer() does not outlast a resize.
 */
#include "engine/backend/sdl/SdlOffscreen.h"

#include <SDL.h>

#include "engine/backend/sdl/SdlRaster.h"
#include "engine/render/RenderList.h"
#include "engine/render/Screen.h"

namespace engine {

Result<std::unique_ptr<SdlOffscreen>> SdlOffscreen::Create(SdlRenderer::Options options) {
    std::unique_ptr<SdlOffscreen> o(new SdlOffscreen(std::move(options)));
    if (auto r = o->Make(Screen::width(), Screen::height()); !r) return std::move(r).error();
    return o;
}

SdlOffscreen::~SdlOffscreen() { Release(); }

void SdlOffscreen::Release() {
    // The SdlRenderer holds pointers to both the raster and the SDL renderer, so it goes first;
    // the surface they draw into goes last.
    _renderer.reset();
    _raster.reset();
    if (_sdl) SDL_DestroyRenderer(_sdl);
    if (_surface) SDL_FreeSurface(_surface);
    _sdl = nullptr;
    _surface = nullptr;
}

Result<void> SdlOffscreen::Make(int width, int height) {
    Release();
    // The textures' own format, which SoftwareRaster draws in.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!_surface) return Fail(std::string("cannot make an offscreen surface: ") + SDL_GetError());
    _sdl = SDL_CreateSoftwareRenderer(_surface);
    if (!_sdl) {
        Release();
        return Fail(std::string("cannot make a software renderer: ") + SDL_GetError());
    }
    _raster = std::make_unique<SoftwareRaster>(sdlraster::Of(_surface));
    _renderer = std::make_unique<SdlRenderer>(_sdl, _options, _raster.get());
    return {};
}

Result<void> SdlOffscreen::Draw(const RenderList& list) {
    // A failed Make leaves _surface null, so the next draw tries again.
    if (!_surface || _surface->w != Screen::width() || _surface->h != Screen::height()) {
        if (auto r = Make(Screen::width(), Screen::height()); !r) return r;
    }
    _renderer->Draw(list);
    return {};
}

Result<void> SdlOffscreen::Capture(const RenderList& list, const std::string& path) {
    if (auto r = Draw(list); !r) return r;
    return _renderer->SavePng(path);
}

}  // namespace engine

#pragma once
// SdlRenderer: draws a RenderList with an SDL renderer — a window's, or a software renderer on a
// surface for headless screenshots. It does not own the SDL renderer and must go before it.
//
// A quad that is a rectangle of one colour (a sprite, upright, turned or mirrored) is drawn as a texture
// copy with colour and alpha modulation, which SDL's software renderer blits many times faster than it
// fills triangles; every other mesh goes through SDL_RenderGeometry with per-vertex colours, consecutive
// ones with the same texture and clip in one call. On the software renderer, upright SVG sprites are
// drawn from rasters of exactly their size, tints and mirroring are baked into cached copies, wholly
// opaque pictures are copied unblended, and turned ones are sampled without filtering (see
// SdlTextures): the costs of SDL's software blitters, not of the picture. The list's y-up screen pixels are turned into
// SDL's y-down output pixels, stretched if the output's size differs from Screen's (a high-DPI
// drawable). A sprite's uv runs across its own rectangle and is mapped into its sheet rectangle here.
// A sprite made in code with no image file draws as its vertex colours (a tinted rectangle); one whose
// file cannot be loaded is left out (reported once). Text comes from SdlTextCache, placed by its
// anchor, alignment and middle/top setting, faded by its colour's alpha.
//
// Given a SoftwareRaster (the offscreen path), it draws with that instead of the SDL renderer: the same
// choices of textures, tinted and mirrored copies and blending as above, the pixels drawn by our own
// raster, several times faster than SDL's software blitters. The SDL renderer then only makes the
// textures and reads the picture back.
//
// While it lives it installs SdlTextMeasure as the engine's TextMeasure (unless told not to, or no
// font was found).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlFonts.h"
#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/backend/sdl/SdlTextMeasure.h"
#include "engine/backend/sdl/SdlTextures.h"
#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/core/Result.h"
#include "engine/render/RenderList.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class Sprite;

class SdlRenderer {
public:
    struct Options {
        bool installTextMeasure = true;
        std::vector<std::filesystem::path> fonts;  // the default font chain; empty finds Noto Sans
        // With a raster: a window's, so pictures stream in from the build's levels and are kept only as
        // the raster reads them (SdlTextures' rasterOnly), instead of an offscreen picture's all-at-once.
        bool windowRaster = false;
    };

    // What the last Draw did.
    struct Stats {
        std::size_t meshes = 0;
        std::size_t geometryCalls = 0;
        std::size_t copies = 0;   // rectangles drawn as texture copies or filled rectangles
        std::size_t texts = 0;
        std::size_t skipped = 0;  // commands with nothing drawable (no texture, empty clip, empty text)
    };

    explicit SdlRenderer(SDL_Renderer* renderer);
    SdlRenderer(SDL_Renderer* renderer, Options options);
    // Draws through `raster` (not owned; it must outlive this), which draws into the software
    // renderer's own surface.
    SdlRenderer(SDL_Renderer* renderer, Options options, SoftwareRaster* raster);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to the list's colour and draws every command. Does not present.
    void Draw(const RenderList& list);
    // Asks for every picture the list draws, at the size it draws it, and waits at most `seconds` for
    // those that load in the background (a window's first frame then shows its scene whole).
    void Prefetch(const RenderList& list, double seconds);
    // The renderer's output as an RGBA32 surface (the caller frees it), or null with SDL's error.
    SDL_Surface* ReadPixels();
    // Writes the output as a PNG (what the last Draw drew).
    Result<void> SavePng(const std::string& path);
    // The renderer lost its textures (a device reset): load and render them again.
    void ForgetTextures();

    SDL_Renderer* sdl() const { return _renderer; }
    SdlTextures& textures() { return _textures; }
    SdlTextCache& texts() { return _texts; }
    SdlFonts& fonts() { return *_fonts; }
    const Stats& stats() const { return _stats; }

private:
    void Flush();
    void ApplyClip(const std::optional<SDL_Rect>& clip);
    // One quad: a copy when it is a rectangle of one colour, else triangles in the batch. False when
    // the sprite's texture cannot be had.
    bool DrawQuad(const SDL_Vertex* quad, const Sprite* sprite, float scale, const std::optional<SDL_Rect>& clip);

    SDL_Renderer* _renderer;
    SoftwareRaster* _raster;  // null: SDL draws
    std::unique_ptr<SdlFonts> _fonts;
    SdlTextures _textures;
    SdlTextCache _texts;
    std::unique_ptr<SdlTextMeasure> _measure;
    Stats _stats;

    // The batch being gathered.
    struct Batch;
    std::unique_ptr<Batch> _batch;
};

}  // namespace engine

#pragma once
// SdlTextures: the GPU (or software) textures of sprites' image files, for one SDL renderer.
//
// A PNG is loaded once. An SVG is rasterised at the size it is drawn: the scale (screen pixels per
// pixel of the image's declared size) is rounded up to a step of an eighth of an octave (2^(1/8),
// about 9%), and each step is rasterised once and kept while it is used, so a sprite that grows in a tween
// costs a few rasterisations, not one a frame, and never looks blurred by more than a step. Rasters
// not drawn for kEvictAfterFrames frames are freed. A file that fails to load is reported once and
// not tried again while this object lives.
//
// For SDL's software renderer, which blits a picture one to one fast but stretched, tinted or faded ones
// several times slower, it also rasterises an upright SVG sprite at exactly its drawn size (Exact; at
// most kExactPerFrame new sizes a frame, the step rasters filling in meanwhile, and each size freed
// after kEvictExactAfterFrames frames unused), keeps each texture's pixels to make tinted copies on
// demand (Modulated), and notes which textures are wholly opaque, so they can be copied unblended.
// Our own SoftwareRaster draws from the same textures' pixels, premultiplied on first use (Pixels),
// and tints and mirrors as it draws: it needs no copies.
//
// On a renderer that draws on its own (a window's GPU renderer, SDL's software one excepted), no frame
// waits for a rasteriser: an SVG is drawn from a raster at one of the levels the build prepared
// (PreparedArt: powers of two of its declared size, the level chosen by the drawn scale), loaded by a
// worker thread — or, for a picture the build did not prepare, rasterised by that thread at the same
// size. Until the level asked for arrives, the nearest level already loaded is drawn (or nothing, for a
// picture with none yet); WaitForRequests lets a caller wait for what it asked for (the window does,
// once, before its first frame). Levels not drawn for kEvictAfterFrames frames are freed.
//
// For a window drawn by our own raster (`rasterOnly`), the pictures come in the same way, from the
// build's levels on the worker thread, and each is kept once: premultiplied, in the software texture's
// own memory, which only the raster reads (SDL never draws these textures). No exact-size rasters and
// no tinted copies are made: the raster scales, tints and mirrors as it draws.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/raster/SoftwareRaster.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Sprite;

class SdlTextures {
public:
    static constexpr int kStepsPerOctave = 8;
    static constexpr int kMaxSvgSide = 4096;
    static constexpr std::uint64_t kEvictAfterFrames = 600;
    static constexpr std::uint64_t kEvictModulatedAfterFrames = 30;
    static constexpr std::size_t kMaxModulated = 512;
    static constexpr int kExactPerFrame = 16;
    static constexpr std::uint64_t kEvictExactAfterFrames = 60;

    // `background`: load in the background (the default for every renderer but SDL's software one).
    explicit SdlTextures(SDL_Renderer* renderer, std::optional<bool> background = std::nullopt, bool rasterOnly = false);
    ~SdlTextures();
    SdlTextures(const SdlTextures&) = delete;
    SdlTextures& operator=(const SdlTextures&) = delete;

    // The texture holding the sprite's whole image file, rasterised for `scale` screen pixels per
    // image pixel when it is an SVG. Null when the file cannot be loaded.
    SDL_Texture* For(const Sprite& sprite, float scale);
    // Software renderer: the sprite's SVG rasterised at exactly `width` x `height` pixels (its whole
    // image). Null when it is not an SVG, the size is out of range, or this frame's budget is spent.
    SDL_Texture* Exact(const Sprite& sprite, int width, int height);
    // True once the sprite's file is known to be an SVG.
    bool IsSvg(const Sprite& sprite);
    // The scale an SVG is rasterised at for a drawn scale: the next step up.
    static float StepScale(float scale);

    // True if every pixel of the texture (one of these) is opaque.
    bool IsOpaque(SDL_Texture* texture) const;
    // The texture with `rgba` (0..255 each) multiplied in and mirrored as `flip` (SDL_RendererFlip bits)
    // says, for the software renderer; the texture itself when there is nothing to do or its pixels
    // were not kept. Owned here.
    SDL_Texture* Modulated(SDL_Texture* texture, std::uint32_t rgba, int flip = 0);
    bool keepsPixels() const { return _keepPixels; }
    // The pixels of a texture of these (not of a modulated copy: the raster modulates as it draws) for
    // SoftwareRaster; nothing when they were not kept. Valid until the texture is freed (EndFrame,
    // Clear): draw with them at once.
    std::optional<SoftwareRaster::Image> Pixels(SDL_Texture* texture);

    // Turns the rasters the worker finished into textures (a window's renderer; nothing otherwise).
    void Collect();
    // Waits until every raster asked for so far is ready, at most `seconds`, and collects them. False when
    // time ran out first.
    bool WaitForRequests(double seconds);
    // Rasters asked of the worker and not collected yet.
    std::size_t pendingCount() const;
    bool loadsInBackground() const { return _background; }
    bool rasterOnly() const { return _rasterOnly; }

    // Counts the frame and frees rasters left unused too long.
    void EndFrame();
    // Frees every texture (the renderer lost them, or is going away).
    void Clear();

    // SVG rasterisations so far (each step of each file counts once while it is kept).
    std::size_t rasterisations() const { return _rasterisations; }
    std::size_t textureCount() const;
    std::size_t modulatedCount() const { return _modulated.size(); }

private:
    struct Info {
        bool opaque = false;
        SDL_Surface* pixels = nullptr;  // ARGB8888, kept for tinted copies (software renderer only)
        std::vector<std::uint32_t> premultiplied;  // the same, made on first use by Pixels
        // rasterOnly: the premultiplied pixels in the texture's own memory (kept locked), w x h packed.
        const std::uint32_t* locked = nullptr;
        int width = 0, height = 0;
        SoftwareRaster::Runs runs;                  // of those
    };
    struct Copy {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUse = 0;
    };
    // A texture made from the surface (which it takes), noted in _info; `opaque` when already known.
    SDL_Texture* Make(SDL_Surface* surface, const std::string& what, std::optional<bool> opaque = std::nullopt);
    // rasterOnly: a streaming texture holding the surface's pixels premultiplied, kept locked (the
    // surface is taken); null, with the surface left as it was, where that cannot be done.
    SDL_Texture* MakeLocked(SDL_Surface* argb, std::optional<bool> opaque);
    void Destroy(SDL_Texture* texture);

    struct Raster {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUse = 0;
    };
    struct Entry {
        bool failed = false;
        bool svg = false;
        // Background loading: the picture's levels (the build's, or the same set for one it did not
        // prepare), the loaded ones, and those asked for.
        std::vector<int> levelSet;
        std::map<int, Raster> levels;
        std::set<int> requested;
        std::set<int> failedLevels;
        std::string bytes;             // an SVG's text, kept to rasterise further sizes
        SDL_Texture* image = nullptr;  // a PNG's texture
        std::map<int, Raster> rasters; // an SVG's, by scale step
        std::map<std::pair<int, int>, Raster> exact;  // an SVG's, by exact size (software renderer)
    };

    bool Load(const std::string& path, Entry& entry);
    // The sprite's entry, loaded on first use; null when its file cannot be used.
    Entry* EntryFor(const Sprite& sprite);
    // At `width` x `height`; the picture's proportions kept unless `stretch` (then filling exactly
    // that, when its root element can be read).
    SDL_Texture* Rasterise(const std::string& path, Entry& entry, int width, int height, bool stretch = false);

    // Background loading.
    SDL_Texture* LevelFor(const Sprite& sprite, Entry& entry, float scale);
    void Request(const Sprite& sprite, Entry& entry, int level);
    class Loader;
    std::unique_ptr<Loader> _loader;

    SDL_Renderer* _renderer;
    bool _keepPixels = false;
    bool _background = false;
    bool _rasterOnly = false;
    std::unordered_map<std::string, Entry> _entries;
    std::unordered_map<SDL_Texture*, Info> _info;
    std::map<std::pair<SDL_Texture*, std::uint64_t>, Copy> _modulated;  // by (texture, flip << 32 | rgba)
    std::uint64_t _frame = 0;
    std::size_t _rasterisations = 0;
    int _maxSide = kMaxSvgSide;
    int _exactMade = 0;  // this frame
};

}  // namespace engine

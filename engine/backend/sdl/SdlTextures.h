#pragma once
// SdlTextures: the GPU (or software) textures of sprites' image files, for one SDL renderer.
//
// A PNG is loaded once. An SVG is rasterised at the size it is drawn: the scale (screen pixels per
// pixel of the image's declared size) is rounded up to a step of an eighth of an octave (2^(1/8),
// about 9%), and each step is rasterised once and kept while it is used, so a sprite that grows in a tween
// costs a few rasterisations, not one a frame, and never looks blurred by more than a step. Rasters
// not drawn for kEvictAfterFrames frames are freed. A file that fails to load is reported once and
// not tried again while this object lives.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Sprite;

class SdlTextures {
public:
    static constexpr int kStepsPerOctave = 8;
    static constexpr int kMaxSvgSide = 4096;
    static constexpr std::uint64_t kEvictAfterFrames = 600;

    explicit SdlTextures(SDL_Renderer* renderer);
    ~SdlTextures();
    SdlTextures(const SdlTextures&) = delete;
    SdlTextures& operator=(const SdlTextures&) = delete;

    // The texture holding the sprite's whole image file, rasterised for `scale` screen pixels per
    // image pixel when it is an SVG. Null when the file cannot be loaded.
    SDL_Texture* For(const Sprite& sprite, float scale);
    // The scale an SVG is rasterised at for a drawn scale: the next step up.
    static float StepScale(float scale);

    // Counts the frame and frees rasters left unused too long.
    void EndFrame();
    // Frees every texture (the renderer lost them, or is going away).
    void Clear();

    // SVG rasterisations so far (each step of each file counts once while it is kept).
    std::size_t rasterisations() const { return _rasterisations; }
    std::size_t textureCount() const;

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUse = 0;
    };
    struct Entry {
        bool failed = false;
        bool svg = false;
        std::string bytes;             // an SVG's text, kept to rasterise further sizes
        SDL_Texture* image = nullptr;  // a PNG's texture
        std::map<int, Raster> rasters; // an SVG's, by scale step
    };

    bool Load(const std::string& path, Entry& entry);
    SDL_Texture* Rasterise(const std::string& path, Entry& entry, const Sprite& sprite, int step);

    SDL_Renderer* _renderer;
    std::unordered_map<std::string, Entry> _entries;
    std::uint64_t _frame = 0;
    std::size_t _rasterisations = 0;
    int _maxSide = kMaxSvgSide;
};

}  // namespace engine

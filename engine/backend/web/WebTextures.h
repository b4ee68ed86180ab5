#pragma once
// WebTextures: the pictures of sprites' image files, ready for our SoftwareRaster, in the browser.
//
// The same rules as the desktop's: a PNG is decoded once; an SVG is rasterised (by nanosvg, SDL_image's
// rasteriser, so the art looks the same) at the size it is drawn, the scale rounded up to a step of an
// eighth of an octave and each step kept while it is used; an upright sprite may also be rasterised at
// exactly its drawn size (at most kExactPerFrame new sizes a frame), so it blits one to one. Pictures are
// kept premultiplied with their row runs. Pictures not drawn for a while are freed at EndFrame (never in
// the middle of a frame: a picture handed out stays valid until then). A file that fails is reported
// once and not tried again.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/raster/SoftwareRaster.h"

namespace engine {

class Sprite;

class WebTextures {
public:
    static constexpr int kStepsPerOctave = 8;
    static constexpr int kMaxSide = 4096;
    static constexpr int kExactPerFrame = 16;
    static constexpr std::uint64_t kEvictAfterFrames = 600;
    static constexpr std::uint64_t kEvictExactAfterFrames = 60;

    struct Picture {
        std::vector<std::uint32_t> pixels;  // premultiplied ARGB8888, width x height
        SoftwareRaster::Runs runs;
        int width = 0, height = 0;
        bool opaque = false;
        std::uint64_t lastUse = 0;
        SoftwareRaster::Image image() const { return {pixels.data(), width, height, opaque, &runs}; }
    };

    // The sprite's whole image, for `scale` output pixels per image pixel; null when it cannot be had.
    const Picture* For(const Sprite& sprite, float scale);
    // An SVG sprite's whole image at exactly `width` x `height`; null when it is no SVG, the size is out
    // of range or this frame's budget is spent.
    const Picture* Exact(const Sprite& sprite, int width, int height);
    bool IsSvg(const Sprite& sprite);
    static float StepScale(float scale);

    void EndFrame();
    void Clear() { _entries.clear(); }
    std::size_t rasterisations() const { return _rasterisations; }

    // Straight RGBA bytes (as decoders give them) to a premultiplied picture.
    static Picture FromRgba(const unsigned char* rgba, int width, int height);

private:
    struct Entry {
        bool failed = false;
        bool svg = false;
        std::string bytes;  // an SVG's text, kept to rasterise further sizes
        std::unique_ptr<Picture> image;  // a PNG's
        std::map<int, Picture> rasters;  // an SVG's, by scale step
        std::map<std::pair<int, int>, Picture> exact;
    };
    Entry* EntryFor(const Sprite& sprite);
    bool Rasterise(const std::string& path, Entry& entry, int width, int height, bool stretch, Picture& out);

    std::unordered_map<std::string, Entry> _entries;
    std::uint64_t _frame = 0;
    std::size_t _rasterisations = 0;
    int _exactMade = 0;
};

}  // namespace engine

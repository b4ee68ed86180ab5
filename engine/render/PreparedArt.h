#pragma once
// PreparedArt: the rasters the build makes of every SVG sprite, so that no frame waits for a
// rasteriser. The build writes each picture at a few sizes — levels, powers of two of the size its file
// declares (a quarter, a half, the size itself, and twice it for pictures no bigger than 1024 pixels) —
// as PNG files under Prepared/ beside the resources, with an index of what it made:
//
//   Prepared/index.txt            one line a picture: its path under Resources/, its declared width and
//                                 height, a hash of the SVG's bytes, then its levels
//                                 ("Sprites/UI/Button.svg 120 48 9ae16a3b2f90404f -2 -1 0 1")
//   Prepared/<path>@<level>.png   the picture at 2^level times its declared size ("Sprites/UI/Button@-1.png")
//
// A backend picks the level for the scale it draws at (Level) and loads that file, on a worker thread in
// a window. A picture the index does not list, or whose SVG no longer has the bytes it was made from (an
// edited file, another folder's picture of the same name in front of the build's), is rasterised from its
// SVG instead, at the same level sizes. The index and the level choice are
// the same for every backend, the desktop's and a browser's.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class PreparedArt {
public:
    static constexpr int kMinLevel = -2;
    static constexpr int kMaxLevel = 1;
    // Pictures larger than this (longest side, in declared pixels) get no level above 0.
    static constexpr int kMaxSideForDouble = 1024;
    // A level this much smaller than the scale asked for is still taken (slightly enlarged) rather than
    // the next one up, which would be drawn at well under half its size.
    static constexpr float kUpscaleTolerance = 1.15f;

    struct Picture {
        int width = 0, height = 0;  // declared
        std::uint64_t hash = 0;     // Hash of the SVG's bytes
        std::vector<int> levels;    // ascending
        friend bool operator==(const Picture&, const Picture&) = default;
    };

    // FNV-1a, 64 bits: what the index keeps of a picture's SVG to know it is still the same one.
    static std::uint64_t Hash(std::string_view bytes);

    // The levels the build makes of a picture of that declared size.
    static std::vector<int> LevelsFor(int width, int height);
    // The level to draw a picture at `scale` (screen pixels per declared pixel) from `levels`
    // (ascending, not empty): the smallest not more than kUpscaleTolerance too small, else the largest.
    static int Level(float scale, const std::vector<int>& levels);
    // The raster's size at a level: the declared size times 2^level, rounded, at least 1.
    static int SideAt(int declared, int level);
    // "Sprites/UI/Button.svg", 1 -> "Prepared/Sprites/UI/Button@1.png" (a path under the assets root).
    static std::string FileFor(std::string_view resourcePath, int level);

    // The index's text, and back; a bad line is an error naming it.
    static std::string Write(const std::map<std::string, Picture>& pictures);
    static Result<std::map<std::string, Picture>> Parse(std::string_view text);

    // The index of the first assets root that has one (Resources::roots()), read once; empty without.
    static const std::map<std::string, Picture>& Index();
    // Forgets the index read (tests, a change of roots).
    static void Reset();
    // The picture's path under Resources/ for a file inside one of the roots' Resources folders.
    static std::optional<std::string> ResourcePathOf(const std::filesystem::path& file);
};

}  // namespace engine

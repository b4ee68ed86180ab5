#pragma once
// SoftwareRaster: our own CPU drawing into an ARGB8888 surface, for the offscreen (headless) path and
// the browser's canvas. It knows no windowing library: its rectangles, colours and vertices are its own
// (the desktop backend converts SDL's, SdlRaster.h). It takes the same calls
// SdlRenderer would make of an SDL renderer — clear, clip, fill a rectangle, copy
// a picture (scaled, turned, mirrored, modulated), triangles with vertex colours — and draws them
// the way SDL's software renderer would, only much faster: pictures are premultiplied, one-to-one
// copies are straight row blends (opaque pixels stored, clear ones skipped), and stretched or turned
// ones are sampled by mapping each covered output pixel back into the picture.
//
// Covered pixels are those whose centre lies inside the shape (a shared triangle edge belongs to one
// side only, so meshes have neither gaps nor seams drawn twice). Turned and opaque stretched pictures
// are sampled nearest; an upright picture stretched with `smooth` is filtered bilinearly, as SDL's
// linear scale mode does.
//
// The surface is not owned and must outlive this object.

#include <cstdint>
#include <vector>

namespace engine {

namespace raster {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct FRect {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
};
struct Point {
    float x = 0.f, y = 0.f;
};
// A triangle's corner: output pixels (y down), colour, texture coordinates 0..1 across the picture.
struct Vertex {
    Point position;
    Colour color;
    Point tex_coord;
};
// Mirroring bits for Copy.
enum Flip : int { kFlipNone = 0, kFlipHorizontal = 1, kFlipVertical = 2 };
// ARGB8888 pixels drawn into (not owned): `pitch` bytes a row.
struct Surface {
    void* pixels = nullptr;
    int w = 0, h = 0;
    int pitch = 0;
};

}  // namespace raster

class SoftwareRaster {
public:
    // A stretch of a picture's row that is not clear: wholly opaque, or partly see-through.
    struct Run {
        int x0 = 0, x1 = 0;  // x0 <= x < x1
        bool opaque = false;
    };
    // A picture's runs: row y's are runs[rowStart[y]] up to runs[rowStart[y + 1]].
    struct Runs {
        std::vector<Run> runs;
        std::vector<int> rowStart;
    };
    // A picture to draw: premultiplied ARGB8888, `width` pixels a row, no padding. Not owned.
    struct Image {
        const std::uint32_t* pixels = nullptr;
        int width = 0, height = 0;
        bool opaque = false;          // every pixel's alpha is 255
        const Runs* runs = nullptr;   // optional: lets one-to-one copies skip clear parts, copy opaque ones
    };

    explicit SoftwareRaster(const raster::Surface& target);

    // The premultiplied pixels of straight ARGB8888 ones (`pitch` bytes a row), rows unpadded.
    static std::vector<std::uint32_t> Premultiply(const void* argb, int width, int height, int pitch);
    // The runs of premultiplied pixels, `width` x `height`.
    static Runs FindRuns(const std::uint32_t* pixels, int width, int height);

    // Fills the whole surface with `colour` as it is (not blended, not clipped).
    void Clear(const raster::Colour& colour);
    // Later drawing stays inside `clip` (output pixels); null is the whole surface.
    void SetClip(const raster::Rect* clip);
    // `colour` (straight alpha) blended over the rectangle.
    void FillRect(const raster::FRect& dst, const raster::Colour& colour);
    // The `src` part (texels) of `image` onto `dst`, turned `angle` degrees clockwise around the middle
    // of `dst` and mirrored by `flip` (raster::Flip bits) within it, as SDL_RenderCopyExF places
    // it. `modulate` multiplies the picture's colour and alpha. Unblended pictures replace what is
    // under them.
    void Copy(const Image& image, const raster::Rect& src, const raster::FRect& dst, double angle, int flip,
              const raster::Colour& modulate, bool blend, bool smooth);
    // Triangles, as SDL_RenderGeometry draws them: vertex colours interpolated and multiplied into the
    // picture (null: the colours alone), texture coordinates 0..1 across it, blended. A triangle with
    // an index outside the vertices is left out.
    void Geometry(const Image* image, const raster::Vertex* vertices, int count, const int* indices, int indexCount);

    int width() const { return _width; }
    int height() const { return _height; }

private:
    struct Corner;
    void Triangle(const Image* image, const Corner& a, const Corner& b, const Corner& c);

    // An upright stretched copy's columns: the texels each reads (and, filtered, the next texel and
    // its weight), reused from copy to copy.
    std::vector<int> _taps, _nextTaps;
    std::vector<std::uint32_t> _weights;

    std::uint32_t* _pixels;
    int _pitch;  // pixels a row
    int _width, _height;
    int _clipX0 = 0, _clipY0 = 0, _clipX1 = 0, _clipY1 = 0;  // the drawable pixels, x0 <= x < x1
};

}  // namespace engine

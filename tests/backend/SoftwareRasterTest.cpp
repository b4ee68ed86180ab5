// Our software raster against SDL's own software renderer: each case draws the same small scene with
// both, on the same backdrop, and compares every pixel; then a whole render list through the offscreen
// renderer against the same list drawn by SDL's renderer. Then what SDL's renderer does not show: the
// raster agreeing with itself, drawing off the surface, empty rectangles, bad triangles, and textures
// freed and made again between frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlFonts.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlTextures.h"
#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/backend/sdl/SdlRaster.h"
#include "tests/backend/BackendFixture.h"

using namespace engine;
using namespace finbite_test;

namespace {

constexpr int kW = 64, kH = 48;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Our raster driven with SDL's own rectangles, colours and vertices, as the SDL renderer drives it, so
// each case draws the same calls both ways.
class Raster {
public:
    explicit Raster(SDL_Surface* target) : _raster(sdlraster::Of(target)) {}
    void Clear(const SDL_Color& c) { _raster.Clear(sdlraster::Of(c)); }
    void SetClip(const SDL_Rect* clip) {
        const raster::Rect r = clip ? sdlraster::Of(*clip) : raster::Rect{};
        _raster.SetClip(clip ? &r : nullptr);
    }
    void FillRect(const SDL_FRect& dst, const SDL_Color& c) { _raster.FillRect(sdlraster::Of(dst), sdlraster::Of(c)); }
    void Copy(const SoftwareRaster::Image& image, const SDL_Rect& src, const SDL_FRect& dst, double angle, int flip,
              const SDL_Color& modulate, bool blend, bool smooth) {
        _raster.Copy(image, sdlraster::Of(src), sdlraster::Of(dst), angle, sdlraster::Of(static_cast<SDL_RendererFlip>(flip)),
                     sdlraster::Of(modulate), blend, smooth);
    }
    void Geometry(const SoftwareRaster::Image* image, const SDL_Vertex* vertices, int count, const int* indices, int indexCount) {
        std::vector<raster::Vertex> v;
        sdlraster::Of(vertices, count, v);
        _raster.Geometry(image, v.data(), count, indices, indexCount);
    }

private:
    SoftwareRaster _raster;
};

Surface MakeSurface(int w, int h) { return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)); }

std::uint32_t& At(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

std::uint32_t Argb(int r, int g, int b, int a) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// An opaque backdrop of 8 x 8 blocks in different colours, so that blending and a misplaced picture
// both show.
void PaintBackdrop(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const int bx = x / 8, by = y / 8;
            At(s, x, y) = Argb(40 + 50 * (bx % 4), 200 - 40 * (by % 5), (bx + by) % 2 ? 220 : 30, 255);
        }
}

// Test pictures, 16 x 12 straight ARGB: 4 x 4 blocks of distinct colours (so a texel or a turn off
// shows), with alpha as the kind says.
enum class Look {
    Opaque,  // every pixel opaque
    Sprite,  // a clear border, a see-through band across, the rest opaque
    Glass,   // every pixel equally see-through
};

Surface MakePicture(Look look) {
    Surface s = MakeSurface(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const int bx = x / 4, by = y / 4;
            int r = 255 - 60 * bx, g = 60 + 60 * by, b = (bx * 3 + by * 5) % 4 * 80, a = 255;
            if (look == Look::Glass) a = 160;
            if (look == Look::Sprite) {
                if (x == 0 || y == 0 || x == 15 || y == 11)
                    r = g = b = a = 0;
                else if (y >= 4 && y < 6)
                    a = 128;
            }
            At(s.get(), x, y) = Argb(r, g, b, a);
        }
    return s;
}

struct Picture {
    Surface straight;
    std::vector<std::uint32_t> premultiplied;
    SoftwareRaster::Runs runs;
    bool opaque = false;

    explicit Picture(Look look) : straight(MakePicture(look)), opaque(look == Look::Opaque) {
        premultiplied = sdlraster::Premultiply(straight.get());
        runs = SoftwareRaster::FindRuns(premultiplied.data(), straight->w, straight->h);
    }
    SoftwareRaster::Image image(bool withRuns = true) const {
        return {premultiplied.data(), straight->w, straight->h, opaque, withRuns ? &runs : nullptr};
    }
};

SDL_Vertex V(float x, float y, SDL_Color c, float u = 0.f, float v = 0.f) { return {{x, y}, c, {u, v}}; }

// One scene: a copy, a filled rectangle or triangles, optionally clipped.
struct Case {
    enum class Op { Copy, Fill, Geometry };
    std::string name;
    Op op = Op::Copy;
    std::optional<Look> look;  // the picture (none: plain triangles, fills)
    SDL_Rect src{0, 0, 16, 12};
    SDL_FRect dst{};
    double angle = 0.0;
    int flip = SDL_FLIP_NONE;
    SDL_Color colour{255, 255, 255, 255};  // the modulation, or the fill's colour
    bool blend = true, smooth = false;
    std::optional<SDL_Rect> clip;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // A pixel matches when one of the other picture's within `slack` pixels of it is within
    // `tolerance` in every channel, both ways round; `mismatches` may not.
    int tolerance = 3;
    int slack = 0;
    int mismatches = 0;
};

struct Comparison {
    int changed = 0;     // pixels the reference changed from the backdrop
    int mismatched = 0;  // pixels that match nothing near them in the other picture
    std::string firstOff;
};

bool Close(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Whether `s`'s pixel at (x, y) is close to one of `in`'s within `slack` pixels of it.
bool Found(SDL_Surface* s, SDL_Surface* in, int x, int y, int slack, int tolerance) {
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx) {
            const int ox = x + dx, oy = y + dy;
            if (ox >= 0 && oy >= 0 && ox < in->w && oy < in->h && Close(At(s, x, y), At(in, ox, oy), tolerance))
                return true;
        }
    return false;
}

Comparison Compare(SDL_Surface* reference, SDL_Surface* ours, SDL_Surface* backdrop, int tolerance, int slack) {
    Comparison out;
    std::ostringstream where;
    for (int y = 0; y < reference->h; ++y)
        for (int x = 0; x < reference->w; ++x) {
            if (backdrop && At(reference, x, y) != At(backdrop, x, y)) ++out.changed;
            if (Found(ours, reference, x, y, slack, tolerance) && Found(reference, ours, x, y, slack, tolerance)) continue;
            if (out.mismatched < 4)
                where << " (" << x << "," << y << ") theirs " << std::hex << At(reference, x, y) << " ours "
                      << At(ours, x, y) << std::dec;
            ++out.mismatched;
        }
    out.firstOff = where.str();
    return out;
}

bool Same(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (At(a, x, y) != At(b, x, y)) return false;
    return true;
}

void DrawWithSdl(const Case& c, SDL_Surface* target) {
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_Texture* t = nullptr;
    if (c.look) {
        const Surface pic = MakePicture(*c.look);
        t = SDL_CreateTextureFromSurface(r, pic.get());
        ASSERT_NE(t, nullptr) << SDL_GetError();
        SDL_SetTextureBlendMode(t, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(t, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    SDL_RenderSetClipRect(r, c.clip ? &*c.clip : nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    switch (c.op) {
        case Case::Op::Copy:
            SDL_SetTextureColorMod(t, c.colour.r, c.colour.g, c.colour.b);
            SDL_SetTextureAlphaMod(t, c.colour.a);
            SDL_RenderCopyExF(r, t, &c.src, &c.dst, c.angle, nullptr, static_cast<SDL_RendererFlip>(c.flip));
            break;
        case Case::Op::Fill:
            SDL_SetRenderDrawColor(r, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
            SDL_RenderFillRectF(r, &c.dst);
            break;
        case Case::Op::Geometry:
            SDL_RenderGeometry(r, t, c.vertices.data(), static_cast<int>(c.vertices.size()),
                               c.indices.empty() ? nullptr : c.indices.data(), static_cast<int>(c.indices.size()));
            break;
    }
    SDL_RenderFlush(r);
    if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
}

void DrawWithRaster(const Case& c, SDL_Surface* target) {
    Raster raster(target);
    raster.SetClip(c.clip ? &*c.clip : nullptr);
    std::optional<Picture> pic;
    if (c.look) pic.emplace(*c.look);
    switch (c.op) {
        case Case::Op::Copy: raster.Copy(pic->image(), c.src, c.dst, c.angle, c.flip, c.colour, c.blend, c.smooth); break;
        case Case::Op::Fill: raster.FillRect(c.dst, c.colour); break;
        case Case::Op::Geometry: {
            const SoftwareRaster::Image image = pic ? pic->image() : SoftwareRaster::Image{};
            raster.Geometry(pic ? &image : nullptr, c.vertices.data(), static_cast<int>(c.vertices.size()),
                            c.indices.empty() ? nullptr : c.indices.data(), static_cast<int>(c.indices.size()));
            break;
        }
    }
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto copy = [&](std::string name, Look look, SDL_FRect dst, SDL_Rect src = {0, 0, 16, 12}) -> Case& {
        Case c;
        c.name = std::move(name);
        c.look = look;
        c.dst = dst;
        c.src = src;
        cases.push_back(c);
        return cases.back();
    };
    copy("one to one, blended", Look::Sprite, {10, 7, 16, 12});
    copy("one to one, opaque", Look::Opaque, {30, 20, 16, 12}).blend = false;
    copy("one to one, part of the picture", Look::Sprite, {5, 5, 7, 6}, {3, 2, 7, 6});
    copy("one to one, over the top left corner", Look::Sprite, {-5, -4, 16, 12});
    copy("one to one, over the bottom right corner", Look::Opaque, {55, 40, 16, 12});
    copy("one to one, opaque, over the left edge", Look::Opaque, {-6, 20, 16, 12}).blend = false;
    copy("one to one, opaque, upside down over the top edge", Look::Opaque, {30, -5, 16, 12}).flip = SDL_FLIP_VERTICAL;
    copy("one to one, mirrored across", Look::Sprite, {10, 7, 16, 12}).flip = SDL_FLIP_HORIZONTAL;
    copy("one to one, mirrored, over the left edge", Look::Sprite, {-6, 7, 16, 12}).flip = SDL_FLIP_HORIZONTAL;
    copy("one to one, upside down", Look::Opaque, {10, 7, 16, 12}).flip = SDL_FLIP_VERTICAL;
    copy("one to one, both flips", Look::Sprite, {10, 7, 16, 12}).flip = SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    copy("one to one, tinted", Look::Sprite, {10, 7, 16, 12}).colour = {255, 160, 90, 255};
    copy("one to one, faded", Look::Opaque, {10, 7, 16, 12}).colour = {255, 255, 255, 120};
    copy("one to one, tinted and faded", Look::Sprite, {10, 7, 16, 12}).colour = {90, 200, 255, 170};
    {
        Case& c = copy("one to one, mirrored, tinted and faded", Look::Sprite, {33, 21, 16, 12});
        c.flip = SDL_FLIP_HORIZONTAL;
        c.colour = {250, 90, 200, 190};
    }
    // An odd source width and height: no output pixel's centre falls exactly on a texel's edge, where
    // SDL's fixed-point steps and our exact ones may round either way.
    const SDL_Rect odd{1, 1, 13, 11};
    copy("stretched nearest", Look::Sprite, {4, 3, 37, 29}, odd);
    copy("stretched nearest, opaque", Look::Opaque, {4, 3, 37, 29}, odd).blend = false;
    copy("shrunk nearest", Look::Opaque, {20, 9, 9, 7}, odd);
    copy("stretched nearest, mirrored", Look::Sprite, {4, 3, 37, 29}, odd).flip = SDL_FLIP_HORIZONTAL;
    copy("stretched nearest, tinted", Look::Sprite, {4, 3, 37, 29}, odd).colour = {200, 255, 120, 200};
    // Filtered, on pictures of one alpha: SDL filters straight colour, we filter premultiplied, which
    // agree there (and differ, ours the right one, where a clear texel borders an opaque one).
    copy("stretched smooth", Look::Glass, {4, 3, 37, 29}).smooth = true;
    {
        Case& c = copy("stretched smooth, opaque", Look::Opaque, {4, 3, 45, 31});
        c.smooth = true;
        c.blend = false;
    }
    {
        Case& c = copy("stretched smooth, upside down", Look::Glass, {4, 3, 37, 29});
        c.smooth = true;
        c.flip = SDL_FLIP_VERTICAL;
    }
    copy("turned 90", Look::Sprite, {20, 10, 16, 12}).angle = 90.0;
    copy("turned -90, stretched", Look::Opaque, {20, 10, 32, 24}).angle = -90.0;
    // SDL's turned copies land up to a pixel off ours (it turns the picture, then puts the turned
    // picture down on whole pixels), so a turn of 30 degrees matches within a pixel, all but a few of
    // its edge pixels. A turn the wrong way, about the wrong point or mirrored wrong misses hundreds.
    const auto turned = [&](std::string name, Look look, double angle) -> Case& {
        Case& c = copy(std::move(name), look, {20, 10, 32, 24});
        c.angle = angle;
        c.slack = 1;
        c.mismatches = 24;
        return c;
    };
    turned("turned 30", Look::Sprite, 30.0);
    turned("turned 30, opaque", Look::Opaque, 30.0);
    turned("turned 30, mirrored", Look::Sprite, 30.0).flip = SDL_FLIP_HORIZONTAL;
    {
        Case& c = turned("turned 200, upside down, tinted", Look::Sprite, 200.0);
        c.flip = SDL_FLIP_VERTICAL;
        c.colour = {255, 120, 200, 200};
    }
    turned("turned 30, clipped", Look::Sprite, 30.0).clip = SDL_Rect{24, 14, 18, 20};
    copy("one to one, clipped", Look::Sprite, {10, 7, 16, 12}).clip = SDL_Rect{14, 9, 8, 5};
    {
        // SDL moves a stretched picture by a pixel where the clip cuts it; ours stays put.
        Case& c = copy("stretched, clipped", Look::Opaque, {4, 3, 37, 29}, odd);
        c.clip = SDL_Rect{10, 12, 20, 9};
        c.slack = 1;
    }

    const auto fill = [&](std::string name, SDL_FRect dst, SDL_Color colour) -> Case& {
        Case c;
        c.name = std::move(name);
        c.op = Case::Op::Fill;
        c.dst = dst;
        c.colour = colour;
        cases.push_back(c);
        return cases.back();
    };
    fill("fill opaque", {6, 5, 20, 13}, {250, 20, 120, 255});
    fill("fill with alpha", {6, 5, 50, 33}, {20, 240, 250, 100});
    fill("fill over the edges", {-10, -10, 100, 20}, {255, 255, 255, 60});
    fill("fill, clipped", {6, 5, 50, 33}, {0, 0, 0, 180}).clip = SDL_Rect{30, 0, 100, 20};

    // SDL's triangles take pixels on their edges by a rule of their own, a pixel either way of ours.
    const auto geometry = [&](std::string name, std::optional<Look> look, std::vector<SDL_Vertex> v,
                              std::vector<int> i) -> Case& {
        Case c;
        c.name = std::move(name);
        c.op = Case::Op::Geometry;
        c.look = look;
        c.vertices = std::move(v);
        c.indices = std::move(i);
        c.slack = 1;
        cases.push_back(c);
        return cases.back();
    };
    const SDL_Color white{255, 255, 255, 255}, half{255, 255, 255, 128};
    geometry("triangles, one colour", std::nullopt,
             {V(5, 5, {200, 40, 40, 255}), V(50, 9, {200, 40, 40, 255}), V(20, 40, {200, 40, 40, 255})}, {});
    // SDL's blend of interpolated colours rounds a few steps from ours.
    geometry("triangles, colours blended across", std::nullopt,
             {V(4, 4, {255, 0, 0, 255}), V(60, 6, {0, 255, 0, 128}), V(30, 44, {0, 0, 255, 40})}, {})
        .tolerance = 6;
    geometry("a quad of two triangles, half see-through (its diagonal blended once)", std::nullopt,
             {V(8, 6, half), V(56, 6, half), V(56, 40, half), V(8, 40, half)}, {0, 1, 2, 0, 2, 3});
    geometry("a textured quad", Look::Sprite,
             {V(8, 6, white, 0, 0), V(40, 6, white, 1, 0), V(40, 30, white, 1, 1), V(8, 30, white, 0, 1)},
             {0, 1, 2, 0, 2, 3});
    {
        // SDL samples a triangle's texture at pixels' corners, not their centres as its copies (and
        // ours, everywhere) do: stretched unevenly, the fan's texel edges fall up to a pixel or two
        // apart. A wrong texture mapping or tint, or a missing triangle, misses far more.
        const SDL_Color tint{255, 200, 100, 255};
        Case& c = geometry("a textured, tinted fan", Look::Opaque,
                           {V(30, 24, tint, 0.5f, 0.5f), V(5, 3, tint, 0, 0), V(58, 8, tint, 1, 0), V(50, 45, tint, 1, 1),
                            V(3, 40, tint, 0, 1)},
                           {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1});
        c.mismatches = 220;
    }
    geometry("triangles, clipped", std::nullopt,
             {V(4, 4, {255, 0, 0, 255}), V(60, 6, {0, 255, 0, 200}), V(30, 44, {0, 0, 255, 90})}, {})
        .clip = SDL_Rect{20, 10, 20, 30};
    return cases;
}

class SoftwareRasterTest : public SdlFixture {};

TEST_F(SoftwareRasterTest, DrawsLikeSdlsSoftwareRenderer) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Surface backdrop = MakeSurface(kW, kH), sdl = MakeSurface(kW, kH), ours = MakeSurface(kW, kH);
        PaintBackdrop(backdrop.get());
        PaintBackdrop(sdl.get());
        PaintBackdrop(ours.get());
        DrawWithSdl(c, sdl.get());
        DrawWithRaster(c, ours.get());
        const Comparison got = Compare(sdl.get(), ours.get(), backdrop.get(), c.tolerance, c.slack);
        EXPECT_GT(got.changed, 0) << "the scene draws something";
        EXPECT_LE(got.mismatched, c.mismatches) << got.firstOff;
    }
}

// Fills and triangles cover pixels by their centres, so a shape from a to b covers the pixels whose
// centres are in [a, b): SDL's renderer cuts fractions off instead, which the cases above avoid.
TEST_F(SoftwareRasterTest, FractionalRectanglesCoverThePixelsWhoseCentresTheyCover) {
    Surface s = MakeSurface(8, 4);
    Raster raster(s.get());
    raster.Clear({0, 0, 0, 255});
    raster.FillRect({1.4f, 0.f, 2.2f, 4.f}, {255, 255, 255, 255});  // centres 1.5, 2.5, 3.5 are inside
    raster.FillRect({5.6f, 0.f, 0.8f, 4.f}, {255, 255, 255, 255});  // no centre inside
    const std::uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
    const std::uint32_t want[8] = {black, white, white, white, black, black, black, black};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(s.get(), x, 2), want[x]) << x;
}

// Triangles and copies are separate code, the same mapping: a textured rectangle of two triangles is
// the copy of its picture to that rectangle, stretched or turned.
TEST_F(SoftwareRasterTest, TexturedTrianglesDrawWhatTheCopyDraws) {
    struct Turn {
        double degrees;
        SDL_FRect dst;
        int mismatches;  // turned, a few pixel centres lie on the seam of the rectangle's edges
    };
    const Turn turns[] = {{0.0, {5, 4, 41, 30}, 0}, {30.0, {10, 8, 40, 28}, 6}, {-115.0, {12, 6, 36, 26}, 6}};
    const Picture pic(Look::Sprite);
    const SDL_Color tint{200, 255, 150, 220};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.degrees);
        Surface copied = MakeSurface(kW, kH), meshed = MakeSurface(kW, kH);
        PaintBackdrop(copied.get());
        PaintBackdrop(meshed.get());
        Raster(copied.get()).Copy(pic.image(), {0, 0, 16, 12}, t.dst, t.degrees, SDL_FLIP_NONE, tint, true, false);
        // The rectangle's corners, turned clockwise about its middle.
        const double rad = t.degrees * 3.14159265358979323846 / 180.0;
        const float cx = t.dst.x + t.dst.w / 2, cy = t.dst.y + t.dst.h / 2;
        const auto corner = [&](float dx, float dy, float u, float v) {
            const auto x = static_cast<float>(cx + dx * std::cos(rad) - dy * std::sin(rad));
            const auto y = static_cast<float>(cy + dx * std::sin(rad) + dy * std::cos(rad));
            return V(x, y, tint, u, v);
        };
        const float hw = t.dst.w / 2, hh = t.dst.h / 2;
        const SDL_Vertex quad[4] = {corner(-hw, -hh, 0, 0), corner(hw, -hh, 1, 0), corner(hw, hh, 1, 1), corner(-hw, hh, 0, 1)};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        const SoftwareRaster::Image image = pic.image();
        Raster(meshed.get()).Geometry(&image, quad, 4, indices, 6);
        const Comparison got = Compare(copied.get(), meshed.get(), nullptr, 2, 0);
        EXPECT_LE(got.mismatched, t.mismatches) << got.firstOff;
    }
}

// Pictures with runs and without, and whatever the copy's path, give the same pixels.
TEST_F(SoftwareRasterTest, RunsOnlySpeedCopiesUp) {
    const Picture pic(Look::Sprite);
    struct Way {
        int flip;
        SDL_Color colour;
        SDL_FRect dst;
    };
    const Way ways[] = {{SDL_FLIP_NONE, {255, 255, 255, 255}, {3, 5, 16, 12}},
                        {SDL_FLIP_HORIZONTAL, {255, 255, 255, 255}, {-7, 5, 16, 12}},
                        {SDL_FLIP_VERTICAL, {120, 255, 60, 255}, {50, 40, 16, 12}},
                        {SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL, {255, 200, 255, 99}, {20, 20, 16, 12}}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.flip);
        Surface with = MakeSurface(kW, kH), without = MakeSurface(kW, kH);
        PaintBackdrop(with.get());
        PaintBackdrop(without.get());
        Raster(with.get()).Copy(pic.image(true), {0, 0, 16, 12}, w.dst, 0.0, w.flip, w.colour, true, false);
        Raster(without.get()).Copy(pic.image(false), {0, 0, 16, 12}, w.dst, 0.0, w.flip, w.colour, true, false);
        EXPECT_TRUE(Same(with.get(), without.get()));
    }
}

// Nothing drawn, nothing read out of bounds (the sanitizer build watches), nothing undefined.
TEST_F(SoftwareRasterTest, DrawingOffTheSurfaceOrOfNothingLeavesItAlone) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    const Picture pic(Look::Sprite);
    const SoftwareRaster::Image image = pic.image();
    const SDL_Color white{255, 255, 255, 255};
    struct Copy {
        const char* what;
        SDL_Rect src;
        SDL_FRect dst;
        double angle;
        bool smooth;
    };
    const Copy copies[] = {
        {"far left", {0, 0, 16, 12}, {-500, 10, 16, 12}, 0.0, false},
        {"far right, stretched", {0, 0, 16, 12}, {kW + 3.f, 10, 40, 30}, 0.0, true},
        {"far below, turned", {0, 0, 16, 12}, {10, 1e9f, 40, 30}, 30.0, false},
        {"over the corner, turned, but off it", {0, 0, 16, 12}, {-60, -60, 40, 30}, 45.0, false},
        {"zero wide", {0, 0, 16, 12}, {10, 10, 0, 12}, 0.0, false},
        {"zero high, turned", {0, 0, 16, 12}, {10, 10, 16, 0}, 30.0, false},
        {"negative size", {0, 0, 16, 12}, {30, 30, -16, -12}, 0.0, false},
        {"a sliver, turned", {0, 0, 16, 12}, {30.2f, 20.2f, 1e-7f, 1e-7f}, 17.0, false},
        {"an empty source", {4, 4, 0, 5}, {10, 10, 16, 12}, 0.0, false},
        {"a source beside the picture", {16, 0, 8, 8}, {10, 10, 8, 8}, 0.0, false},
        {"a source above the picture", {0, -20, 16, 12}, {10, 10, 16, 12}, 30.0, false},
        {"a source of the clear border only", {0, 0, 16, 1}, {10, 10, 16, 1}, 0.0, false},
        {"undefined place", {0, 0, 16, 12}, {kNaN, 10, 16, 12}, 0.0, false},
        {"undefined size, stretched", {0, 0, 16, 12}, {10, 10, kNaN, 30}, 0.0, true},
        {"undefined place, turned", {0, 0, 16, 12}, {kNaN, kNaN, 16, 12}, 30.0, false},
        {"endless size, turned", {0, 0, 16, 12}, {10, 10, kInf, 12}, 30.0, false},
        {"undefined angle", {0, 0, 16, 12}, {10, 10, 16, 12}, std::nan(""), false},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.what);
        Surface s = MakeSurface(kW, kH), before = MakeSurface(kW, kH);
        PaintBackdrop(s.get());
        PaintBackdrop(before.get());
        Raster raster(s.get());
        raster.Copy(image, c.src, c.dst, c.angle, SDL_FLIP_NONE, white, true, c.smooth);
        raster.Copy(image, c.src, c.dst, c.angle, SDL_FLIP_HORIZONTAL, {255, 0, 0, 200}, true, c.smooth);
        EXPECT_TRUE(Same(s.get(), before.get()));
    }

    struct Fill {
        const char* what;
        SDL_FRect dst;
        SDL_Color colour;
        std::optional<SDL_Rect> clip;
    };
    const Fill fills[] = {
        {"zero wide", {10, 10, 0, 10}, white, std::nullopt},
        {"negative", {20, 20, -10, -10}, white, std::nullopt},
        {"off the surface", {kW + 1.f, 0, 50, 50}, white, std::nullopt},
        {"clear", {0, 0, kW, kH}, {255, 255, 255, 0}, std::nullopt},
        {"outside the clip", {0, 0, 20, 20}, white, SDL_Rect{30, 30, 10, 10}},
        {"an empty clip", {0, 0, kW, kH}, white, SDL_Rect{10, 10, 0, 20}},
        {"a clip off the surface", {0, 0, kW, kH}, white, SDL_Rect{-50, -50, 40, 40}},
        {"undefined", {kNaN, kNaN, kNaN, kNaN}, white, std::nullopt},
        {"endless", {-kInf, 0, kInf, 10}, white, std::nullopt},
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.what);
        Surface s = MakeSurface(kW, kH), before = MakeSurface(kW, kH);
        PaintBackdrop(s.get());
        PaintBackdrop(before.get());
        Raster raster(s.get());
        raster.SetClip(f.clip ? &*f.clip : nullptr);
        raster.FillRect(f.dst, f.colour);
        // Every clip here leaves out the picture's place at the corner as well.
        if (f.clip) raster.Copy(image, {0, 0, 16, 12}, {0, 0, 16, 12}, 0.0, SDL_FLIP_NONE, white, true, false);
        EXPECT_TRUE(Same(s.get(), before.get()));
    }
}

// Triangles with an index outside the vertices are left out, the rest drawn; leftover indices and
// shapes without area draw nothing.
TEST_F(SoftwareRasterTest, BadTrianglesAreLeftOutAndTheRestDrawn) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const SDL_Color red{255, 0, 0, 255}, blue{0, 0, 255, 160};
    const std::vector<SDL_Vertex> vertices = {V(4, 4, red), V(40, 4, red), V(4, 40, red), V(60, 44, blue), V(30, 30, blue)};
    const std::vector<int> good = {0, 1, 2, 1, 3, 4};
    const std::vector<int> bad = {0, 1, 2, 0, 1, 5, -1, 2, 3, 1, 3, 4, 2, 99, 0, 1, 2};  // 2 good, 3 bad, 2 left over
    const Picture pic(Look::Opaque);
    const SoftwareRaster::Image image = pic.image();
    for (const bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "textured" : "plain");
        Surface want = MakeSurface(kW, kH), got = MakeSurface(kW, kH);
        PaintBackdrop(want.get());
        PaintBackdrop(got.get());
        Raster(want.get()).Geometry(textured ? &image : nullptr, vertices.data(), 5, good.data(), 6);
        Raster(got.get()).Geometry(textured ? &image : nullptr, vertices.data(), 5, bad.data(),
                                           static_cast<int>(bad.size()));
        EXPECT_TRUE(Same(want.get(), got.get()));
    }

    Surface s = MakeSurface(kW, kH), before = MakeSurface(kW, kH);
    PaintBackdrop(s.get());
    PaintBackdrop(before.get());
    Raster raster(s.get());
    const SDL_Vertex flat[3] = {V(5, 5, red), V(20, 20, red), V(35, 35, red)};  // on one line
    raster.Geometry(nullptr, flat, 3, nullptr, 0);
    const SDL_Vertex point[3] = {V(9, 9, red), V(9, 9, red), V(9, 9, red)};
    raster.Geometry(&image, point, 3, nullptr, 0);
    const SDL_Vertex undefined[3] = {V(kNaN, 5, red), V(40, 5, red), V(5, 40, red)};
    raster.Geometry(nullptr, undefined, 3, nullptr, 0);
    const SDL_Vertex offSurface[3] = {V(-50, -50, red), V(-10, -50, red), V(-50, -5, red)};
    raster.Geometry(&image, offSurface, 3, nullptr, 0);
    raster.Geometry(nullptr, vertices.data(), 2, nullptr, 0);  // two vertices: no triangle
    EXPECT_TRUE(Same(s.get(), before.get()));

    // Undefined or far-off texture coordinates are held to the picture's edge, not read from past it.
    const SDL_Vertex wild[3] = {V(5, 5, red, kNaN, 0), V(40, 5, red, 1e30f, -1e30f), V(5, 40, red, -7, kNaN)};
    raster.Geometry(&image, wild, 3, nullptr, 0);
    EXPECT_NE(At(s.get(), 10, 10), At(before.get(), 10, 10));
}

// Half see-through triangles sharing edges: every pixel blended exactly once, so no seam shows twice
// as dark and none is missing. A fan of thin ones round a point, and a grid of squares cut in two
// whose edges all run through pixels' centres, where the tie decides.
TEST_F(SoftwareRasterTest, TrianglesSharingEdgesCoverEachPixelOnce) {
    const SDL_Color half{255, 255, 255, 128};
    std::vector<SDL_Vertex> fan = {V(31.3f, 23.7f, half)};
    std::vector<int> fanIndices;
    constexpr int kSpokes = 37;
    for (int i = 0; i < kSpokes; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / kSpokes;
        fan.push_back(V(static_cast<float>(31.3 + 60 * std::cos(a)), static_cast<float>(23.7 + 60 * std::sin(a)), half));
        fanIndices.insert(fanIndices.end(), {0, 1 + i, 1 + (i + 1) % kSpokes});
    }
    std::vector<SDL_Vertex> grid;
    std::vector<int> gridIndices;
    constexpr int kCells = 8, kStep = 8;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) grid.push_back(V(i * kStep - 0.5f, j * kStep - 0.5f, half));
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const int a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 2, d = a + kCells + 1;
            // Cut one way or the other, so diagonals meet both ways round.
            if ((i + j) % 2) gridIndices.insert(gridIndices.end(), {a, b, c, a, c, d});
            else gridIndices.insert(gridIndices.end(), {a, b, d, b, c, d});
        }
    struct Shape {
        const char* what;
        const std::vector<SDL_Vertex>& vertices;
        const std::vector<int>& indices;
    };
    for (const Shape& shape : {Shape{"fan", fan, fanIndices}, Shape{"grid", grid, gridIndices}}) {
        SCOPED_TRACE(shape.what);
        Surface s = MakeSurface(kW, kH);
        Raster raster(s.get());
        raster.Clear({0, 0, 0, 255});
        raster.Geometry(nullptr, shape.vertices.data(), static_cast<int>(shape.vertices.size()), shape.indices.data(),
                        static_cast<int>(shape.indices.size()));
        int off = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) off += At(s.get(), x, y) != Argb(128, 128, 128, 255);
        EXPECT_EQ(off, 0) << "every pixel once: the shapes cover the whole surface";
    }
}

// A whole render list through the offscreen renderer (our raster) and through SdlRenderer on SDL's own
// software renderer: tints, flips, turns, fades, plain meshes, clips and text agree.
class OffscreenAgainstSdlTest : public SdlFixture {
protected:
    // The list drawn by SdlRenderer on SDL's software renderer.
    Surface DrawnBySdl(const RenderList& list) {
        Surface s = MakeSurface(Screen::width(), Screen::height());
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(s.get());
        EXPECT_NE(sdl, nullptr) << SDL_GetError();
        if (!sdl) return s;
        {
            SdlRenderer::Options options;
            options.installTextMeasure = false;
            SdlRenderer renderer(sdl, options);
            for (int frame = 0; frame < 3; ++frame) renderer.Draw(list);  // exact SVG rasters made by then
            SDL_RenderFlush(sdl);
        }
        SDL_DestroyRenderer(sdl);
        return s;
    }
};

TEST_F(OffscreenAgainstSdlTest, TheSameListDrawsTheSamePicture) {
    Screen::SetResolution(160, 100);
    RenderList list;
    list.clearColor = {0.1f, 0.2f, 0.5f, 1.f};
    const auto stripes = Sprite::Load(Png("stripes", 20, 10, {255, 255, 255, 255}, {10, 0, 10, 10}, {250, 60, 0, 255}).string());
    const auto glass = Sprite::Load(Png("glass", 16, 16, {40, 250, 120, 128}, {0, 0, 8, 8}, {255, 255, 255, 255}).string());
    const auto pill = Sprite::Load(Svg("pill", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
        <rect x="1" y="1" width="38" height="18" rx="6" fill="#FFC040" stroke="#803000" stroke-width="2"/></svg>)")
                                       .string());
    ASSERT_TRUE(stripes && glass && pill);
    const auto quad = [](float x, float y, float w, float h) {
        return std::vector<glm::vec2>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    };
    const auto put = [&](std::shared_ptr<const Sprite> s, std::vector<glm::vec2> q, Color tint, glm::vec2 uv0 = {0, 0},
                         glm::vec2 uv1 = {1, 1}, std::optional<ClipRect> clip = {}) {
        const glm::vec2 corners[4] = {q[0], q[1], q[2], q[3]};
        list.Quad(std::move(s), corners, tint, uv0, uv1, clip);
    };
    put(stripes, quad(5, 5, 20, 10), Color::White());                             // one to one
    put(stripes, quad(30, 5, 20, 10), {1.f, 0.5f, 0.8f, 1.f}, {1, 0}, {0, 1});  // tinted, mirrored
    put(stripes, quad(55, 5, 40, 20), {1.f, 1.f, 1.f, 0.6f}, {0, 1}, {1, 0});   // faded, upside down, stretched
    put(glass, quad(10, 30, 16, 16), Color::White());
    put(glass, quad(20, 36, 33, 27), {0.7f, 0.7f, 1.f, 1.f});  // see-through, stretched smooth
    put(pill, quad(100, 10, 50, 20), Color::White());            // an SVG drawn wider than its file
    put(stripes, quad(70, 40, 30, 30), Color::White(), {0, 0}, {1, 1}, ClipRect{80.f, 45.f, 15.f, 30.f});
    {
        // Turned 30 degrees about (120, 65), tinted.
        std::vector<glm::vec2> q;
        const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
        for (const glm::vec2 d : {glm::vec2{-16, -8}, glm::vec2{16, -8}, glm::vec2{16, 8}, glm::vec2{-16, 8}})
            q.push_back(glm::vec2{120, 65} + glm::vec2{d.x * c - d.y * s, d.x * s + d.y * c});
        put(stripes, q, {0.6f, 1.f, 0.6f, 1.f});
    }
    put(nullptr, quad(0, 80, 160, 12), {1.f, 1.f, 0.f, 0.4f});  // a plain rectangle, half see-through
    DrawMesh mesh;                                                // plain triangles, colours across
    mesh.vertices = {{{60, 75}, {0, 0}, {1.f, 0.f, 0.f, 1.f}}, {{95, 95}, {0, 0}, {0.f, 1.f, 0.f, 0.5f}},
                     {{60, 95}, {0, 0}, {0.f, 0.f, 1.f, 0.8f}}};
    mesh.indices = {0, 1, 2};
    list.Mesh(mesh);
    const bool fonts = SdlFonts().available();
    if (fonts) {
        DrawText text;
        text.text = "Fin";
        text.size = 18.f;
        text.position = {30.f, 88.f};
        text.color = {1.f, 1.f, 1.f, 0.5f};  // faded: the draw applies the alpha
        list.Text(text);
    }

    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok()) << offscreen.message();
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_EQ((*offscreen)->renderer().stats().skipped, 0u);
    const Surface sdl = DrawnBySdl(list);
    // Within a pixel: SDL cuts fractional places and sizes off where we take pixels by their centres,
    // and puts turned pictures down on whole pixels. Apart from that only where the see-through glass
    // meets its opaque corner, stretched smooth (SDL filters straight colour, we premultiplied), and
    // along the edges of the coloured triangle.
    const Comparison got = Compare(sdl.get(), (*offscreen)->surface(), nullptr, 6, 1);
    EXPECT_LE(got.mismatched, 40) << got.firstOff;
}

// The raster draws from textures' own pixels: a texture freed (an exact SVG raster unused for a
// while) and made again draws its new pixels, and frames go on drawing the textures that remain.
TEST_F(OffscreenAgainstSdlTest, TexturesFreedBetweenFramesAreNotDrawnFrom) {
    Screen::SetResolution(100, 50);
    const auto box = Sprite::Load(Svg("box", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
        <rect width="20" height="10" fill="#20C040"/></svg>)").string());
    ASSERT_NE(box, nullptr);
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    SdlTextures& textures = (*offscreen)->renderer().textures();
    const auto draw = [&](float w, float h, Color tint) {
        RenderList list;
        const glm::vec2 q[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        list.Quad(box, q, tint);
        ASSERT_TRUE((*offscreen)->Draw(list).ok());
    };
    draw(60.f, 20.f, {1.f, 0.f, 1.f, 1.f});  // 60 x 20, drawn 3:1 though the file is 2:1
    ASSERT_NE(textures.Exact(*box, 60, 20), nullptr);
    const std::size_t made = textures.rasterisations();
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 59, 19), {32, 0, 64, 255}, 3)) << "its far corner, tinted";
    for (std::uint64_t i = 0; i <= SdlTextures::kEvictExactAfterFrames + 10; ++i) draw(30.f, 30.f, Color::White());
    draw(60.f, 20.f, {0.f, 1.f, 1.f, 0.5f});
    EXPECT_GT(textures.rasterisations(), made) << "the 60 x 20 raster was freed and made again";
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 30, 10), {0, 96, 32, 255}, 3)) << "half of the new tint over black";
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 61, 10), {0, 0, 0, 255}, 3)) << "and no further";
}

}  // namespace

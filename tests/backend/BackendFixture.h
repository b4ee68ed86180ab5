#pragma once
// Shared set-up for the SDL backend tests: SDL started on its dummy video driver, a small screen, image
// files written on the fly (PNGs through SDL_image, SVGs as text) and pixel reads in screen
// coordinates (y up), so expectations read like the render list's.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/backend/sdl/SdlSystem.h"
#include "engine/core/Color.h"
#include "engine/core/Debug.h"
#include "engine/render/RenderList.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "tests/engine/store/TempFolder.h"

namespace finbite_test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline ::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 8) {
    const auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                             << "), want (" << want.r << ", " << want.g << ", " << want.b << ", "
                                             << want.a << ")";
    return ::testing::AssertionSuccess();
}

// The pixel at screen (x, y), y counted up from the bottom row.
inline Rgba PixelAt(SDL_Surface* s, int x, int y) {
    const int row = s->h - 1 - y;
    const auto* p = static_cast<const Uint8*>(s->pixels) + row * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel > 4 ? 4 : s->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

class SdlFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = engine::SdlSystem::Start(engine::SdlSystem::Display::Dummy);
        ASSERT_TRUE(started.ok()) << started.message();
        s_sdl = std::move(*started).release();
    }
    static void TearDownTestSuite() {
        delete s_sdl;
        s_sdl = nullptr;
    }
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::Debug::TakeLines();
        engine::Time::Reset();
        engine::Screen::SetResolution(200, 100);
        engine::Sprite::ClearCache();
    }
    void TearDown() override {
        engine::Sprite::ClearCache();
        engine::Screen::Reset();
        engine::Time::Reset();
        engine::Debug::SetEcho(true);
    }

    // A PNG of `w` x `h` filled with `fill`, with an optional rectangle (x, y from the top-left) of
    // another colour.
    std::filesystem::path Png(const std::string& name, int w, int h, Rgba fill, SDL_Rect patch = {0, 0, 0, 0},
                              Rgba patchColour = {}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, fill.r, fill.g, fill.b, fill.a));
        if (patch.w > 0)
            SDL_FillRect(s, &patch, SDL_MapRGBA(s->format, patchColour.r, patchColour.g, patchColour.b, patchColour.a));
        const auto path = folder / (name + ".png");
        EXPECT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return path;
    }
    std::filesystem::path Svg(const std::string& name, const std::string& text) {
        const auto path = folder / (name + ".svg");
        WriteFile(path, text);
        return path;
    }

    TempFolder folder;

private:
    static inline engine::SdlSystem* s_sdl = nullptr;
};

}  // namespace finbite_test

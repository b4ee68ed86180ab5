// Sprite textures: an SVG is rasterised near the size it is drawn, once per size step; PNGs once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlTextures.h"
#include "tests/backend/BackendFixture.h"

using namespace engine;
using namespace finbite_test;

namespace {

class TexturesTest : public SdlFixture {
protected:
    static void DrawAt(SdlOffscreen& o, const std::shared_ptr<const Sprite>& s, float width, float height) {
        RenderList list;
        const glm::vec2 q[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
        list.Quad(s, q, Color::White());
        ASSERT_TRUE(o.Draw(list).ok());
    }
    static glm::ivec2 SizeOf(SDL_Texture* t) {
        glm::ivec2 s{0};
        SDL_QueryTexture(t, nullptr, nullptr, &s.x, &s.y);
        return s;
    }
};

TEST_F(TexturesTest, StepsAreAnEighthOfAnOctaveRoundedUp) {
    struct Case {
        float scale, want;
    };
    const Case cases[] = {{1.f, 1.f}, {2.f, 2.f}, {0.5f, 0.5f}, {1.01f, std::exp2(1.f / 8)},
                          {3.f, std::exp2(13.f / 8)}, {0.f, 1.f}, {-2.f, 1.f}, {NAN, 1.f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SdlTextures::StepScale(c.scale), c.want, 1e-4f) << c.scale;
        if (c.scale > 0.f) {
            EXPECT_GE(SdlTextures::StepScale(c.scale), c.scale - 1e-5f) << "never blurred by enlarging";
        }
    }
}

TEST_F(TexturesTest, AnSvgIsRasterisedNearItsDrawnSizeOncePerStep) {
    auto sprite = Sprite::Load(Svg("pill", R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="25" viewBox="0 0 50 25">
        <rect width="50" height="25" rx="12" fill="#FF8000"/></svg>)").string());
    ASSERT_NE(sprite, nullptr);
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    SdlTextures& textures = (*offscreen)->renderer().textures();

    SDL_Texture* big = textures.For(*sprite, 3.f);  // three times its declared size
    EXPECT_EQ(textures.rasterisations(), 1u);
    const glm::ivec2 bigSize = SizeOf(big);
    EXPECT_GE(bigSize.x, 150);
    EXPECT_LE(bigSize.x, 164) << "within a step of the drawn size";
    EXPECT_NEAR(static_cast<float>(bigSize.y), bigSize.x / 2.f, 1.f) << "proportions kept";
    EXPECT_EQ(textures.For(*sprite, 3.05f), big) << "a little larger, the same step";
    EXPECT_EQ(textures.rasterisations(), 1u);

    const glm::ivec2 small = SizeOf(textures.For(*sprite, 0.5f));
    EXPECT_EQ(textures.rasterisations(), 2u);
    EXPECT_GE(small.x, 25);
    EXPECT_LE(small.x, 28);
    // A huge draw stops at the largest raster size rather than making ever larger ones.
    const glm::ivec2 huge = SizeOf(textures.For(*sprite, 1000.f));
    EXPECT_LE(std::max(huge.x, huge.y), SdlTextures::kMaxSvgSide);
    EXPECT_EQ(textures.For(*sprite, 2000.f), textures.For(*sprite, 1000.f));
}

TEST_F(TexturesTest, TheSoftwareRendererDrawsUprightSvgsAtExactlyTheirSize) {
    Screen::SetResolution(400, 200);
    auto sprite = Sprite::Load(Svg("pill", R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="25" viewBox="0 0 50 25">
        <rect width="50" height="25" fill="#FF8000"/></svg>)").string());
    ASSERT_NE(sprite, nullptr);
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    SdlTextures& textures = (*offscreen)->renderer().textures();
    ASSERT_TRUE(textures.keepsPixels());

    DrawAt(**offscreen, sprite, 150.f, 75.f);
    DrawAt(**offscreen, sprite, 150.f, 75.f);
    EXPECT_EQ(textures.rasterisations(), 1u) << "once, not once a frame";
    SDL_Texture* exact = textures.Exact(*sprite, 150, 75);
    EXPECT_EQ(textures.rasterisations(), 1u) << "the one drawn";
    EXPECT_EQ(SizeOf(exact), glm::ivec2(150, 75));
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 75, 37), {255, 128, 0, 255}, 3));
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 149, 74), {255, 128, 0, 255}, 3)) << "its last pixel";
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 151, 76), {0, 0, 0, 255}, 3)) << "and no further";

    // Many new sizes at once: a frame rasterises only so many exactly; the rest draw from step
    // rasters meanwhile, and the exact ones follow in the next frames.
    RenderList list;
    const int sizes = SdlTextures::kExactPerFrame + 4;
    for (int i = 0; i < sizes; ++i) {
        const float w = 20.f + static_cast<float>(i) * 2.f, x = static_cast<float>(i % 10) * 40.f;
        const float y = static_cast<float>(i / 10) * 40.f;
        const glm::vec2 q[4] = {{x, y}, {x + w, y}, {x + w, y + w / 2.f}, {x, y + w / 2.f}};
        list.Quad(sprite, q, Color::White());
    }
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 9 * 40 + 5, 45), {255, 128, 0, 255}, 3)) << "the last one is drawn";
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    const std::size_t settled = textures.rasterisations();
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_EQ(textures.rasterisations(), settled) << "every size exact by the second frame";
    for (int i = 0; i < sizes; ++i) {
        const int w = 20 + i * 2;
        EXPECT_NE(textures.Exact(*sprite, w, w / 2), nullptr);
    }
    EXPECT_EQ(textures.rasterisations(), settled);
}

TEST_F(TexturesTest, UnusedRastersAreFreedAndPngsLoadOnce) {
    auto svg = Sprite::Load(Svg("dot", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">
        <circle cx="10" cy="10" r="10" fill="#FFFFFF"/></svg>)").string());
    auto png = Sprite::Load(Png("plain", 8, 8, {10, 20, 30, 255}).string());
    ASSERT_TRUE(svg && png);
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    SdlTextures& textures = (*offscreen)->renderer().textures();
    DrawAt(**offscreen, svg, 20.f, 20.f);
    DrawAt(**offscreen, png, 80.f, 80.f);
    DrawAt(**offscreen, png, 20.f, 20.f);
    EXPECT_EQ(textures.textureCount(), 2u) << "one raster, one PNG whatever its drawn size";
    for (std::uint64_t i = 0; i <= SdlTextures::kEvictAfterFrames + 60; ++i) DrawAt(**offscreen, png, 20.f, 20.f);
    EXPECT_EQ(textures.textureCount(), 1u) << "the SVG raster went; the PNG in use stays";
    DrawAt(**offscreen, svg, 20.f, 20.f);
    EXPECT_EQ(textures.rasterisations(), 2u) << "rasterised again when it comes back";
}

}  // namespace

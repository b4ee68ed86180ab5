// Sprite textures: an SVG is rasterised near the size it is drawn, once per size step; PNGs once.
#include <gtest/gtest.h>

#include <SDL.h>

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

TEST_F(TexturesTest, AnSvgIsRasterisedAtTheDrawnSizeOncePerStep) {
    Screen::SetResolution(400, 200);
    auto sprite = Sprite::Load(Svg("pill", R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="25" viewBox="0 0 50 25">
        <rect width="50" height="25" rx="12" fill="#FF8000"/></svg>)").string());
    ASSERT_NE(sprite, nullptr);
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    SdlTextures& textures = (*offscreen)->renderer().textures();

    DrawAt(**offscreen, sprite, 150.f, 75.f);  // three times its declared size
    DrawAt(**offscreen, sprite, 150.f, 75.f);
    EXPECT_EQ(textures.rasterisations(), 1u) << "once, not once a frame";
    const glm::ivec2 big = SizeOf(textures.For(*sprite, 3.f));
    EXPECT_EQ(textures.rasterisations(), 1u);
    EXPECT_GE(big.x, 150);
    EXPECT_LE(big.x, 164) << "within a step of the drawn size";
    EXPECT_NEAR(static_cast<float>(big.y), big.x / 2.f, 1.f) << "proportions kept";
    // The middle of the drawn pill is its colour, not stretched from a tiny raster's blur.
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 75, 37), {255, 128, 0, 255}, 3));

    DrawAt(**offscreen, sprite, 25.f, 12.5f);  // half size
    EXPECT_EQ(textures.rasterisations(), 2u);
    const glm::ivec2 small = SizeOf(textures.For(*sprite, 0.5f));
    EXPECT_GE(small.x, 25);
    EXPECT_LE(small.x, 28);

    // Growing a little within the same step uses the same raster.
    DrawAt(**offscreen, sprite, 152.f, 76.f);
    EXPECT_EQ(textures.rasterisations(), 2u);

    // A huge draw stops at the largest raster size rather than making ever larger ones.
    DrawAt(**offscreen, sprite, 400.f * 40.f, 200.f * 40.f);
    const glm::ivec2 huge = SizeOf(textures.For(*sprite, 1000.f));
    EXPECT_LE(std::max(huge.x, huge.y), SdlTextures::kMaxSvgSide);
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

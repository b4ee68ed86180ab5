// Sprite textures: an SVG is rasterised near the size it is drawn, once per size step; PNGs once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlTextures.h"
#include "engine/render/PreparedArt.h"
#include "engine/scene/Resources.h"
#include "tests/backend/BackendFixture.h"

using namespace engine;
using namespace finbite_test;

namespace {

// Checks which raster a sprite gets for a requested scale or size, how often rasterising happens
// and when rasters are freed. The tests ask SdlTextures for textures directly or go through
// DrawAt(), then compare texture pointers, sizes, pixels and the rasterisation counter. An equal
// pointer or an unchanged counter means that a raster was reused. The textures belong to the
// offscreen renderer, so they are valid only while it lives.
class TexturesTest : public SdlFixture {
protected:
    // One call is one frame, with the sprite's corner at the origin. A failed assertion here
    // leaves this helper only, and the calling test goes on with the failure recorded.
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

// A step is 2 to the power of a whole number of eighths, rounded up. For 3, log2 is 1.585, or
// 12.68 eighths, which becomes 13 and gives 2^(13/8) = 3.08. Exact powers such as 0.5 stay as they
// are, and zero, negative and NaN scales fall back to 1.
TEST_F(TexturesTest, StepsAreAnEighthOfAnOctaveRoundedUp) {
    struct Case {
        float scale, want;
    };
    const Case cases[] = {{1.f, 1.f}, {2.f, 2.f}, {0.5f, 0.5f}, {1.01f, std::exp2(1.f / 8)},
                          {3.f, std::exp2(13.f / 8)}, {0.f, 1.f}, {-2.f, 1.f}, {NAN, 1.f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SdlTextures::StepScale(c.scale), c.want, 1e-4f) << c.scale;
        // False for NaN as well as for zero and below, so the fallback cases skip a comparison
        // that has no meaning for them.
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

    // Scale 3 rounds up to 3.08, so the 50-pixel width becomes about 154, inside the bounds below.
    // Scale 3.05 is 12.87 eighths, which also rounds up to 13 and so finds the same texture.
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
    // Both scales are cut to the same largest size, so they must share one texture instead of
    // filling the cache with equal rasters.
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
    // Asking for the exact size after drawing must find the raster the two frames used. A higher
    // count would mean they had drawn from a step raster.
    SDL_Texture* exact = textures.Exact(*sprite, 150, 75);
    EXPECT_EQ(textures.rasterisations(), 1u) << "the one drawn";
    EXPECT_EQ(SizeOf(exact), glm::ivec2(150, 75));
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 75, 37), {255, 128, 0, 255}, 3));
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 149, 74), {255, 128, 0, 255}, 3)) << "its last pixel";
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 151, 76), {0, 0, 0, 255}, 3)) << "and no further";

    // Many new sizes at once: a frame rasterises only so many exactly; the rest draw from step
    // rasters meanwhile, and the exact ones follow in the next frames.
    RenderList list;
    // Four more sizes than one frame may rasterise exactly, so some are left over for the second
    // frame.
    const int sizes = SdlTextures::kExactPerFrame + 4;
    for (int i = 0; i < sizes; ++i) {
        // Widths go 20, 22, 24 and so on, each one new and even, so the half height is a whole
        // number and matches the integer sizes asked for in the last loop. The quads start 40
        // pixels apart, ten to a row, across the 400-pixel screen.
        const float w = 20.f + static_cast<float>(i) * 2.f, x = static_cast<float>(i % 10) * 40.f;
        const float y = static_cast<float>(i / 10) * 40.f;
        const glm::vec2 q[4] = {{x, y}, {x + w, y}, {x + w, y + w / 2.f}, {x, y + w / 2.f}};
        list.Quad(sprite, q, Color::White());
    }
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 9 * 40 + 5, 45), {255, 128, 0, 255}, 3)) << "the last one is drawn";
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    // Read after the second frame, when the leftover sizes should be done. The third frame and the
    // Exact() calls must then find everything in the cache and leave the count alone.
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
    // The PNG is drawn in each of these frames and the SVG in none, so only the SVG raster grows
    // old enough to be freed.
    for (std::uint64_t i = 0; i <= SdlTextures::kEvictAfterFrames + 60; ++i) DrawAt(**offscreen, png, 20.f, 20.f);
    EXPECT_EQ(textures.textureCount(), 1u) << "the SVG raster went; the PNG in use stays";
    DrawAt(**offscreen, svg, 20.f, 20.f);
    // One rasterisation for the first draw and one for the return; loading the PNG is not counted.
    EXPECT_EQ(textures.rasterisations(), 2u) << "rasterised again when it comes back";
}

}  // namespace

namespace {

// A window's renderer loads in the background: the build's raster of a picture when its SVG is still the
// one it was made from, else the SVG rasterised by the worker, and never on the frame that asks.
class BackgroundTexturesTest : public TexturesTest {
protected:
    // Gives each test its own asset root with one SVG and no prepared raster yet, then resets
    // PreparedArt so that nothing read for an earlier root remains. The textures are left for the
    // test to create, after it has called Prepare().
    void SetUp() override {
        TexturesTest::SetUp();
        root = folder / "assets";
        std::filesystem::create_directories(root / "Resources/Sprites");
        std::filesystem::create_directories(root / "Prepared/Sprites");
        WriteFile(root / "Resources/Sprites/Pill.svg", kOrange);
        Resources::SetRoots({root});
        PreparedArt::Reset();
        target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(target);
    }
    void TearDown() override {
        // The order matters: the textures belong to the renderer and must go before it, and the
        // software renderer draws into the target surface, so the surface goes last. The roots are
        // global and are cleared for the tests that follow.
        textures.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
        Resources::SetRoots({});
        PreparedArt::Reset();
        TexturesTest::TearDown();
    }
    // The build's raster at level 0, green where the SVG is orange, and the index naming the levels.
    void Prepare(const std::string& svgItWasMadeFrom, const std::vector<int>& levels) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
        ASSERT_EQ(IMG_SavePNG(s, (root / "Prepared/Sprites/Pill@0.png").string().c_str()), 0);
        SDL_FreeSurface(s);
        std::map<std::string, PreparedArt::Picture> index;
        index["Sprites/Pill.svg"] = {64, 32, PreparedArt::Hash(svgItWasMadeFrom), levels};
        WriteFile(root / "Prepared/index.txt", PreparedArt::Write(index));
        // Must follow the writing of the index, so that the next lookup does not work from what
        // was read before.
        PreparedArt::Reset();
    }
    // The colour the texture draws, at its middle.
    Rgba Colour(SDL_Texture* t) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        return PixelAt(target, 32, 32);
    }

    static constexpr const char* kOrange = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32">
        <rect width="64" height="32" fill="#FF8000"/></svg>)";
    std::filesystem::path root;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlTextures> textures;
};

TEST_F(BackgroundTexturesTest, TheBuildsRasterIsTakenAndAMissingLevelIsRasterisedMeanwhileTheNearestIsDrawn) {
    Prepare(kOrange, {-1, 0});  // the index promises level -1 too, but its file is missing
    textures = std::make_unique<SdlTextures>(renderer, true);
    auto sprite = Sprite::Load("Sprites/Pill");
    ASSERT_NE(sprite, nullptr);

    EXPECT_EQ(textures->For(*sprite, 1.f), nullptr) << "nothing is loaded on the frame that asks";
    EXPECT_EQ(textures->pendingCount(), 1u);
    // The first For() only files the request. The test waits for the worker and then asks again to
    // get the texture.
    ASSERT_TRUE(textures->WaitForRequests(10.0));
    SDL_Texture* whole = textures->For(*sprite, 1.f);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(SizeOf(whole), glm::ivec2(64, 32));
    EXPECT_EQ(Colour(whole).g, 255) << "the build's raster, not a new one";
    // Prepared levels are whole powers of two, so 1.1 is served by level 0 although StepScale()
    // would round it up to 1.19.
    EXPECT_EQ(textures->For(*sprite, 1.1f), whole) << "a little larger still takes level 0";

    // Half the size: level -1, which the worker rasterises from the SVG; level 0 is drawn meanwhile.
    EXPECT_EQ(textures->For(*sprite, 0.5f), whole);
    ASSERT_TRUE(textures->WaitForRequests(10.0));
    SDL_Texture* half = textures->For(*sprite, 0.5f);
    // Level -1 is scale 2^-1, so 64 by 32 becomes 32 by 16. Orange here shows that it came from
    // the SVG, since shrinking the green raster would have given red 0.
    EXPECT_EQ(SizeOf(half), glm::ivec2(32, 16));
    const Rgba orange = Colour(half);
    EXPECT_EQ(orange.r, 255);
    EXPECT_NEAR(orange.g, 128, 2);
}

TEST_F(BackgroundTexturesTest, ARasterOfAnotherSvgIsNotTaken) {
    // The level 0 file exists and is listed, so the differing hash is the only reason to refuse
    // it. Red tells the two apart: 0 in the green raster, 255 in the orange SVG.
    Prepare(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"/>)", {-2, -1, 0});
    textures = std::make_unique<SdlTextures>(renderer, true);
    auto sprite = Sprite::Load("Sprites/Pill");
    ASSERT_NE(sprite, nullptr);
    textures->For(*sprite, 1.f);
    ASSERT_TRUE(textures->WaitForRequests(10.0));
    EXPECT_EQ(Colour(textures->For(*sprite, 1.f)).r, 255) << "the SVG as it reads now";
}

}  // namespace

// The build step that rasterises every picture at the levels the game draws at.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "engine/render/PreparedArt.h"
#include "tests/engine/store/TempFolder.h"
#include "tools/artprep/ArtPrep.h"

using engine::PreparedArt;
using finbite_test::ReadFile;
using finbite_test::TempFolder;

namespace {

// SVG text for one solid rectangle. With a single fill, any pixel well inside the raster tells
// which source it came from.
std::string Rect(int w, int h, const char* fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>";
}

// Size and centre colour of a raster. The zeros remain when the file cannot be loaded, so a
// missing raster shows up as a failed size check.
struct Png {
    int w = 0, h = 0;
    Uint8 r = 0, g = 0, b = 0;
};
Png Look(const std::filesystem::path& file) {
    Png p;
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    // Converting to RGBA32 fixes the byte order as r, g, b, a whatever format the PNG was loaded
    // in. For an 80x40 raster the pixel read is row 20, column 40, which is 160 bytes into its
    // row; rows are pitch bytes apart.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const Uint8*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + (rgba->w / 2) * 4;
    // px points into the converted surface, so the channels are copied out before it is freed.
    p.r = px[0];
    p.g = px[1];
    p.b = px[2];
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return p;
}

// Two resource folders that both hold One.svg, red in a and blue in b, while Two.svg is in b
// alone. The colour of One's raster therefore tells which folder supplied it.
class ArtPrepTest : public ::testing::Test {
protected:
    void SetUp() override {
        a = t / "a/Resources";
        b = t / "b/Resources";
        std::filesystem::create_directories(a / "Sprites");
        std::filesystem::create_directories(b / "Sprites/Deep");
        finbite_test::WriteFile(a / "Sprites/One.svg", Rect(40, 20, "#FF0000"));
        finbite_test::WriteFile(b / "Sprites/One.svg", Rect(40, 20, "#0000FF"));
        finbite_test::WriteFile(b / "Sprites/Deep/Two.svg", Rect(2000, 10, "#00FF00"));
    }
    // Each call writes to the same output folder, so a later run finds the earlier rasters. The
    // order {a, b} gives a precedence. A failed run is reported as a test failure and yields an
    // empty report, so the test goes on with zero counts.
    engine::artprep::Report Run() {
        auto r = engine::artprep::Run({t / "out", {a, b}, 2});
        EXPECT_TRUE(r.ok()) << r.message();
        return r.ok() ? *r : engine::artprep::Report{};
    }
    std::filesystem::path Raster(const std::string& path, int level) { return t / "out" / PreparedArt::FileFor(path, level); }

    TempFolder t;
    std::filesystem::path a, b;
};

TEST_F(ArtPrepTest, EveryPictureAtEachOfItsLevelsTheFirstFoldersWhereTwoHoldOne) {
    const auto first = Run();
    EXPECT_EQ(first.pictures, 2u);
    EXPECT_EQ(first.rasterised, 4u + 3u);  // One at -2..1, Two (too large to double) at -2..0

    auto index = PreparedArt::Parse(ReadFile(t / "out/Prepared/index.txt"));
    ASSERT_TRUE(index.ok()) << index.message();
    // Asserted before at(), which would throw if the entry were absent.
    ASSERT_EQ(index->count("Sprites/One.svg"), 1u);
    const PreparedArt::Picture& one = index->at("Sprites/One.svg");
    EXPECT_EQ(one.hash, PreparedArt::Hash(Rect(40, 20, "#FF0000")));
    EXPECT_EQ(one.levels, (std::vector<int>{-2, -1, 0, 1}));
    EXPECT_EQ(index->at("Sprites/Deep/Two.svg").levels, (std::vector<int>{-2, -1, 0}));

    const Png doubled = Look(Raster("Sprites/One.svg", 1));
    EXPECT_EQ(doubled.w, 80);
    EXPECT_EQ(doubled.h, 40);
    EXPECT_EQ(doubled.r, 255) << "the first folder's picture";
    EXPECT_EQ(doubled.b, 0);
    // Level -2 is a quarter of the size: 2000 becomes 500, and the height of 10 gives 2.5, which
    // comes out as 3.
    const Png quarter = Look(Raster("Sprites/Deep/Two.svg", -2));
    EXPECT_EQ(quarter.w, 500);
    EXPECT_EQ(quarter.h, 3);
}

TEST_F(ArtPrepTest, OnlyChangedPicturesAreRasterisedAgainAndRastersOfGonePicturesGo) {
    Run();
    const auto again = Run();
    EXPECT_EQ(again.rasterised, 0u);
    // All seven rasters of the first run: four levels of One and three of Two.
    EXPECT_EQ(again.kept, 7u);

    finbite_test::WriteFile(b / "Sprites/Deep/Two.svg", Rect(2000, 10, "#FFFF00"));
    std::filesystem::remove(a / "Sprites/One.svg");  // the second folder's One now shows through
    const auto changed = Run();
    // Two's new colour costs 3 rasters and One's costs 4. One counts as changed because its
    // content is now b's, though b's file was not rewritten.
    EXPECT_EQ(changed.rasterised, 7u);
    EXPECT_EQ(Look(Raster("Sprites/One.svg", 0)).b, 255);

    std::filesystem::remove(b / "Sprites/One.svg");
    const auto gone = Run();
    EXPECT_EQ(gone.pictures, 1u);
    // One is now in neither folder, so its four levels are deleted, while Two keeps its own.
    EXPECT_EQ(gone.removed, 4u);
    EXPECT_FALSE(std::filesystem::exists(Raster("Sprites/One.svg", 0)));
    auto index = PreparedArt::Parse(ReadFile(t / "out/Prepared/index.txt"));
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(index->count("Sprites/One.svg"), 0u);
}

}  // namespace

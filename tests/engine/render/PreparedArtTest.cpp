// The index of the build's rasters and the choice of level, shared by every backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/PreparedArt.h"

using engine::PreparedArt;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A level's raster is 2 to the power of the level times the base size, so scale 0.56 picks level
// -1 (half size) and enlarges it 1.12 times. Scale 0.6 would need 1.2 times and goes up to level
// 0, just as 1.2 goes up to level 1.
TEST(PreparedArtTest, TheLevelIsTheSmallestNotTooSmallForTheScale) {
    const std::vector<int> all{-2, -1, 0, 1};
    struct Case {
        float scale;
        int level;
    };
    // Scales of zero, below zero or NaN fall back to level 0, not to the smallest raster.
    const Case cases[] = {
        {1.f, 0},     {0.5f, -1},  {0.56f, -1},  // a little enlarged rather than drawn at half its raster
        {0.6f, 0},    {0.2f, -2},  {0.01f, -2}, {1.2f, 1},  {2.f, 1},    {3.f, 1},  // nothing larger: the largest
        {0.f, 0},     {-1.f, 0},   {NAN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PreparedArt::Level(c.scale, all), c.level) << "scale " << c.scale;
    EXPECT_EQ(PreparedArt::Level(2.f, {-2, -1, 0}), 0) << "a large picture has no level 1";
}

TEST(PreparedArtTest, LevelsSizesAndFiles) {
    EXPECT_THAT(PreparedArt::LevelsFor(224, 213), ElementsAre(-2, -1, 0, 1));
    EXPECT_THAT(PreparedArt::LevelsFor(2668, 750), ElementsAre(-2, -1, 0));
    // Half of 213 is 106.5, which comes out as 107.
    EXPECT_EQ(PreparedArt::SideAt(213, -1), 107);
    EXPECT_EQ(PreparedArt::SideAt(3, -2), 1) << "never below a pixel";
    EXPECT_EQ(PreparedArt::SideAt(120, 1), 240);
    EXPECT_EQ(PreparedArt::FileFor("Sprites/Fish/Tuna/Swim_0.svg", -1), "Prepared/Sprites/Fish/Tuna/Swim_0@-1.png");
    // The dot in the folder name v1.2 must not be taken for the start of an extension.
    EXPECT_EQ(PreparedArt::FileFor("Sprites/v1.2/Icon", 0), "Prepared/Sprites/v1.2/Icon@0.png");
}

TEST(PreparedArtTest, TheIndexReadsBackWhatWasWrittenAndNamesABadLine) {
    std::map<std::string, PreparedArt::Picture> pictures;
    pictures["Sprites/UI/Button.svg"] = {120, 48, 0x9ae16a3b2f90404full, {-2, -1, 0, 1}};
    pictures["Sprites/Backgrounds/Far.svg"] = {2668, 750, 7, {-2, -1, 0}};
    auto back = PreparedArt::Parse(PreparedArt::Write(pictures));
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(*back, pictures);

    // In order: no levels, a width that is no number, a hash that is not hex, an unknown level and
    // a zero width.
    const char* bad[] = {"Sprites/A.svg 10 10 ff\n", "Sprites/A.svg ten 10 ff 0\n", "Sprites/A.svg 10 10 zz 0\n",
                         "Sprites/A.svg 10 10 ff 5\n", "Sprites/A.svg 0 10 ff 0\n"};
    for (const char* text : bad) {
        auto r = PreparedArt::Parse(std::string("Sprites/Ok.svg 1 1 1 0\n") + text);
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_THAT(r.message(), HasSubstr("line 2")) << text;
    }
    EXPECT_NE(PreparedArt::Hash("<svg/>"), PreparedArt::Hash("<svg />"));
}

}  // namespace

/*
 * Checks how an image's pixel size is read from its PNG header or SVG root element, and how
 * sprites are loaded, cached, cut from sheets and given default settings. The fixture writes small
 * files into a temporary folder that also serves as the resource root, so a test can load them by
 * resource path or by full file path. The sprite cache, the roots and the debug log are static,
 * and the fixture clears them around each test. Reading a size reports failure in its result,
 * whereas loading returns null and logs a line.
 */
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "tests/engine/render/SpriteFiles.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using engine::Sprite;
using namespace finbite_test;

namespace {

// The cache is emptied on both sides of a test because sprites are cached by path, and the same
// path may name a different picture in the next test's folder.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::TakeLines();
        Sprite::ClearCache();
        engine::Resources::SetRoots({_dir.Path()});
    }
    void TearDown() override {
        Sprite::ClearCache();
        engine::Resources::SetRoots({});
        Debug::SetEcho(true);
    }

    // Returns the full path of the written file, which ReadImageSize takes as it is.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) { return _dir.Write(name, bytes); }

    TempFolder _dir;
};

TEST_F(SpriteTest, PngSizeComesFromItsHeader) {
    // 2147483647 is the largest side the PNG format allows and also the largest 32-bit int. The
    // same file name is written again for each size, so a result remembered by path would fail.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {300, 200}, {65536, 3}, {2147483647, 1}}) {
        const auto file = Write("image.png", MakePng(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)));
        auto size = Sprite::ReadImageSize(file);
        ASSERT_TRUE(size) << size.message();
        EXPECT_EQ(*size, glm::ivec2(w, h));
    }
}

TEST_F(SpriteTest, BrokenPngsAreRefused) {
    const std::string good = MakePng(10, 20);
    std::string otherChunk = good;
    // The chunk type sits at offset 12, after the 8-byte signature and the 4-byte length.
    otherChunk.replace(12, 4, "gAMA");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Cutting at 20 bytes keeps the width but loses the height. 0x80000000 is one more than the
    // largest allowed side and would turn negative in a signed int.
    const std::vector<Case> cases = {
        {"signature only", good.substr(0, 8)},
        {"header cut off", good.substr(0, 20)},
        {"first chunk is not IHDR", otherChunk},
        {"zero width", MakePng(0, 20)},
        {"width beyond the format's limit", MakePng(0x80000000u, 20)},
        {"empty file", ""},
        {"some other file", "GIF89a........................"},
    };
    for (const Case& c : cases) {
        const auto file = Write("broken.png", c.bytes);
        EXPECT_FALSE(Sprite::ReadImageSize(file)) << c.what;
    }
    // A file that cannot be opened is reported the same way as a broken one, through the result.
    EXPECT_FALSE(Sprite::ReadImageSize(_dir / "missing.png"));
}

// An SVG text and the pixel size it should give.
struct SvgCase {
    const char* what;
    const char* text;
    glm::ivec2 size;
};

TEST_F(SpriteTest, SvgSizeComesFromTheRootElement) {
    // Absolute units convert at 96 pixels an inch, so 1in and 72pt both give 96. When one side is
    // missing or relative, the viewBox supplies the shape: width 96 with a 48 x 24 box gives 96 *
    // 24 / 48 = 48. The prolog row hides decoy sizes in a comment and in an entity, which must be
    // skipped to reach the real root.
    const std::vector<SvgCase> cases = {
        {"unitless", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect/></svg>)", {120, 80}},
        {"px, rounded", R"(<svg width="120px" height="80.4px"/>)", {120, 80}},
        {"single quotes, spaces round '='", "<svg\n  width = '30'\theight='40'>", {30, 40}},
        {"other attributes ending in width", R"(<svg stroke-width="3" data-height="9" width="10" height="20">)", {10, 20}},
        {"prolog before the root",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- width=\"1\" height=\"1\" -->\n"
         "<!DOCTYPE svg [ <!ENTITY e \"<svg width='2' height='2'>\"> ]>\n<svg width=\"64\" height=\"48\">",
         {64, 48}},
        {"namespace prefix", R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="7" height="9"/>)", {7, 9}},
        {"absolute units", R"(<svg width="1in" height="72pt">)", {96, 96}},
        {"percentages fall back to the viewBox", R"(<svg width="100%" height="100%" viewBox="0 0 64 32">)", {64, 32}},
        {"viewBox alone, commas", R"(<svg viewBox="-10,-10, 48,24">)", {48, 24}},
        {"width alone keeps the viewBox's shape", R"(<svg width="96" viewBox="0 0 48 24">)", {96, 48}},
        {"height alone keeps the viewBox's shape", R"(<svg height="12" viewBox="0 0 48 24">)", {24, 12}},
        {"a relative side with a viewBox", R"(<svg width="30" height="10em" viewBox="0 0 48 24">)", {30, 15}},
        {"tiny sizes are one pixel", R"(<svg width="0.2" height="0.4">)", {1, 1}},
    };
    for (const SvgCase& c : cases) {
        const auto file = Write("image.svg", c.text);
        auto size = Sprite::ReadImageSize(file);
        ASSERT_TRUE(size) << c.what << ": " << size.message();
        EXPECT_EQ(*size, c.size) << c.what;
    }
}

TEST_F(SpriteTest, SvgWithoutAUsableSizeIsRefused) {
    // The first row has a size only on a child element, and only the root's counts. A viewBox
    // needs four numbers and a positive area to stand in for missing sides. 1e30 is a valid number
    // but does not fit an int.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"no size at all", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>"},
        {"relative sizes and no viewBox", R"(<svg width="50%" height="2em">)"},
        {"one side only, no viewBox", R"(<svg width="50">)"},
        {"empty viewBox", R"(<svg viewBox="0 0 0 10">)"},
        {"viewBox with three numbers", R"(<svg viewBox="0 0 10">)"},
        {"negative size", R"(<svg width="-5" height="5">)"},
        {"another root", R"(<html><svg width="5" height="5"></svg></html>)"},
        {"unclosed root", R"(<svg width="5" height="5")"},
        {"unquoted value", R"(<svg width=5 height=5>)"},
        {"huge", R"(<svg width="1e30" height="5">)"},
    };
    for (const auto& [what, text] : cases) {
        const auto file = Write("bad.svg", text);
        EXPECT_FALSE(Sprite::ReadImageSize(file)) << what;
    }
}

// Covers the three ways to name a picture: a resource path without extension, one with it, and a
// full file path outside Resources.
TEST_F(SpriteTest, LoadFindsResourcesAndFilesAndSharesThem) {
    Write("Resources/Sprites/Fish.png", MakePng(128, 64));
    Write("Resources/Sprites/Rock.svg", R"(<svg width="50" height="25"/>)");
    const auto loose = Write("elsewhere/Shell.png", MakePng(10, 12));

    auto fish = Sprite::Load("Sprites/Fish");
    ASSERT_TRUE(fish);
    EXPECT_EQ(fish->name(), "Fish");
    EXPECT_EQ(fish->loadPath(), "Sprites/Fish");
    EXPECT_EQ(fish->file().filename(), "Fish.png");
    EXPECT_EQ(fish->width(), 128.f);
    EXPECT_EQ(fish->height(), 64.f);
    EXPECT_EQ(fish->pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(fish->pixelsPerUnit(), 100.f);
    EXPECT_EQ(fish->worldSize(), glm::vec2(1.28f, 0.64f));
    EXPECT_FALSE(fish->rect());
    // Compares pointers, so the second load must come from the cache and not from a fresh read.
    EXPECT_EQ(Sprite::Load("Sprites/Fish"), fish) << "one sprite per path";

    auto rock = Sprite::Load("Sprites/Rock.svg");
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->width(), 50.f);
    auto shell = Sprite::Load(loose.string());
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->height(), 12.f);
    EXPECT_TRUE(Debug::TakeLines().empty());

    Sprite::ClearCache();
    auto again = Sprite::Load("Sprites/Fish");
    ASSERT_TRUE(again);
    // The old sprite is still held here, so its address cannot be reused and a different pointer
    // proves a new object.
    EXPECT_NE(again, fish);
    EXPECT_EQ(fish->width(), 128.f) << "held sprites live on";
}

TEST_F(SpriteTest, FailedLoadsLogOnceAndAreNotRemembered) {
    Write("Resources/Sprites/Text.png", "not an image");
    // Covers a file that does not exist, one that is no image, a path leading out of the root, and
    // an empty path.
    for (const char* path : {"Sprites/Missing", "Sprites/Text", "../outside.png", ""}) {
        EXPECT_EQ(Sprite::Load(path), nullptr) << path;
        // Taking the lines also empties the log, so the count of one applies to this path alone.
        const auto lines = Debug::TakeLines();
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_NE(lines[0].text.find("Sprite"), std::string::npos) << lines[0].text;
    }
    // The failed attempt above must not have been cached as null, or this file would stay unseen
    // until the cache is cleared.
    Write("Resources/Sprites/Missing.png", MakePng(4, 4));
    auto late = Sprite::Load("Sprites/Missing");
    ASSERT_TRUE(late) << "a file that appears later still loads";
    EXPECT_EQ(late->width(), 4.f);
}

TEST_F(SpriteTest, SheetRectanglesAreClippedAndSlicesShareTheSheet) {
    const Sprite sheet("Sheet", "sheet.png", 256, 128, Sprite::Rect{200, 100, 100, 50}, {0, 1}, 32.f);
    ASSERT_TRUE(sheet.rect());
    // The rectangle starts at (200, 100) in a 256 x 128 texture, which leaves 256 - 200 = 56 by
    // 128 - 100 = 28 pixels.
    EXPECT_EQ(*sheet.rect(), (Sprite::Rect{200, 100, 56, 28}));
    EXPECT_EQ(sheet.width(), 56.f);
    EXPECT_EQ(sheet.worldSize(), glm::vec2(56.f / 32.f, 28.f / 32.f));

    // Slice coordinates are measured on the whole texture, not inside the sheet's own rectangle,
    // so this area keeps its full 64 pixels. Pixels per unit carry over from the sheet, but the
    // pivot (0, 1) does not and returns to the centre.
    auto frame = sheet.Slice("Frame1", {64, 0, 64, 64});
    EXPECT_EQ(frame->file(), sheet.file());
    EXPECT_EQ(frame->pixelsPerUnit(), 32.f);
    EXPECT_EQ(frame->pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(frame->width(), 64.f);
    EXPECT_EQ(frame->textureWidth(), 256);
    EXPECT_TRUE(frame->loadPath().empty());
    // This rectangle ends at -30, wholly off the texture, and gives an empty sprite instead of a
    // null one.
    EXPECT_EQ(sheet.Slice("Outside", {-50, -50, 20, 20})->width(), 0.f);
}

TEST_F(SpriteTest, NonsenseSettingsFallBackWithAWarning) {
    // One NaN component discards the whole pivot, so y becomes 0.5 too. The bad pivot and the bad
    // pixels per unit each log their own warning.
    const Sprite s("Odd", "", 10, 10, std::nullopt, {NAN, 0.f}, 0.f);
    EXPECT_EQ(s.pixelsPerUnit(), 100.f);
    EXPECT_EQ(s.pivot(), glm::vec2(0.5f, 0.5f));
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, Debug::Level::Warning);
    // A negative side is clamped to zero while the valid side is kept.
    const Sprite negative("Neg", "", -4, 7);
    EXPECT_EQ(negative.width(), 0.f);
    EXPECT_EQ(negative.height(), 7.f);
}

}  // namespace

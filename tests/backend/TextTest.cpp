// Text through SDL_ttf: the real measure installed while the renderer lives, a line as tall as the size
// asks, anchoring and alignment on screen, outlines, the Thai fallback, wrapping and the text cache.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/backend/sdl/SdlFonts.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "tests/backend/BackendFixture.h"

using namespace engine;
using namespace finbite_test;

namespace {

// Draws short strings into an offscreen surface and reads the pixels back to check how text is
// measured, placed, rendered and cached. A test builds a DrawText with Text(), adds it to a
// RenderList, draws it and asks Lit() for the box of bright pixels, which it compares with the
// anchor and the measured width. The fallback and wrapping test works on SdlFonts directly and
// inspects the surfaces it renders. TextMeasure::Current() is shared state that changes while a
// renderer lives, so it matters when a measurement is taken.
class TextTest : public SdlFixture {
protected:
    // The base set-up runs first. A skip here also keeps the test body from running, so a machine
    // without fonts reports skipped tests, not failed ones.
    void SetUp() override {
        SdlFixture::SetUp();
        if (!SdlFonts().available()) GTEST_SKIP() << "no font files on this machine (fonts-noto-core)";
    }
    static DrawText Text(std::string s, glm::vec2 at, TextAlign align = TextAlign::Left, float size = 40.f) {
        DrawText t;
        t.text = std::move(s);
        t.position = at;
        t.align = align;
        t.size = size;
        t.color = Color::White();
        return t;
    }
    // The box (screen pixels, y up) of every pixel brighter than `level` in red.
    struct Box {
        // Starts inside out so that the first lit pixel replaces all four bounds: 1 << 20 is
        // 1048576, far beyond these surfaces, and -1 lies before their first pixel. The bounds are
        // inclusive, and x1 stays negative when nothing was lit.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        bool empty() const { return x1 < 0; }
    };
    // The comparison is strict: at the default level red 128 is not lit and 129 is. Only red
    // counts, so white text is found on black and on pure blue alike.
    static Box Lit(SDL_Surface* s, int level = 128) {
        Box b;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (PixelAt(s, x, y).r > level) {
                    b.x0 = std::min(b.x0, x);
                    b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }
};

TEST_F(TextTest, TheRealMeasureLivesWithTheRendererAndALineIsAsTallAsTheSize) {
    // Taken before this test creates a renderer, so it is the figure the installed measure must
    // differ from and later give way to again. The inner block ends the renderer's life before
    // that second check.
    const glm::vec2 estimate = TextMeasure::Current().Measure("Hello", "", 40.f);
    {
        auto offscreen = SdlOffscreen::Create();
        ASSERT_TRUE(offscreen.ok());
        const glm::vec2 real = TextMeasure::Current().Measure("Hello", "", 40.f);
        EXPECT_EQ(real, (*offscreen)->renderer().fonts().Measure("Hello", "", 40.f));
        EXPECT_NE(real, estimate) << "the font's own widths, not the estimate";
        EXPECT_NEAR(real.y, 40.f, 2.f);
        // Glyph widths need not scale exactly with the size, so doubling it is allowed 4 pixels of
        // slack.
        EXPECT_NEAR(TextMeasure::Current().Measure("Hello", "", 80.f).x, 2.f * real.x, 4.f);
        EXPECT_NEAR(TextMeasure::Current().Measure("a\nb", "", 40.f).y, 2.f * real.y, 1.f) << "two lines";
    }
    EXPECT_EQ(TextMeasure::Current().Measure("Hello", "", 40.f), estimate) << "restored when the renderer goes";

    SdlRenderer::Options keep;
    keep.installTextMeasure = false;
    auto quiet = SdlOffscreen::Create(keep);
    ASSERT_TRUE(quiet.ok());
    EXPECT_EQ(TextMeasure::Current().Measure("Hello", "", 40.f), estimate) << "asked not to install it";
}

TEST_F(TextTest, AnchorsAlignmentAndOutline) {
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    RenderList list;
    list.clearColor = Color::Black();
    list.Text(Text("HH", {20, 50}, TextAlign::Left));
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    const float width = TextMeasure::Current().Measure("HH", "", 40.f).x;
    Box left = Lit((*offscreen)->surface());
    ASSERT_FALSE(left.empty());
    EXPECT_GE(left.x0, 20) << "left-aligned text starts at its anchor";
    EXPECT_LE(left.x0, 26);
    // The extra pixel covers the fraction lost in the cast: a width of 55.6 would allow a right
    // edge up to 20 + 55 + 1 = 76.
    EXPECT_LE(left.x1, 20 + static_cast<int>(width) + 1);
    // Capitals sit above the line's middle less than a line's half: the box is around y = 50.
    EXPECT_LT(left.y0, 50);
    EXPECT_GT(left.y1, 50);
    EXPECT_GT(left.y1 - left.y0, 15) << "a 40-pixel line's capitals are well over 15 pixels tall";

    // The list is reused, so the old text has to go or it would widen the box measured next.
    list.commands.clear();
    DrawText right = Text("HH", {180, 90}, TextAlign::Right);
    right.middle = false;  // anchored by its top
    list.Text(right);
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    Box r = Lit((*offscreen)->surface());
    ASSERT_FALSE(r.empty());
    EXPECT_LE(r.x1, 180);
    EXPECT_GE(r.x1, 174);
    EXPECT_LT(r.y1, 90) << "below its top anchor";
    EXPECT_GT(r.y1, 75);

    list.commands.clear();
    // Blue has no red, so Lit() still finds just the white glyphs, and the background fails the
    // blue test below, so it is not counted as outline.
    list.clearColor = {0.f, 0.f, 1.f, 1.f};
    DrawText outlined = Text("HH", {100, 50}, TextAlign::Center);
    outlined.outline = Color::Black();
    list.Text(outlined);
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    SDL_Surface* s = (*offscreen)->surface();
    Box c = Lit(s);
    ASSERT_FALSE(c.empty());
    EXPECT_NEAR((c.x0 + c.x1) / 2.f, 100.f, 3.f) << "centred on its anchor";
    int dark = 0;
    // The box holds the white glyphs without their outline, so the scan reaches 3 columns further
    // on both sides to take it in.
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0 - 3; x <= c.x1 + 3; ++x) {
            const Rgba p = PixelAt(s, x, y);
            if (p.r < 40 && p.g < 40 && p.b < 40) ++dark;
        }
    EXPECT_GT(dark, 40) << "black outline pixels around the white glyphs on blue";
}

TEST_F(TextTest, ThaiTextComesFromTheFallbackFontAndLinesWrap) {
    const auto primary = SdlFonts::FindDefaultChain();
    ASSERT_FALSE(primary.empty());
    if (primary.size() < 2) GTEST_SKIP() << "no Thai font installed";
    // The first font of the chain on its own, against the whole chain below.
    SdlFonts latinOnly(std::vector<std::filesystem::path>{primary[0]});
    SdlFonts withThai(primary);
    DrawText thai = Text("ปลาใหญ่", {0, 0});
    SDL_Surface* a = latinOnly.Render(thai);
    SDL_Surface* b = withThai.Render(thai);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Without the fallback the Latin font draws its missing-glyph boxes: a different picture.
    bool differ = a->w != b->w || a->h != b->h;
    // Rows are compared only when the sizes match, so neither surface is read past its end. Each
    // surface steps by its own pitch, and w * 4 bytes are compared, which leaves out any padding
    // after the pixels.
    for (int y = 0; !differ && y < a->h; ++y)
        differ = std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                             static_cast<std::size_t>(a->w) * 4) != 0;
    EXPECT_TRUE(differ);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    // Mixed text measures as one line, as tall as the taller font's line.
    EXPECT_GT(withThai.Measure("Fish ปลา 1", "", 40.f).x, withThai.Measure("Fish ", "", 40.f).x);

    DrawText wrapped = Text("one two three four", {0, 0});
    const glm::vec2 oneLine = withThai.Measure(wrapped.text, "", 40.f);
    // Half the one-line width forces at least two lines. If the line measured 300 by 40, the limit
    // would be 150 and the surface at least 2 * 40 - 1 = 79 pixels tall.
    wrapped.maxWidth = oneLine.x / 2.f;
    SDL_Surface* w = withThai.Render(wrapped);
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->w, static_cast<int>(wrapped.maxWidth) + 1);
    EXPECT_GE(w->h, static_cast<int>(2.f * oneLine.y) - 1);
    SDL_FreeSurface(w);
    // A word longer than the width (or text with no spaces) breaks between letters.
    DrawText unbroken = Text("ปลาใหญ่กินปลาเล็ก", {0, 0});
    unbroken.maxWidth = withThai.Measure(unbroken.text, "", 40.f).x / 3.f;
    SDL_Surface* u = withThai.Render(unbroken);
    ASSERT_NE(u, nullptr);
    EXPECT_LE(u->w, static_cast<int>(unbroken.maxWidth) + 1);
    EXPECT_GE(u->h, static_cast<int>(2.f * oneLine.y));
    SDL_FreeSurface(u);
}

TEST_F(TextTest, TheCacheRendersEachLookOnceAndFadesWithoutRendering) {
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    SdlTextCache& cache = (*offscreen)->renderer().texts();
    RenderList list;
    DrawText t = Text("Score 10", {100, 50}, TextAlign::Center);
    list.Text(t);
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_EQ(cache.renders(), 1u);

    // Edits the command already in the list, so the text, size and colour stay the same and only
    // the alpha changes.
    list.commands[0].text.color.a = 0.5f;
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_EQ(cache.renders(), 1u) << "a fade is not a new look";
    // The same pixel at half alpha over black is about half as bright.
    Box lit = Lit((*offscreen)->surface(), 20);
    ASSERT_FALSE(lit.empty());
    int brightest = 0;
    for (int y = lit.y0; y <= lit.y1; ++y)
        for (int x = lit.x0; x <= lit.x1; ++x) brightest = std::max(brightest, PixelAt((*offscreen)->surface(), x, y).r);
    EXPECT_NEAR(brightest, 128, 10);

    // The count reaches 3 as one render for white, one for red and one for the new text; the faded
    // draw added none.
    list.commands[0].text.color = {1.f, 0.f, 0.f, 1.f};
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    list.commands[0].text.text = "Score 11";
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_EQ(cache.renders(), 3u) << "a new colour and a new text are new looks";
    // Texts no longer drawn are dropped after a while.
    list.commands.clear();
    // Runs kEvictAfterFrames + 31 empty frames, a margin that lets the check hold even if old
    // entries are not swept on the very frame they expire.
    for (std::uint64_t i = 0; i <= SdlTextCache::kEvictAfterFrames + 30; ++i) ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace

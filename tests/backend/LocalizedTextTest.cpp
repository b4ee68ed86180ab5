// The interface's texts in all four languages with the desktop's fonts: no character of the table is a
// missing-glyph box, and the marks of Thai and Vietnamese are drawn above and below their letters.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlFonts.h"
#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"
#include "tests/backend/BackendFixture.h"

using namespace engine;
using namespace finbite_test;

namespace {

class LocalizedTextTest : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        if (SdlFonts::FindDefaultChain().size() < 2) GTEST_SKIP() << "the Noto fonts are not installed (fonts-noto-core)";
    }
    // Rows above and below: the first and last row with a lit pixel.
    static std::pair<int, int> LitRows(SDL_Surface* s) {
        int top = s->h, bottom = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (PixelAt(s, x, y).a > 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return {top, bottom};
    }
    std::pair<int, int> Rows(SdlFonts& fonts, const std::string& text) {
        DrawText t;
        t.text = text;
        t.size = 80.f;
        t.color = Color::White();
        SDL_Surface* s = fonts.Render(t);
        EXPECT_NE(s, nullptr) << text;
        if (!s) return {0, 0};
        const auto rows = LitRows(s);
        SDL_FreeSurface(s);
        return rows;
    }
};

TEST_F(LocalizedTextTest, EveryTextOfTheTableHasItsGlyphsInTheDesktopFonts) {
    Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
    const auto table = Resources::LoadText("Localization");
    Resources::SetRoots({});
    ASSERT_TRUE(table.has_value());
    SdlFonts fonts;
    const std::vector<char32_t> missing = fonts.MissingGlyphs(*table);
    std::string codes;
    for (char32_t c : missing) codes += " U+" + std::to_string(static_cast<unsigned>(c));
    EXPECT_TRUE(missing.empty()) << "no glyph for" << codes;
    // The check itself sees a character no font has.
    EXPECT_FALSE(fonts.MissingGlyphs("\xF0\x9F\x90\x9F").empty());  // a fish emoji
}

TEST_F(LocalizedTextTest, ThaiAndVietnameseMarksSitAboveAndBelowTheirLetters) {
    SdlFonts fonts;
    struct Case {
        const char* bare;
        const char* marked;  // marks above and below the same letter
    };
    const Case cases[] = {
        {"\xE0\xB8\x9B", "\xE0\xB8\x9B\xE0\xB8\xB9\xE0\xB9\x88"},  // ป, ปู่ (sara uu below, mai ek above)
        {"A", "\xE1\xBA\xB6"},                                      // A, Ặ (breve above, dot below)
        {"e", "\xE1\xBB\x87"},                                      // e, ệ (circumflex above, dot below)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        EXPECT_TRUE(fonts.MissingGlyphs(c.marked).empty());
        const auto bare = Rows(fonts, c.bare);
        const auto marked = Rows(fonts, c.marked);
        EXPECT_LT(marked.first, bare.first - 3) << "nothing drawn above the letter";
        EXPECT_GT(marked.second, bare.second + 3) << "nothing drawn below the letter";
    }
}

}  // namespace

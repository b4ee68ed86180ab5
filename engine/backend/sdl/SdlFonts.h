#pragma once
// SdlFonts: the game's fonts through SDL_ttf — measuring text and drawing it into an image.
//
// A font is a chain of font files tried glyph by glyph: the named font (or Noto Sans by default),
// then Noto Sans Thai, so Latin, Vietnamese and Thai text mix in one label. The text is cut into runs
// of one file each (a combining mark stays with the letter before it) and the runs are set side by
// side on one baseline. Files are looked for under the assets ("Fonts/<name>.ttf") first, then in the
// system's font folders. With no font file at all, nothing is drawn and measuring falls back to the
// engine's estimate.
//
// A DrawText's size is the height of one line in pixels: the font is opened at the point size whose
// line (ascent plus descent) is that tall. Text wraps at spaces (or, with none, between letters) when
// maxWidth is set, and always at '\n'. An outline is drawn around the glyphs, about a twelfth of the
// size thick (at least one pixel); the image then has that margin on every side.
//
// Main thread only (SDL_ttf is not thread-safe). Open TTF fonts are kept per file and size, at most
// kMaxFaces at once (the least recently used is closed).

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/RenderList.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlFonts {
public:
    static constexpr std::size_t kMaxFaces = 48;

    // The default chain (Noto Sans, then Noto Sans Thai), as found on this machine.
    SdlFonts();
    // A given default chain (tests); files that do not exist are left out.
    explicit SdlFonts(std::vector<std::filesystem::path> defaultChain);
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // The files the default chain found, in order.
    static std::vector<std::filesystem::path> FindDefaultChain();
    const std::vector<std::filesystem::path>& defaultChain() const { return _defaultChain; }
    bool available() const { return !_defaultChain.empty(); }

    // The characters of `text` that no font of the chain has (line breaks aside), in order, each once:
    // what would show as a missing-glyph box.
    std::vector<char32_t> MissingGlyphs(std::string_view text, const std::string& font = "");
    // Width of the widest line and height of all lines, in pixels, without wrapping.
    glm::vec2 Measure(const std::string& text, const std::string& font, float size);
    // The text as an ARGB8888 image (the caller frees it), its colour opaque (the draw applies the
    // colour's alpha); null for empty text or when no font could be opened.
    SDL_Surface* Render(const DrawText& text);
    // The outline's thickness in pixels at this size.
    static int OutlineWidth(float size);

private:
    struct Run {
        std::size_t face = 0;  // index in the chain
        std::string text;
    };
    struct Line {
        std::vector<Run> runs;
        std::vector<int> runWidths;
        int width = 0;
        int ascent = 0;  // the line's tallest ascent and depth among its runs' fonts
        int below = 0;
    };

    TTF_Font* Face(const std::filesystem::path& file, int pointSize, int outline);
    const std::vector<std::filesystem::path>& ChainFor(const std::string& font);
    int PointSize(const std::vector<std::filesystem::path>& chain, float size);
    std::vector<Run> SplitRuns(std::string_view text, const std::vector<std::filesystem::path>& chain, int pointSize);
    Line Layout(std::string_view text, const std::vector<std::filesystem::path>& chain, int pointSize);
    std::vector<std::string> Wrap(std::string_view paragraph, const std::vector<std::filesystem::path>& chain,
                                  int pointSize, float maxWidth);

    struct FaceEntry {
        TTF_Font* font = nullptr;
        std::uint64_t lastUse = 0;
    };
    std::vector<std::filesystem::path> _defaultChain;
    std::map<std::tuple<std::string, int, int>, FaceEntry> _faces;  // (file, point size, outline)
    std::map<std::string, float, std::less<>> _lineRatio;           // line height per point, per file
    std::map<std::string, std::vector<std::filesystem::path>, std::less<>> _chains;  // by font name
    std::set<std::string, std::less<>> _warned;
    std::uint64_t _useClock = 0;
};

}  // namespace engine

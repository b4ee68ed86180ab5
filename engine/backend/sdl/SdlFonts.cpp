/*
 * Turns strings into measured sizes and ARGB images by way of SDL_ttf. Measure and Render both
 * resolve a font name to a chain of files, convert the pixel size to a point size, cut the text
 * into lines and lay each one out as runs of one file each; Render then blends the runs into one
 * surface. Every use of an open font goes through Face, whose cache owns the handles and may close
 * an old one when it opens another. The free helpers handle UTF-8, file lookup and pixel blending
 * and keep no state.
 */
#include "engine/backend/sdl/SdlFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Where Debian (and most other systems) keep the Noto fonts.
constexpr const char* kSystemFontDirs[] = {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/noto",
                                           "/usr/share/fonts/google-noto", "/usr/local/share/fonts"};
// The order matters: it becomes the order of the default chain, so the first file wins for a
// character both have.
constexpr const char* kDefaultFiles[] = {"NotoSans-Regular.ttf", "NotoSansThai-Regular.ttf"};

bool IsFile(const fs::path& p) {
    // The error_code overload makes a path that cannot be examined count as no file instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::optional<fs::path> FindFontFile(std::string_view file) {
    if (auto a = Resources::FindAsset("Fonts/" + std::string(file))) return a;
    for (const char* dir : kSystemFontDirs) {
        const fs::path p = fs::path(dir) / std::string(file);
        if (IsFile(p)) return p;
    }
    return std::nullopt;
}

// One code point from UTF-8 at `i`, advancing it; a malformed byte reads as U+FFFD.
char32_t Decode(std::string_view s, std::size_t& i) {
    // Precondition: i < s.size(). At least one byte is consumed per call, so loops over the text
    // always end.
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed; the next call reads it as a fresh
        // start. In E0 B8 41 the first two bytes give U+FFFD and the 41 still reads as 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Values past the Unicode range and UTF-16 surrogates are not characters, so Encode never gets
    // them from here.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// The inverse of Decode, for a code point Decode returned. U+0E01 takes the three-byte branch and
// becomes E0 B8 81.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Marks that sit on the letter before them: they must be shaped in that letter's font.
bool IsCombiningMark(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) ||                       // combining diacritics (decomposed Vietnamese)
           (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) ||
           cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E) ||  // Thai
           (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D;          // variation selectors, joiner
}

// The text split into clusters (a code point and the marks on it), for wrapping between them.
std::vector<std::string> Clusters(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::string cluster;
        Encode(Decode(text, i), cluster);
        while (i < text.size()) {
            // Decodes on a copy of the index to look ahead; i moves only once the code point
            // proves to be a mark. A mark at the very start of the text opens a cluster of its
            // own, since the outer loop takes its first code point unconditionally.
            std::size_t j = i;
            const char32_t next = Decode(text, j);
            if (!IsCombiningMark(next)) break;
            Encode(next, cluster);
            i = j;
        }
        out.push_back(std::move(cluster));
    }
    return out;
}

// Splits at '\n' and drops one '\r' before it. Empty text gives one empty line, and "a\n" gives
// "a" and an empty line. The views point into `text`, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::uint32_t Argb(Uint8 a, Uint8 r, Uint8 g, Uint8 b) {
    // Packs by value in a 32-bit integer, which is how SDL defines ARGB8888, so byte order in
    // memory does not matter.
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// Straight-alpha "over" of an ARGB8888 image onto another at (x, y). SDL's own blend onto a
// transparent image would darken the glyphs' soft edges.
void Over(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    for (int sy = 0; sy < src->h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst->h) continue;
        const auto* srow = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
        auto* drow = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int sx = 0; sx < src->w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            const std::uint32_t s = srow[sx];
            const std::uint32_t sa = s >> 24;
            if (sa == 0) continue;
            const std::uint32_t d = drow[dx];
            const std::uint32_t da = d >> 24;
            // With an opaque source or an empty destination the formula below would give the
            // source back, so the pixel is copied.
            if (sa == 255 || da == 0) {
                drow[dx] = s;
                continue;
            }
            // Out alpha and colour in 0..255 fixed point.
            const std::uint32_t keep = da * (255 - sa) / 255;
            // Worked example: white at alpha 128 over black at alpha 128 gives keep = 128 * 127 /
            // 255 = 63, oa = 191 and a colour of 255 * 128 / 191 = 170. oa is at least sa, which
            // is not 0 here, so the division below is defined, and it cannot exceed 255.
            const std::uint32_t oa = sa + keep;
            const auto mix = [&](int shift) {
                const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                return static_cast<Uint8>((sc * sa + dc * keep) / oa);
            };
            drow[dx] = Argb(static_cast<Uint8>(oa), mix(16), mix(8), mix(0));
        }
    }
}

// The alpha comes from the parameter and c.a is ignored, so a caller can ask for an opaque version
// of a colour. Channels outside 0..1 are clamped first; 0.5 becomes 128.
SDL_Color ToSdl(Color c, float alpha) {
    const auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(alpha)};
}

}  // namespace

SdlFonts::SdlFonts() : SdlFonts(FindDefaultChain()) {}

SdlFonts::SdlFonts(std::vector<fs::path> defaultChain) {
    for (auto& p : defaultChain)
        if (IsFile(p)) _defaultChain.push_back(std::move(p));
    if (_defaultChain.empty())
        Debug::LogError("SdlFonts: no font file found (install fonts-noto-core, or put NotoSans-Regular.ttf in assets/Fonts); text will not be drawn");
}

SdlFonts::~SdlFonts() {
    // The cache is the sole owner of the fonts. TTF_CloseFont needs SDL_ttf still running, so this
    // object must be destroyed before TTF_Quit.
    for (auto& [key, face] : _faces) TTF_CloseFont(face.font);
}

std::vector<fs::path> SdlFonts::FindDefaultChain() {
    std::vector<fs::path> out;
    for (const char* file : kDefaultFiles)
        if (auto p = FindFontFile(file)) out.push_back(*p);
    if (out.empty()) {
        // A last resort that most desktop systems have; it covers Latin and Vietnamese.
        const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (IsFile(dejavu)) out.push_back(dejavu);
    }
    return out;
}

// Size 24 gives 2 pixels; size 5 rounds to 0 and is raised to 1.
int SdlFonts::OutlineWidth(float size) { return std::max(1, static_cast<int>(std::lround(size / 12.f))); }

// Returns a font the cache owns, or null if it cannot be opened. The outline is part of the key
// because it is a setting on the TTF_Font itself: the plain and outlined forms need separate
// handles. Do not keep the pointer for long, as a later call that opens a font may close it.
TTF_Font* SdlFonts::Face(const fs::path& file, int pointSize, int outline) {
    const auto key = std::make_tuple(file.string(), pointSize, outline);
    if (auto it = _faces.find(key); it != _faces.end()) {
        it->second.lastUse = ++_useClock;
        return it->second.font;
    }
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pointSize);
    if (!font) {
        // A failure is not cached, so the next call tries the file again, but the error is logged
        // once per file.
        if (_warned.insert(file.string()).second)
            Debug::LogError("SdlFonts: cannot open " + file.string() + ": " + TTF_GetError());
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // Shaping: harfbuzz places Thai marks well only when it knows the script.
    const std::string stem = file.stem().string();
    TTF_SetFontScriptName(font, stem.find("Thai") != std::string::npos ? "Thai" : "Latn");
    // Makes room before inserting, so the new font cannot be the one evicted. The entry touched
    // last is also spared, which lets Render hold two faces at once.
    if (_faces.size() >= kMaxFaces) {
        auto oldest = std::min_element(_faces.begin(), _faces.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        TTF_CloseFont(oldest->second.font);
        _faces.erase(oldest);
    }
    _faces.emplace(key, FaceEntry{font, ++_useClock});
    return font;
}

const std::vector<fs::path>& SdlFonts::ChainFor(const std::string& font) {
    if (font.empty()) return _defaultChain;
    // Chains are kept per name, including for names that were not found, so the warning below
    // appears once per name. Map nodes do not move, so the returned reference stays valid as more
    // chains are added.
    if (auto it = _chains.find(font); it != _chains.end()) return it->second;
    std::vector<fs::path> chain;
    std::optional<fs::path> file;
    if (Resources::IsSafeRelative(font)) {
        // The first match wins. The empty extension lets a name carry its own: "Foo.ttf" is tried
        // as "Foo.ttf.ttf", "Foo.ttf.otf" and then "Foo.ttf".
        for (const char* ext : {".ttf", ".otf", ""})
            if (!file) file = Resources::FindAsset("Fonts/" + font + ext);
    }
    // If the assets have no match, the name itself may be the path of an existing file.
    if (!file && IsFile(font)) file = fs::path(font);
    if (file)
        chain.push_back(*file);
    else
        Debug::LogWarning("SdlFonts: no font '" + font + "'; using the default font");
    // The default files follow, so a font without Thai or Vietnamese letters still shows them.
    for (const auto& p : _defaultChain)
        if (!file || p != *file) chain.push_back(p);
    return _chains.emplace(font, std::move(chain)).first->second;
}

int SdlFonts::PointSize(const std::vector<fs::path>& chain, float size) {
    // 0 tells callers that nothing can be laid out. Writing the test as !(size > 0) also catches
    // NaN.
    if (chain.empty() || !(size > 0.f) || !std::isfinite(size)) return 0;
    const std::string primary = chain.front().string();
    auto it = _lineRatio.find(primary);
    if (it == _lineRatio.end()) {
        constexpr int kProbe = 100;
        // Probing at a large size keeps the whole-pixel rounding of the font height small in the
        // ratio. If the file cannot be opened the ratio is 1, and it is remembered like a measured
        // one.
        TTF_Font* f = Face(chain.front(), kProbe, 0);
        const float ratio = f ? static_cast<float>(TTF_FontHeight(f)) / kProbe : 1.f;
        it = _lineRatio.emplace(primary, ratio > 0.f ? ratio : 1.f).first;
    }
    // Example: a font 136 pixels tall at 100 points has ratio 1.36, so a size of 32 opens it at 32
    // / 1.36 = 23.5, rounded to 24. Only the first file of the chain decides; fallback fonts use
    // the same point size.
    return std::clamp(static_cast<int>(std::lround(size / it->second)), 1, 2000);
}

std::vector<char32_t> SdlFonts::MissingGlyphs(std::string_view text, const std::string& font) {
    const std::vector<fs::path>& chain = ChainFor(font);
    // Which glyphs a font has does not depend on its size, so any valid size serves. An empty
    // chain leaves no faces, and every character is then reported.
    const int pointSize = PointSize(chain, 24.f);
    std::vector<TTF_Font*> faces;
    for (const auto& file : chain) faces.push_back(Face(file, pointSize, 0));
    std::vector<char32_t> missing;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = Decode(text, i);
        if (cp == U'\n' || cp == U'\r') continue;
        const bool provided = std::any_of(faces.begin(), faces.end(),
                                          [cp](TTF_Font* f) { return f && TTF_GlyphIsProvided32(f, cp); });
        if (!provided && std::find(missing.begin(), missing.end(), cp) == missing.end()) missing.push_back(cp);
    }
    return missing;
}

// Gives each code point the first file in the chain that has it and starts a new run when the file
// changes. Run.face indexes the chain, so the chain must not be empty; Measure and Render ensure
// this by stopping when PointSize returns 0.
std::vector<SdlFonts::Run> SdlFonts::SplitRuns(std::string_view text, const std::vector<fs::path>& chain,
                                                int pointSize) {
    std::vector<Run> runs;
    std::vector<TTF_Font*> faces;
    for (const auto& file : chain) faces.push_back(Face(file, pointSize, 0));
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = Decode(text, i);
        std::size_t face = 0;
        // A mark takes its letter's file even if that file lacks it. At the start of the text
        // there is no letter, and the mark is looked up like any other character.
        if (IsCombiningMark(cp) && !runs.empty()) {
            face = runs.back().face;
        } else {
            bool found = false;
            for (std::size_t f = 0; f < faces.size() && !found; ++f)
                if (faces[f] && TTF_GlyphIsProvided32(faces[f], cp)) {
                    face = f;
                    found = true;
                }
            // A space between letters of another font stays in their run (if that font has one), so a
            // Thai phrase is one run. A glyph no font has shows the first font's missing-glyph box.
            if ((cp == U' ' || cp == 0xA0) && !runs.empty() && faces[runs.back().face] &&
                TTF_GlyphIsProvided32(faces[runs.back().face], cp))
                face = runs.back().face;
        }
        // Example: "Hi", a Thai word and "5", separated by spaces, give three runs if both files
        // have a space: "Hi ", the Thai word with its trailing space, and "5".
        if (runs.empty() || runs.back().face != face) runs.push_back({face, {}});
        Encode(cp, runs.back().text);
    }
    return runs;
}

SdlFonts::Line SdlFonts::Layout(std::string_view text, const std::vector<fs::path>& chain, int pointSize) {
    Line line;
    line.runs = SplitRuns(text, chain, pointSize);
    bool any = false;
    for (const Run& r : line.runs) {
        TTF_Font* f = Face(chain[r.face], pointSize, 0);
        int w = 0, h = 0;
        // A run that cannot be measured keeps width 0 and still gets its entry, so runWidths stays
        // index for index with runs.
        if (f && TTF_SizeUTF8(f, r.text.c_str(), &w, &h) == 0) {
            line.ascent = std::max(line.ascent, TTF_FontAscent(f));
            // Ascent and depth are maximised separately so that all runs share a baseline. Fonts
            // with 30 above and 12 below, and 33 above and 8 below, make a line of 33 + 12 = 45
            // pixels, taller than either.
            line.below = std::max(line.below, TTF_FontHeight(f) - TTF_FontAscent(f));
            any = true;
        }
        line.runWidths.push_back(w);
        line.width += w;
    }
    if (!any && !chain.empty()) {  // an empty line still takes a line's height
        if (TTF_Font* f = Face(chain.front(), pointSize, 0)) {
            line.ascent = TTF_FontAscent(f);
            line.below = TTF_FontHeight(f) - line.ascent;
        }
    }
    return line;
}

std::vector<std::string> SdlFonts::Wrap(std::string_view paragraph, const std::vector<fs::path>& chain,
                                        int pointSize, float maxWidth) {
    // Each candidate line is laid out in full, because its width depends on which fonts its
    // characters fall to and on shaping, not on a sum of fixed letter widths.
    const auto width = [&](const std::string& s) { return static_cast<float>(Layout(s, chain, pointSize).width); };
    std::vector<std::string> lines;
    std::string line;
    // Words at spaces; a word too long for a line (or text with no spaces, as Thai is written) breaks
    // between clusters.
    std::vector<std::string> words;
    {
        std::string word;
        for (char c : paragraph) {
            // Two spaces in a row yield an empty word, which the joining below turns back into
            // both spaces. Leading spaces vanish, since an empty line takes the next word without
            // a separator. Comparing bytes is sound: in UTF-8 a space byte never occurs inside a
            // longer character.
            if (c == ' ') {
                words.push_back(std::move(word));
                word.clear();
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    for (const std::string& word : words) {
        const std::string joined = line.empty() ? word : line + " " + word;
        if (width(joined) <= maxWidth) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        if (width(word) <= maxWidth) {
            line = word;
            continue;
        }
        for (const std::string& cluster : Clusters(word)) {
            // The check for an empty line puts at least one cluster on each line, so a maxWidth
            // narrower than a single letter still makes progress. The last piece stays open and
            // the next word may join it.
            if (!line.empty() && width(line + cluster) > maxWidth) {
                lines.push_back(std::move(line));
                line.clear();
            }
            line += cluster;
        }
    }
    // Pushed even when empty, so a blank paragraph keeps its line.
    lines.push_back(std::move(line));
    return lines;
}

glm::vec2 SdlFonts::Measure(const std::string& text, const std::string& font, float size) {
    const auto& chain = ChainFor(font);
    const int pt = PointSize(chain, size);
    if (pt <= 0) return {0.f, 0.f};
    glm::vec2 out{0.f};
    for (std::string_view l : SplitLines(text)) {
        const Line line = Layout(l, chain, pt);
        out.x = std::max(out.x, static_cast<float>(line.width));
        // Adds the real line heights, which can exceed `size` when a fallback font is taller. An
        // outline's margin is not included.
        out.y += static_cast<float>(line.ascent + line.below);
    }
    return out;
}

SDL_Surface* SdlFonts::Render(const DrawText& text) {
    if (text.text.empty()) return nullptr;
    const auto& chain = ChainFor(text.font);
    const int pt = PointSize(chain, text.size);
    if (pt <= 0) return nullptr;

    std::vector<Line> lines;
    for (std::string_view paragraph : SplitLines(text.text)) {
        if (text.maxWidth > 0.f) {
            // Wrap returns plain strings, so each line is laid out again to get its runs and
            // widths.
            for (const std::string& l : Wrap(paragraph, chain, pt, text.maxWidth)) lines.push_back(Layout(l, chain, pt));
        } else {
            lines.push_back(Layout(paragraph, chain, pt));
        }
    }
    const int margin = text.outline ? OutlineWidth(text.size) : 0;
    int blockW = 0, blockH = 0;
    for (const Line& l : lines) {
        blockW = std::max(blockW, l.width);
        blockH += l.ascent + l.below;
    }
    // Text made only of line breaks has height but no width, and gives no image.
    if (blockW <= 0 || blockH <= 0) return nullptr;
    // With size 24 and an outline the margin is 2, so a 100 by 33 block gets a 104 by 37 image.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, blockW + 2 * margin, blockH + 2 * margin, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Zero is fully transparent, which makes Over copy the first glyph pixel that lands on each
    // spot unchanged.
    SDL_FillRect(out, nullptr, 0);

    const SDL_Color fill = ToSdl(text.color, 1.f);
    // Outlines first, under every glyph, so one run's outline never covers its neighbour's letters.
    for (int pass = text.outline ? 0 : 1; pass < 2; ++pass) {
        const bool outlinePass = pass == 0;
        // Unlike the fill, the outline's own alpha is drawn into the image.
        const SDL_Color colour = outlinePass ? ToSdl(*text.outline, text.outline->a) : fill;
        int y = margin;
        for (const Line& l : lines) {
            int x = margin;
            if (text.align == TextAlign::Center) x += (blockW - l.width) / 2;
            else if (text.align == TextAlign::Right) x += blockW - l.width;
            for (std::size_t r = 0; r < l.runs.size(); ++r) {
                const Run& run = l.runs[r];
                TTF_Font* face = Face(chain[run.face], pt, outlinePass ? margin : 0);
                // Positions come from the plain face in both passes, as Layout's measurements did,
                // so the outline and the fill share one baseline.
                TTF_Font* plain = outlinePass ? Face(chain[run.face], pt, 0) : face;
                if (face && plain && !run.text.empty()) {
                    if (SDL_Surface* s = TTF_RenderUTF8_Blended(face, run.text.c_str(), colour)) {
                        // Over reads pixels as 32-bit ARGB, so any other format must be converted
                        // first. A converted copy is a second surface and is freed separately
                        // below.
                        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                                ? s
                                                : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                        if (argb) {
                            // Lowers a run with a smaller ascent onto the common baseline: in a
                            // line with ascent 33, a font with ascent 30 starts 3 pixels down.
                            const int top = y + l.ascent - TTF_FontAscent(plain);
                            // An outlined glyph image reaches `margin` further out on every side.
                            Over(out, argb, outlinePass ? x - margin : x, outlinePass ? top - margin : top);
                            if (argb != s) SDL_FreeSurface(argb);
                        }
                        SDL_FreeSurface(s);
                    }
                }
                // Advances even if the run was not drawn, so the runs after it stay where Layout
                // measured them.
                x += l.runWidths[r];
            }
            y += l.ascent + l.below;
        }
    }
    return out;
}

}  // namespace engine

/*
 * Turns UTF-8 text into glyphs, measures them and paints them into an ARGB picture with
 * stb_truetype. The constructor fills _chain, which the other methods only read. Text goes through
 * Lines, which calls Shape to pick a face and glyph for each code point and LineWidth to decide
 * where to wrap; Measure and Render both start from its result. Render then paints coverage, grows
 * it into an outline if one is asked for, and mixes the two into pixels. Shape and ScaleFor need a
 * first face, so Measure and Render return early when the chain is empty.
 */
#include "engine/backend/web/WebFonts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"

extern "C" {
#include <stb/stb_truetype.h>
}

namespace engine {

namespace {

// Order matters: the first file that loads sets the line height and baseline, and is the first
// asked for a glyph.
constexpr const char* kDefaultFiles[] = {"NotoSans-Regular", "NotoSansThai-Regular"};

// The next code point of UTF-8 text (U+FFFD for a broken sequence).
int NextCodepoint(std::string_view s, std::size_t& i) {
    // Moving i here, before any check, means even a broken byte is consumed, so a caller's loop
    // always ends. The cast keeps bytes from 0x80 up from turning negative where char is signed.
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following bytes. E0
    // B8 81 gives 0, then 0x38, then 0x0E01.
    int cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed, so it is read again as a new start:
        // E0 41 gives U+FFFD and then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Combining marks stay with the letter before them (Thai vowels and tones, Vietnamese accents).
bool IsMark(int cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

}  // namespace

// One loaded font file. stb_truetype does not copy the file: info points into bytes, so bytes must
// not change or move while the face is in use. The chain holds faces by unique_ptr, which also
// keeps the Glyph::face pointers good when the vector grows.
struct WebFonts::Face {
    std::string bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

WebFonts::WebFonts() {
    for (const char* name : kDefaultFiles) {
        std::optional<std::filesystem::path> file = Resources::FindAsset(std::string("Fonts/") + name + ".ttf");
        if (!file) {
            const std::filesystem::path system = std::filesystem::path("/usr/share/fonts/truetype/noto") / (std::string(name) + ".ttf");
            // With an error_code, exists() does not throw for a folder it cannot look into; the
            // file just counts as absent.
            std::error_code ec;
            if (std::filesystem::exists(system, ec)) file = system;
        }
        if (!file) continue;
        auto bytes = Resources::ReadFile(*file);
        if (!bytes) continue;
        auto face = std::make_unique<Face>();
        // The bytes must be in their final place before data is taken, because InitFont keeps that
        // pointer.
        face->bytes = std::move(*bytes);
        const auto* data = reinterpret_cast<const unsigned char*>(face->bytes.data());
        if (!stbtt_InitFont(&face->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
            Debug::LogError("WebFonts: cannot read " + file->string());
            continue;
        }
        // These are in the font's own units. Descent is normally negative, below the baseline, so
        // ascent - descent is the full height.
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        _chain.push_back(std::move(face));
    }
    if (_chain.empty()) Debug::LogError("WebFonts: no font file found (assets/Fonts/NotoSans-Regular.ttf); text will not be drawn");
}

// Defined here because destroying the unique_ptrs needs the complete Face, which the header only
// declares.
WebFonts::~WebFonts() = default;

// Size 30 gives lround(2.5) = 3; size 5 rounds to 0 and is raised to 1, so an outline never
// vanishes.
int WebFonts::OutlineWidth(float size) { return std::max(1, static_cast<int>(std::lround(size / 12.f))); }

float WebFonts::ScaleFor(const Face& face, float size) const {
    // Every face of the chain is set at the first one's line height, so they share one baseline.
    const Face& first = *_chain.front();
    (void)face;
    // Font units to pixels: with ascent 1000 and descent -300, size 26 gives 26 / 1300 = 0.02. The
    // max keeps a font with no height from dividing by zero.
    return size / static_cast<float>(std::max(1, first.ascent - first.descent));
}

// Gives exactly one glyph per code point, in text order, with no ligatures or reordering. The
// chain must not be empty.
std::vector<WebFonts::Glyph> WebFonts::Shape(std::string_view text) const {
    std::vector<Glyph> out;
    const Face* last = nullptr;
    for (std::size_t i = 0; i < text.size();) {
        const int cp = NextCodepoint(text, i);
        Glyph g;
        g.codepoint = cp;
        // A mark takes the previous glyph's face if that face has it, even when an earlier file in
        // the chain has it too, so letter and mark come from one design. Since last then stays the
        // same, a run of several marks keeps to that face as well.
        if (IsMark(cp) && last && stbtt_FindGlyphIndex(&last->info, cp) != 0) {
            g.face = last;
        } else {
            for (const auto& f : _chain) {
                if (stbtt_FindGlyphIndex(&f->info, cp) != 0) {
                    g.face = f.get();
                    break;
                }
            }
            // No file has the character: the first face stands in, and the lookup below gives
            // index 0, the font's missing-glyph shape.
            if (!g.face) g.face = _chain.front().get();
        }
        g.index = stbtt_FindGlyphIndex(&g.face->info, cp);
        last = g.face;
        out.push_back(g);
    }
    return out;
}

// Adds up advances and kerning just as Render moves its pen; the two must change together, or
// wrapping and alignment will not match what is drawn.
float WebFonts::LineWidth(const std::vector<Glyph>& glyphs, float size) const {
    float w = 0.f;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const float s = ScaleFor(*g.face, size);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&g.face->info, g.index, &advance, &bearing);
        w += static_cast<float>(advance) * s;
        // Glyph indices and kerning tables belong to one file, so a pair from two faces gets no
        // kerning.
        if (i + 1 < glyphs.size() && glyphs[i + 1].face == g.face)
            w += static_cast<float>(stbtt_GetGlyphKernAdvance(&g.face->info, g.index, glyphs[i + 1].index)) * s;
    }
    return w;
}

// Splits at '\n', then wraps paragraphs wider than maxWidth; zero or less turns wrapping off. The
// result has at least one line, which is empty for empty text.
std::vector<std::vector<WebFonts::Glyph>> WebFonts::Lines(std::string_view text, float size, float maxWidth) const {
    std::vector<std::vector<Glyph>> lines;
    std::size_t start = 0;
    // The <= lets a final '\n' open one more, empty line: for "a\n" start becomes 2, equal to the
    // size, and the result is two lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        // Drops the '\r' of a Windows line ending, which would otherwise be shaped as a glyph.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        std::vector<Glyph> glyphs = Shape(paragraph);
        if (maxWidth <= 0.f || LineWidth(glyphs, size) <= maxWidth) {
            lines.push_back(std::move(glyphs));
        } else {
            // Greedy: as many words as fit; a word wider than the line breaks between letters.
            std::vector<std::vector<Glyph>> words(1);
            // Words are stored without their spaces, and this glyph is put back when they are
            // joined. Two spaces in a row make an empty word between them, so both survive inside
            // a line.
            std::optional<Glyph> space;
            for (const Glyph& g : glyphs) {
                if (g.codepoint == ' ') {
                    space = g;
                    words.emplace_back();
                } else {
                    words.back().push_back(g);
                }
            }
            std::vector<Glyph> line;
            for (const auto& word : words) {
                std::vector<Glyph> candidate = line;
                // An empty line takes no space, so a wrapped line does not begin with the space it
                // was broken at.
                if (!candidate.empty() && space) candidate.push_back(*space);
                candidate.insert(candidate.end(), word.begin(), word.end());
                if (LineWidth(candidate, size) <= maxWidth) {
                    line = std::move(candidate);
                    continue;
                }
                if (!line.empty()) lines.push_back(std::move(line));
                // A moved-from vector has no promised contents, so it is emptied before it is used
                // again.
                line.clear();
                if (LineWidth(word, size) <= maxWidth) {
                    line = word;
                    continue;
                }
                for (const Glyph& g : word) {
                    std::vector<Glyph> more = line;
                    more.push_back(g);
                    // A glyph wider than maxWidth still gets a line, because an empty line is
                    // never pushed here. With glyphs 10 wide and maxWidth 25, "abcde" becomes
                    // "ab", "cd" and "e", and "e" stays open for the next word to join.
                    if (!line.empty() && LineWidth(more, size) > maxWidth) {
                        lines.push_back(std::move(line));
                        more = {g};
                    }
                    line = std::move(more);
                }
            }
            lines.push_back(std::move(line));
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

glm::vec2 WebFonts::Measure(const std::string& text, float size) const {
    // Written as a negation so that a NaN size is turned away too.
    if (_chain.empty() || !(size > 0.f)) return {0.f, 0.f};
    const auto lines = Lines(text, size, 0.f);
    float w = 0.f;
    for (const auto& l : lines) w = std::max(w, LineWidth(l, size));
    // The height per line is rounded up as in Render: two lines at size 18.5 are 2 * 19 = 38. The
    // outline's margin is not included.
    return {std::ceil(w), std::ceil(size) * static_cast<float>(lines.size())};
}

WebFonts::Image WebFonts::Render(const DrawText& text) const {
    Image out;
    if (_chain.empty() || text.text.empty() || !(text.size > 0.f)) return out;
    const float size = text.size;
    const auto lines = Lines(text.text, size, text.maxWidth);
    const int margin = text.outline ? OutlineWidth(size) : 0;
    float widest = 0.f;
    for (const auto& l : lines) widest = std::max(widest, LineWidth(l, size));
    const int lineHeight = static_cast<int>(std::ceil(size));
    // The extra column keeps the width at least 1 even when the lines are all empty, as for "\n".
    const int w = static_cast<int>(std::ceil(widest)) + 2 * margin + 1;
    const int h = lineHeight * static_cast<int>(lines.size()) + 2 * margin;
    if (w <= 2 * margin + 1 && lines.size() <= 1 && widest <= 0.f) return out;
    std::vector<std::uint8_t> cover(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const Face& first = *_chain.front();
    const float baseline = static_cast<float>(first.ascent) * ScaleFor(first, size);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        const float lw = LineWidth(line, size);
        float x = static_cast<float>(margin);
        // Lines are aligned within the widest one, not within maxWidth: with widest 100, a line of
        // 60 moves by 20 when centred and by 40 when set right.
        if (text.align == TextAlign::Center) x += (widest - lw) * 0.5f;
        if (text.align == TextAlign::Right) x += widest - lw;
        const float y = static_cast<float>(margin) + static_cast<float>(li) * static_cast<float>(lineHeight) + baseline;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = line[i];
            const float s = ScaleFor(*g.face, size);
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&g.face->info, g.index, &advance, &bearing);
            // The pen's fraction goes into the rasteriser and its whole part into ox. At x = 12.3
            // the glyph is rasterised 0.3 to the right and placed from column 12, which keeps the
            // spacing even. Vertically the baseline is rounded to a whole pixel instead.
            const float fx = x - std::floor(x);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBoxSubpixel(&g.face->info, g.index, s, s, fx, 0.f, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is painted, but the pen still moves on below.
            if (gw > 0 && gh > 0) {
                std::vector<std::uint8_t> glyph(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
                stbtt_MakeGlyphBitmapSubpixel(&g.face->info, glyph.data(), gw, gh, gw, s, s, fx, 0.f, g.index);
                const int ox = static_cast<int>(std::floor(x)) + x0, oy = static_cast<int>(std::lround(y)) + y0;
                for (int gy = 0; gy < gh; ++gy) {
                    const int py = oy + gy;
                    // Glyphs may reach past the picture, for example tall marks on the first line;
                    // those pixels are cut off.
                    if (py < 0 || py >= h) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        const int px = ox + gx;
                        if (px < 0 || px >= w) continue;
                        std::uint8_t& c = cover[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)];
                        // Taking the larger value, not the sum, keeps overlapping glyphs from
                        // overflowing the byte.
                        c = std::max(c, glyph[static_cast<std::size_t>(gy) * static_cast<std::size_t>(gw) + static_cast<std::size_t>(gx)]);
                    }
                }
            }
            x += static_cast<float>(advance) * s;
            if (i + 1 < line.size() && line[i + 1].face == g.face)
                x += static_cast<float>(stbtt_GetGlyphKernAdvance(&g.face->info, g.index, line[i + 1].index)) * s;
        }
    }
    // The outline: the glyphs' coverage grown by a disc of the outline's width.
    std::vector<std::uint8_t> ring;
    if (margin > 0) {
        ring.assign(cover.size(), 0);
        std::vector<std::pair<int, int>> disc;
        // The added margin rounds the disc out to about half a pixel more. Margin 1 allows up to
        // 2, so the diagonals count; margin 2 allows up to 6, so (2,1) at 5 is in and (2,2) at 8
        // is out.
        for (int dy = -margin; dy <= margin; ++dy)
            for (int dx = -margin; dx <= margin; ++dx)
                if (dx * dx + dy * dy <= margin * margin + margin) disc.emplace_back(dx, dy);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t c = cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
                if (c == 0) continue;
                for (const auto& [dx, dy] : disc) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= w || py >= h) continue;
                    std::uint8_t& r = ring[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)];
                    r = std::max(r, c);
                }
            }
    }
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    const std::uint32_t fr = byte(text.color.r), fg = byte(text.color.g), fb = byte(text.color.b);
    const Color oc = text.outline.value_or(Color::Black());
    const std::uint32_t orr = byte(oc.r), og = byte(oc.g), ob = byte(oc.b), oa = byte(oc.a);
    out.width = w;
    out.height = h;
    out.margin = margin;
    out.pixels.resize(cover.size());
    for (std::size_t i = 0; i < cover.size(); ++i) {
        const std::uint32_t a = cover[i];
        // Without an outline o is 0, so the black chosen as a fallback above never shows.
        const std::uint32_t o = ring.empty() ? 0 : ring[i] * oa / 255;
        // The fill over its outline.
        const std::uint32_t alpha = a + o * (255 - a) / 255;
        // A clear pixel must stop here, since mix divides by alpha.
        if (alpha == 0) {
            out.pixels[i] = 0;
            continue;
        }
        // Dividing by alpha gives straight, not premultiplied, colour. A red fill at a = 128 with
        // no outline keeps red 255 at alpha 128; over a solid black outline alpha is 255 and red
        // drops to 128.
        const auto mix = [&](std::uint32_t f, std::uint32_t oc2) { return (f * a + oc2 * o * (255 - a) / 255) / alpha; };
        out.pixels[i] = (alpha << 24) | (mix(fr, orr) << 16) | (mix(fg, og) << 8) | mix(fb, ob);
    }
    return out;
}

}  // namespace engine

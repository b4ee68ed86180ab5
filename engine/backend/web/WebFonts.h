#pragma once
// WebFonts: the game's fonts in the browser, through stb_truetype — measuring text and drawing it into
// a picture, with the desktop's rules: a font is a chain of files tried glyph by glyph (Noto Sans, then
// Noto Sans Thai; the page carries both, packed with the assets as Fonts/*.ttf), a DrawText's size is the
// height of one line in pixels, text wraps at spaces (or, with none, between letters) when maxWidth is
// set and always at '\n', and an outline about a twelfth of the size thick (at least one pixel) is drawn
// around the glyphs, the picture then having that margin on every side.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/RenderList.h"

namespace engine {

class WebFonts {
public:
    // Straight ARGB8888 pixels of a text, its fill colour opaque (the draw applies the colour's alpha).
    struct Image {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        int margin = 0;  // the outline's, on every side
    };

    // The default chain from the assets ("Fonts/<file>.ttf"), else from the system's font folder.
    WebFonts();
    ~WebFonts();
    WebFonts(const WebFonts&) = delete;
    WebFonts& operator=(const WebFonts&) = delete;

    bool available() const { return !_chain.empty(); }
    // Width of the widest line and height of all lines, in pixels, without wrapping.
    glm::vec2 Measure(const std::string& text, float size) const;
    // Nothing drawn (an empty picture) for empty text or with no font.
    Image Render(const DrawText& text) const;
    static int OutlineWidth(float size);

private:
    struct Face;
    struct Glyph {
        const Face* face = nullptr;
        int index = 0;
        int codepoint = 0;
    };
    std::vector<Glyph> Shape(std::string_view text) const;
    float LineWidth(const std::vector<Glyph>& glyphs, float size) const;
    std::vector<std::vector<Glyph>> Lines(std::string_view text, float size, float maxWidth) const;
    float ScaleFor(const Face& face, float size) const;

    std::vector<std::unique_ptr<Face>> _chain;
};

}  // namespace engine

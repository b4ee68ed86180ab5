#pragma once
// WebTextCache: texts drawn into pictures once and reused while they are shown, keyed by everything that
// changes the picture (text, font, size, colours, wrap width, alignment; not the fill's alpha, which the
// draw applies, so fading a label draws it once). Entries not drawn for kEvictAfterFrames frames go.
// WebTextMeasure: the engine's TextMeasure answered by the same fonts, so labels are laid out at the
// size they are drawn.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/render/RenderList.h"

namespace engine {

class WebFonts;

class WebTextCache {
public:
    static constexpr std::uint64_t kEvictAfterFrames = 120;

    struct Entry {
        std::vector<std::uint32_t> pixels;  // premultiplied; empty: nothing to draw
        SoftwareRaster::Runs runs;
        int width = 0, height = 0, margin = 0;
        std::uint64_t lastUse = 0;
    };

    explicit WebTextCache(const WebFonts& fonts) : _fonts(fonts) {}
    const Entry& Get(const DrawText& text);
    void EndFrame();
    std::size_t renders() const { return _renders; }

private:
    const WebFonts& _fonts;
    std::unordered_map<std::string, Entry> _entries;
    std::uint64_t _frame = 0;
    std::size_t _renders = 0;
};

class WebTextMeasure final : public TextMeasure {
public:
    explicit WebTextMeasure(const WebFonts& fonts) : _fonts(fonts) {}
    glm::vec2 Measure(const std::string& text, const std::string& font, float size) const override;

private:
    const WebFonts& _fonts;
};

}  // namespace engine

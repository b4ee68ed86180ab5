#include "engine/render/RenderList.h"

namespace engine {

namespace {
// About half an em per character: close enough for layout tests and headless runs.
class EstimateMeasure final : public TextMeasure {
public:
    glm::vec2 Measure(const std::string& text, const std::string&, float size) const override {
        std::size_t glyphs = 0;
        for (unsigned char c : text)
            if ((c & 0xC0) != 0x80) ++glyphs;  // count UTF-8 lead bytes only
        return {static_cast<float>(glyphs) * size * 0.5f, size};
    }
};

const EstimateMeasure g_estimate;
const TextMeasure* g_current = nullptr;
}  // namespace

const TextMeasure& TextMeasure::Current() { return g_current ? *g_current : g_estimate; }

void TextMeasure::SetCurrent(const TextMeasure* measure) { g_current = measure; }

}  // namespace engine

#pragma once
// SdlTextMeasure: the engine's TextMeasure answered by the real fonts, so the interface lays labels
// out at the size they are drawn. The renderer installs it for as long as it lives (not when no font
// file was found: the estimate then stays).

#include "engine/render/RenderList.h"

namespace engine {

class SdlFonts;

class SdlTextMeasure final : public TextMeasure {
public:
    explicit SdlTextMeasure(SdlFonts& fonts) : _fonts(fonts) {}
    glm::vec2 Measure(const std::string& text, const std::string& font, float size) const override;

private:
    SdlFonts& _fonts;
};

}  // namespace engine

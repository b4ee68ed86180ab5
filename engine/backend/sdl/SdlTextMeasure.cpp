/*
 * Forwards text measuring to a borrowed SdlFonts, which must outlive this object.
 */
#include "engine/backend/sdl/SdlTextMeasure.h"

#include "engine/backend/sdl/SdlFonts.h"

namespace engine {

glm::vec2 SdlTextMeasure::Measure(const std::string& text, const std::string& font, float size) const {
    return _fonts.Measure(text, font, size);
}

}  // namespace engine

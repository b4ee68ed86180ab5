/*
 * Holds the drawing surface's size and dpi as process-wide values that the getters read.
 * SetResolution, SetDpi and Reset change them, and the first two filter their input: a bad size is
 * refused, a bad dpi becomes 0. ParseResolution only turns text into a size and sets nothing.
 */
#include "engine/render/Screen.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_dpi = 0.f;

std::optional<int> PositiveInt(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text: empty text, a leading space or plus, trailing
    // characters and overflow all fail here, as do zero and negatives.
    if (ec != std::errc() || end != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }

bool Screen::SetResolution(int width, int height) {
    if (width <= 0 || height <= 0) {
        Debug::LogWarning("Screen: refused a size of " + std::to_string(width) + " x " + std::to_string(height) +
                          " (both sides must be at least one pixel)");
        return false;
    }
    g_width = width;
    g_height = height;
    return true;
}

void Screen::SetDpi(float dpi) { g_dpi = std::isfinite(dpi) && dpi > 0.f ? dpi : 0.f; }

std::optional<glm::ivec2> Screen::ParseResolution(std::string_view text) {
    // Splits at the first x, so 800x600x2 fails on its second half, 600x2.
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = PositiveInt(text.substr(0, x));
    const auto h = PositiveInt(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return glm::ivec2(*w, *h);
}

void Screen::Reset() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
    g_dpi = 0.f;
}

// The driver reads the screen like any static class ("get Screen width").
FINBITE_REGISTER(RegisterStatic("Screen", [](StaticInfo& s) {
    s.Property("width", &Screen::width)
        .Property("height", &Screen::height)
        .Property("dpi", &Screen::dpi)
        .Method("SetResolution", &Screen::SetResolution);
}))

}  // namespace engine

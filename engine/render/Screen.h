#pragma once
// Screen: the size of the drawing surface in pixels. Headless it is 1334 x 750 unless the --screen
// option says otherwise; the window backend sets it to the window's drawable size and again on every
// resize. Cameras take their aspect and pixel conversions from it.

#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1334;
    static constexpr int kDefaultHeight = 750;

    static int width();
    static int height();
    // Dots per inch, or 0 when the device does not say (always, headless).
    static float dpi();

    // Both sides must be at least one pixel; anything else is refused with a warning and changes nothing.
    static bool SetResolution(int width, int height);
    static void SetDpi(float dpi);
    // Reads "WxH" ("1334x750", "800X600"), the form the --screen option takes; nothing if malformed.
    static std::optional<glm::ivec2> ParseResolution(std::string_view text);
    // Back to the headless defaults (tests).
    static void Reset();
};

}  // namespace engine

/*
 * Turns the desktop app's command-line words into a DesktopOptions in one left-to-right pass,
 * where the first bad option ends parsing with a message. Words it does not recognise are kept in
 * their order for the game.
 */
#include "engine/backend/sdl/DesktopOptions.h"

#include <charconv>

#include "engine/render/Screen.h"

namespace engine {

Result<DesktopOptions> DesktopOptions::Parse(const std::vector<std::string>& args) {
    DesktopOptions o;
    bool atFrameGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word by advancing the loop's own `i`, so the loop does not read the value
        // as an option afterwards. The word is taken whatever it looks like, even if it begins
        // with dashes.
        const auto value = [&](const char* what) -> Result<std::string> {
            if (i + 1 >= args.size()) return Fail(a + " needs " + what);
            return args[++i];
        };
        if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--window") {
            auto v = value("WIDTHxHEIGHT");
            if (!v) return std::move(v).error();
            const auto size = Screen::ParseResolution(*v);
            if (!size) return Fail("--window needs WIDTHxHEIGHT, like 1334x750; got " + *v);
            if (size->x < kMinimumWidth || size->y < kMinimumHeight)
                return Fail("--window needs at least " + std::to_string(kMinimumWidth) + "x" +
                            std::to_string(kMinimumHeight) + ", got " + *v);
            o.windowWidth = size->x;
            o.windowHeight = size->y;
        } else if (a == "--screenshot") {
            auto v = value("a file path");
            if (!v) return std::move(v).error();
            if (v->empty()) return Fail("--screenshot needs a file path");
            o.screenshot = *v;
        } else if (a == "--at-frame") {
            auto v = value("a frame number");
            if (!v) return std::move(v).error();
            int n = -1;
            // from_chars stops at the first character that is no digit, so the `end` check is what
            // refuses trailing text: "12x" would otherwise pass as 12. An empty value fails
            // through `ec`.
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc() || end != v->data() + v->size() || n < 0)
                return Fail("--at-frame needs a frame number of 0 or more, got " + *v);
            o.atFrame = n;
            atFrameGiven = true;
        } else if (a == "--renderer") {
            auto v = value("gpu or raster");
            if (!v) return std::move(v).error();
            if (*v != "gpu" && *v != "raster") return Fail("--renderer needs gpu or raster, got " + *v);
            o.raster = *v == "raster";
        } else {
            o.rest.push_back(a);
        }
    }
    // Checked after the loop so the two options may come in either order. The separate flag is
    // needed because an explicit 1 looks the same as the default.
    if (atFrameGiven && !o.screenshot) return Fail("--at-frame needs --screenshot PATH");
    return o;
}

std::string DesktopOptions::Usage() {
    return "  --fullscreen          fill the screen\n"
           "  --window WxH          the window's size (1334x750)\n"
           "  --screenshot PATH     write a PNG of a frame (headless too), then quit\n"
           "  --at-frame N          the frame the screenshot shows (1)\n"
           "  --renderer R          gpu (the system's, by default) or raster (the game's own, no GL)\n";
}

}  // namespace engine

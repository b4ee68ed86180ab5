#pragma once
// DesktopOptions: the command-line options of the desktop app that the engine's CommandLine leaves
// in `rest`: the window and screenshots. Options it does not know stay in `rest` for the game.
//
//   --fullscreen          fill the screen (desktop resolution)
//   --window WxH          the window's size (1334x750; at least 800x450)
//   --screenshot PATH     write a PNG of frame N (--at-frame, 1 by default), then quit
//   --at-frame N          the frame the screenshot shows (0: the loaded scene before any frame)
//   --renderer gpu|raster the window's drawing: the system's accelerated renderer (gpu, the default) or
//                         our own raster, with no GL (less memory and a faster start where the only GL
//                         is a software one)

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct DesktopOptions {
    static constexpr int kDefaultWidth = 1334;
    static constexpr int kDefaultHeight = 750;
    // The smallest window the game's interface is laid out for: every text a player reads stays legible.
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 450;

    bool fullscreen = false;
    int windowWidth = kDefaultWidth;
    int windowHeight = kDefaultHeight;
    std::optional<std::string> screenshot;
    int atFrame = 1;
    bool raster = false;  // --renderer raster
    std::vector<std::string> rest;

    static Result<DesktopOptions> Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

}  // namespace engine

#pragma once
// SdlWindow: the desktop window, its renderer and the frame loop.
//
// The window is landscape 1334 x 750 unless told otherwise, resizable, high-DPI aware, titled
// "Finbite" with the game's icon (assets/Icon.svg). Screen follows the renderer's drawable size, on
// opening and on every resize, so cameras and the interface see the real pixel count. The renderer is
// accelerated with vsync where the system has one, else SDL's software renderer. With `raster` set the
// window draws with our own SoftwareRaster into a frame in memory, copied to the window's surface on
// each present: no GL at all, so none of a GL driver's memory and start-up (where the only GL is a
// software one, as under Xvfb, this is also the faster path). A resize then makes a new frame.
//
// Run loops until the window is closed: SDL events (each handed to `onEvent`, the input backend's
// single call site, before the frame's input phase reads them), one world step of the real time since
// the last frame (SDL's performance counter, also the world's real clock), the frame's RenderList
// drawn and presented, then a wait to keep to Application::targetFrameRate.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/sdl/FramePacer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/core/Result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace engine {

class RenderList;
class Runtime;

class SdlWindow {
public:
    struct Settings {
        int width = 1334;
        int height = 750;
        // The smallest size a resize may give the window (0: no limit).
        int minimumWidth = 0;
        int minimumHeight = 0;
        bool fullscreen = false;
        std::string title = "Finbite";
        bool vsync = true;
        bool raster = false;  // our own raster into the window's surface, no GL (see above)
    };
    struct RunOptions {
        std::optional<std::string> screenshot;  // a PNG of frame `atFrame`, then the loop ends
        int atFrame = 1;
        std::optional<int> frames;  // the loop ends after this many frames (0: before the first)
        std::function<void(const SDL_Event&)> onEvent;
        std::function<void()> afterFrame;  // after each frame is stepped, before it is drawn
    };

    // Needs SDL started with a real display (SdlSystem).
    static Result<std::unique_ptr<SdlWindow>> Open(const Settings& settings);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Runs frames of the runtime until the window closes, `frames` frames have run, or the screenshot is
    // written (an error if writing it failed).
    Result<void> Run(Runtime& runtime, const RunOptions& options);
    // Ends Run after the current frame.
    void RequestQuit() { _quit = true; }

    // Draws the list now and writes what it shows as a PNG (not presented: the next frame redraws).
    Result<void> Screenshot(const std::string& path, const RenderList& list);
    // Screen's size from the drawable's.
    void SyncScreen();

    SDL_Window* sdlWindow() const { return _window; }
    SdlRenderer& renderer() { return *_renderer; }
    bool drawsWithRaster() const { return _raster != nullptr; }

private:
    SdlWindow() = default;
    void SetIcon();
    // The raster's frame, renderer and SdlRenderer at the window's pixel size, made afresh.
    Result<void> MakeRasterFrame();
    void ReleaseRenderer();
    void Present();
    void HandleEvent(const SDL_Event& e, const RunOptions& options);
    static void Wait(double seconds);

    // How long the first frame (and a screenshot) waits for its pictures to load.
    static constexpr double kFirstFrameWait = 3.0;
    bool _firstDraw = true;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    // With `raster`: the frame drawn into (ARGB8888, the window's pixel size) and the raster drawing it;
    // _sdlRenderer is then a software renderer on _frame that makes the textures.
    SDL_Surface* _frame = nullptr;
    std::unique_ptr<SoftwareRaster> _raster;
    std::unique_ptr<SdlRenderer> _renderer;  // goes before the SDL renderer (and raster) it draws with
    FramePacer _pacer;
    bool _quit = false;
};

}  // namespace engine

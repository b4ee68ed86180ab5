/*
 * Opens a desktop window and runs the game's frames in it, drawing either through a renderer SDL
 * makes for the window or into a surface in memory that is copied to it. Open builds one of the
 * two paths and gives Screen its size; Run then takes events, steps the runtime, draws its render
 * list, presents and waits. Whether _raster is set tells Present and SyncScreen which path they
 * are on. On the raster path a resize replaces the frame, the raster and the renderer together, so
 * a reference from renderer() does not outlive it. _quit ends the loop early.
 */
#include "engine/backend/sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/backend/sdl/SdlRaster.h"
#include "engine/core/Debug.h"
#include "engine/render/RenderList.h"
#include "engine/render/Screen.h"
#include "engine/scene/Resources.h"
#include "engine/time/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace engine {

// Every early return drops w, and its destructor releases whatever was made so far, so the failure
// paths do no cleanup of their own.
Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(const Settings& settings) {
    std::unique_ptr<SdlWindow> w(new SdlWindow);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
    if (!w->_window) return Fail(std::string("cannot open the window: ") + SDL_GetError());
    if (settings.minimumWidth > 0 && settings.minimumHeight > 0)
        SDL_SetWindowMinimumSize(w->_window, settings.minimumWidth, settings.minimumHeight);
    w->SetIcon();

    if (settings.raster) {
        // The window's own surface, not one SDL would back with a GL texture: that would load the GL
        // driver this path is there to leave out (under Xvfb, Mesa's llvmpipe: some 70 MB and 0.3 s).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (auto made = w->MakeRasterFrame(); !made) return std::move(made).error();
        Debug::Log(std::string("SdlWindow: SDL's ") + SDL_GetCurrentVideoDriver() + " video driver, our own raster");
    } else {
        Uint32 accelerated = SDL_RENDERER_ACCELERATED;
        if (settings.vsync) accelerated |= SDL_RENDERER_PRESENTVSYNC;
        w->_sdlRenderer = SDL_CreateRenderer(w->_window, -1, accelerated);
        if (!w->_sdlRenderer) {
            // The reason is logged before the second attempt, which may replace SDL's error text.
            Debug::Log(std::string("SdlWindow: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
            w->_sdlRenderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!w->_sdlRenderer) return Fail(std::string("cannot make a renderer for the window: ") + SDL_GetError());
        SDL_RendererInfo info;
        // The info serves the log alone. Its vsync flag tells what the renderer got, which may
        // differ from what the settings asked for.
        if (SDL_GetRendererInfo(w->_sdlRenderer, &info) == 0)
            Debug::Log(std::string("SdlWindow: SDL's ") + SDL_GetCurrentVideoDriver() + " video driver, " + info.name +
                       " renderer" + ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : ""));
        w->_renderer = std::make_unique<SdlRenderer>(w->_sdlRenderer);
    }
    // This has to follow the renderer's making on either path, as the size is read from the frame
    // or the renderer. It gives Screen a size before the first step, without waiting for a resize
    // event.
    w->SyncScreen();
    return w;
}

// The window goes last because the renderers draw into it.
SdlWindow::~SdlWindow() {
    ReleaseRenderer();
    if (_window) SDL_DestroyWindow(_window);
}

// The order matters: the SdlRenderer draws with both the SDL renderer and the raster, and these
// two work on _frame's pixels, so the surface is freed at the end. Pointers are cleared as they
// go, so a second call finds nothing to do, and the path without a raster simply skips the empty
// members.
void SdlWindow::ReleaseRenderer() {
    _renderer.reset();
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    _sdlRenderer = nullptr;
    _raster.reset();
    if (_frame) SDL_FreeSurface(_frame);
    _frame = nullptr;
}

// Sized in pixels, not window units: a 1334 x 750 window on a display scaled by two gets a 2668 x
// 1500 frame. The old renderer is released first, so after a failure there is none at all and the
// caller must not go on drawing.
Result<void> SdlWindow::MakeRasterFrame() {
    ReleaseRenderer();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(_window, &w, &h);
    if (w <= 0 || h <= 0) return Fail("the window has no pixels to draw into");
    // The textures' own format, which the raster draws in; copied to the window's surface unblended.
    _frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!_frame) return Fail(std::string("cannot make the window's frame: ") + SDL_GetError());
    // SDL blends a surface that has alpha unless told otherwise, and the window's previous picture
    // would show through wherever the frame is not opaque.
    SDL_SetSurfaceBlendMode(_frame, SDL_BLENDMODE_NONE);
    _sdlRenderer = SDL_CreateSoftwareRenderer(_frame);
    if (!_sdlRenderer) {
        // The text is copied before the release, whose SDL calls could change it.
        std::string error = std::string("cannot make a software renderer for the window: ") + SDL_GetError();
        ReleaseRenderer();
        return Fail(error);
    }
    _raster = std::make_unique<SoftwareRaster>(sdlraster::Of(_frame));
    SdlRenderer::Options options;
    options.windowRaster = true;
    _renderer = std::make_unique<SdlRenderer>(_sdlRenderer, std::move(options), _raster.get());
    // Every picture is loaded again for the new renderer: the next frame waits for its own.
    _firstDraw = true;
    return {};
}

void SdlWindow::Present() {
    if (!_raster) {
        SDL_RenderPresent(_sdlRenderer);
        return;
    }
    // Asked for on each present, not kept, because a resize makes SDL's earlier window surface
    // invalid.
    SDL_Surface* shown = SDL_GetWindowSurface(_window);
    if (!shown || SDL_BlitSurface(_frame, nullptr, shown, nullptr) != 0 || SDL_UpdateWindowSurface(_window) != 0) {
        // A failure here is likely to come back every frame, so one warning is logged for the
        // whole process.
        static bool reported = false;
        if (!reported) Debug::LogWarning(std::string("SdlWindow: cannot show the frame: ") + SDL_GetError());
        reported = true;
    }
}

// A missing or unreadable icon is only logged: the window works without it, so nothing is returned
// to Open.
void SdlWindow::SetIcon() {
    const auto file = Resources::FindAsset("Icon.svg");
    const auto text = file ? Resources::ReadFile(*file) : std::nullopt;
    if (!text) {
        Debug::Log("SdlWindow: no assets/Icon.svg; the window keeps the system's icon");
        return;
    }
    // The stream reads straight from text's memory, so text must live until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, 64, 64) : nullptr;
    // The SVG loader leaves the stream open, so it is closed here whether or not an icon came out.
    if (rw) SDL_RWclose(rw);
    if (!icon) {
        Debug::LogWarning(std::string("SdlWindow: cannot draw the icon: ") + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(_window, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
}

void SdlWindow::SyncScreen() {
    int w = 0, h = 0;
    if (_raster) {
        // The frame follows the window; a new size needs a new frame (and its pictures again).
        SDL_GetWindowSizeInPixels(_window, &w, &h);
        // A window with no pixels keeps its old frame, where MakeRasterFrame would fail and end
        // the run.
        if (w <= 0 || h <= 0) return;
        if (w != _frame->w || h != _frame->h) {
            if (auto made = MakeRasterFrame(); !made) {
                Debug::LogError("SdlWindow: " + made.message());
                // The failed rebuild has already released the old renderer. Run checks _quit right
                // after its events, so it leaves before anything draws.
                _quit = true;
                return;
            }
        }
    } else if (SDL_GetRendererOutputSize(_sdlRenderer, &w, &h) != 0) {
        return;
    }
    if (w <= 0 || h <= 0) return;
    if (w != Screen::width() || h != Screen::height()) Screen::SetResolution(w, h);
    // The DPI is read again even when the size is unchanged, as the window may now be on another
    // display. If SDL cannot tell, Screen keeps the value it had.
    float dpi = 0.f;
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0) Screen::SetDpi(dpi);
}

Result<void> SdlWindow::Screenshot(const std::string& path, const RenderList& list) {
    // A picture shows every picture of its frame.
    _renderer->Prefetch(list, kFirstFrameWait);
    _renderer->Draw(list);
    return _renderer->SavePng(path);
}

// The window reacts first and onEvent is called after, so a listener that sees a resize already
// finds Screen at the new size.
void SdlWindow::HandleEvent(const SDL_Event& e, const RunOptions& options) {
    switch (e.type) {
        case SDL_QUIT: _quit = true; break;
        case SDL_WINDOWEVENT:
            // SDL sends this event for size changes made by the program as well as by the user,
            // unlike its RESIZED event.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreen();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) _quit = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: _renderer->ForgetTextures(); break;
        default: break;
    }
    if (options.onEvent) options.onEvent(e);
}

// Waits against a deadline on the performance counter. For 0.0125 s the coarse part is 0.0105 s,
// cut to a 10 ms sleep, and the loop covers the remaining 2.5 ms or whatever the sleep left of it.
void SdlWindow::Wait(double seconds) {
    if (seconds <= 0.0) return;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 until = SDL_GetPerformanceCounter() + static_cast<Uint64>(seconds * static_cast<double>(freq));
    // Sleep most of it; the last two milliseconds in short naps, as sleeps overshoot.
    const double coarse = seconds - 0.002;
    if (coarse > 0.0) SDL_Delay(static_cast<Uint32>(coarse * 1000.0));
    while (SDL_GetPerformanceCounter() < until) SDL_Delay(0);
}

Result<void> SdlWindow::Run(Runtime& runtime, const RunOptions& options) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    // Captures its two numbers by value, so the clock does not depend on Run's locals. It starts
    // near zero with each Run.
    const auto seconds = [freq, start] {
        return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
    };
    runtime.world.SetRealClock(seconds);
    runtime.renderer.SetBuildEveryFrame(true);
    // Cleared here, so a quit requested before Run has no effect.
    _quit = false;
    _pacer.Reset();

    if (options.screenshot && options.atFrame <= 0) {  // the scene as loaded, before any frame
        runtime.renderer.Build();
        return Screenshot(*options.screenshot, runtime.renderer.list());
    }

    double last = seconds();
    bool first = true;
    int run = 0;
    // run counts this call's frames alone, while the screenshot's atFrame is compared with
    // Time::frameCount().
    while (!_quit && !(options.frames && run >= *options.frames)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e, options);
        // Closing the window skips the step. A quit requested during the step or by afterFrame
        // still lets that frame be drawn and presented.
        if (_quit) break;

        const double now = seconds();
        const int rate = Application::targetFrameRate();
        // The first frame has no previous one to measure from: one frame's worth.
        const double delta = first ? 1.0 / (rate > 0 ? rate : Application::kDefaultFrameRate) : now - last;
        first = false;
        last = now;
        runtime.Step(static_cast<float>(delta));
        ++run;
        if (options.afterFrame) options.afterFrame();

        // The first frame waits for its pictures; later ones draw what has arrived (new pictures come
        // in within a frame or two, loaded by the textures' worker).
        if (_firstDraw) _renderer->Prefetch(runtime.renderer.list(), kFirstFrameWait);
        _firstDraw = false;
        _renderer->Draw(runtime.renderer.list());
        if (options.screenshot && Time::frameCount() >= options.atFrame) {
            // Saved before presenting, because SDL does not promise the back buffer's contents
            // after a present.
            auto saved = _renderer->SavePng(*options.screenshot);
            Present();
            return saved;
        }
        Present();
        // The delay is worked out after presenting, so the time spent on the step, the draw and
        // any vsync wait is already on the clock.
        Wait(_pacer.Delay(seconds(), Application::targetFrameRate()));
    }
    return {};
}

}  // namespace engine

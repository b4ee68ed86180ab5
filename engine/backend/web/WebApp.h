#pragma once
// WebApp: the page's frame loop. Each animation frame of the browser: the canvas's shape and the
// device's pixel ratio feed Screen, one world step of the real time since the last frame, the frame's
// RenderList drawn by WebRenderer and shown on the canvas, the saved store copied to the browser's
// storage when it changed.
//
// The canvas is as many pixels as its CSS size times the device pixel ratio, but never more than
// kMaxPixels in all (a phone's screen at three pixels a point would cost the software raster nine times
// a point's worth): past that the pixel ratio is brought down and the browser stretches the picture.
// Screen's DPI follows the pixel ratio used (96 per CSS pixel).
//
// A hidden page runs no frames and is silent; the store is written out as it is hidden and when the page
// goes away. After a pause the first frame counts one frame's time, not the time away.
//
// Frame costs (milliseconds of the step, the draw and the showing, and the frame's number) are kept for
// the page in Module.finbiteFrames (the last kKeptFrames), so a page can measure them.

#include <functional>
#include <memory>
#include <string>

#include "engine/backend/web/WebRenderer.h"

namespace engine {

class Runtime;
class WebStore;

class WebApp {
public:
    static constexpr int kMaxPixels = 1334 * 750;
    static constexpr int kKeptFrames = 600;

    struct Options {
        std::string canvas = "#canvas";
        std::function<void()> afterFrame;  // after each frame is stepped, before it is drawn
    };

    WebApp(Runtime& runtime, WebStore& store, Options options);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Starts the browser's frame loop (returns at once; the page runs it).
    void Start();
    // Screen and the canvas from the canvas's CSS size and the device's pixel ratio.
    void SyncScreen();
    // One frame of `delta` seconds, drawn and shown.
    void Frame(double delta);
    void OnVisibility(bool hidden);

    WebRenderer& renderer() { return _renderer; }
    void Tick();
    // Shows the last drawn frame on the canvas.
    void Present();

private:
    Runtime& _runtime;
    WebStore& _store;
    Options _options;
    WebRenderer _renderer;
    std::vector<std::uint8_t> _rgba;
    double _last = -1.0;
    bool _hidden = false;
};

}  // namespace engine

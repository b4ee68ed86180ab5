/*
 * Runs the game's frames from the browser's animation callback and copies each drawn picture to a
 * canvas. Start hands Tick to the browser; Tick works out the time passed and Frame sizes the
 * screen, steps the runtime, draws, presents and updates the store. Page visibility steers this
 * from outside: while _hidden is set Tick does nothing, and on return a negative _last tells it to
 * forget the time away. The store is also flushed through a global pointer, since the page's call
 * on leaving has no WebApp to name.
 */
#include "engine/backend/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/WebJs.h"
#include "engine/backend/web/WebStore.h"
#include "engine/render/Screen.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Application.h"
#include "engine/time/Time.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace engine {

namespace {

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebApp*>(self)->OnVisibility(e->hidden != 0);
    return EM_FALSE;
}

void TickCallback(void* self) { static_cast<WebApp*>(self)->Tick(); }

WebStore* g_flushStore = nullptr;

}  // namespace

// Called by the page as it goes away.
extern "C" EMSCRIPTEN_KEEPALIVE void finbite_web_flush() {
    // The pointer is null before a WebApp is made and after it is destroyed; a call then does
    // nothing.
    if (g_flushStore) g_flushStore->Flush();
}

WebApp::WebApp(Runtime& runtime, WebStore& store, Options options)
    : _runtime(runtime), _store(store), _options(std::move(options)) {
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibilityChange);
    // Set before finbite_app_init, so the page's flush finds the store from the moment it is
    // hooked up.
    g_flushStore = &_store;
    finbite_app_init();  // and with it a flush as the page goes away
}

WebApp::~WebApp() {
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    g_flushStore = nullptr;
}

void WebApp::OnVisibility(bool hidden) {
    // A repeated notice changes nothing, so sound is suspended and the store flushed once for each
    // hiding.
    if (hidden == _hidden) return;
    _hidden = hidden;
    if (hidden) {
        WebAudio::Suspend();
        _store.Flush();
    } else {
        WebAudio::Resume();
        _last = -1.0;  // the time away is no frame's time
    }
}

void WebApp::SyncScreen() {
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(_options.canvas.c_str(), &cssW, &cssH);
    // A canvas without a layout has no size to follow, and the division below needs a positive
    // area. The negated form also turns away NaN.
    if (!(cssW > 0.0 && cssH > 0.0)) return;
    double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    // The ratio at which the canvas holds exactly kMaxPixels. For 400 x 800 CSS pixels it is about
    // 1.768, so a device ratio of 3 comes down to that and the canvas becomes 707 x 1415. At 2000
    // x 1000 it is about 0.707, so a large canvas gets fewer pixels than CSS gives it.
    const double most = std::sqrt(static_cast<double>(kMaxPixels) / (cssW * cssH));
    ratio = std::max(std::min(ratio, most), std::min(1.0, most));
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    // Setting a canvas's size clears it, even to the same size, so this is done only on a change.
    if (w != Screen::width() || h != Screen::height()) {
        Screen::SetResolution(w, h);
        emscripten_set_canvas_element_size(_options.canvas.c_str(), w, h);
    }
    Screen::SetDpi(static_cast<float>(96.0 * ratio));
}

void WebApp::Present() {
    const int w = _renderer.width(), h = _renderer.height();
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    _rgba.resize(n * 4);
    const std::uint32_t* src = _renderer.pixels();
    std::uint8_t* dst = _rgba.data();
    std::size_t i = 0;
#if defined(__SSSE3__)
    // 0xAARRGGBB words (bytes B G R A) to the canvas's R G B A, opaque, four pixels a step.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    // The alpha byte is forced to 255 whatever the raster left there: the word 0x80112233, in
    // memory 33 22 11 80, comes out as 11 22 33 FF.
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_or_si128(_mm_shuffle_epi8(p, order), opaque));
    }
#endif
    // Finishes the zero to three pixels left by the four-wide loop, or converts the whole picture
    // where SSSE3 is not compiled in.
    for (; i < n; ++i) {
        const std::uint32_t p = src[i];
        dst[i * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
        dst[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
        dst[i * 4 + 2] = static_cast<std::uint8_t>(p);
        dst[i * 4 + 3] = 255;
    }
    finbite_present(_options.canvas.c_str(), dst, w, h);
}

// The screen is synced first, so the step and the draw work at the same size. Its cost falls
// outside the three recorded times, as does the store's update.
void WebApp::Frame(double delta) {
    SyncScreen();
    const double t0 = emscripten_get_now();
    _runtime.Step(static_cast<float>(delta));
    if (_options.afterFrame) _options.afterFrame();
    const double t1 = emscripten_get_now();
    _renderer.Draw(_runtime.renderer.list());
    const double t2 = emscripten_get_now();
    Present();
    const double t3 = emscripten_get_now();
    _store.Update();
    finbite_frame_record(static_cast<double>(Time::frameCount()), t1 - t0, t2 - t1, t3 - t2, _renderer.width(), _renderer.height(),
                         kKeptFrames);
}

void WebApp::Tick() {
    if (_hidden) return;
    const double now = emscripten_get_now() / 1000.0;
    const int rate = Application::targetFrameRate();
    const double oneFrame = 1.0 / (rate > 0 ? rate : Application::kDefaultFrameRate);
    // The first frame, and the first after a pause, count one frame's time; a stall counts a quarter
    // of a second at most, as if the game had waited.
    const double delta = _last < 0.0 ? oneFrame : std::min(0.25, now - _last);
    _last = now;
    Frame(delta);
}

void WebApp::Start() {
    _runtime.world.SetRealClock([] { return emscripten_get_now() / 1000.0; });
    _runtime.renderer.SetBuildEveryFrame(true);
    // The first zero leaves the pace to the browser's animation frames; the second lets this call
    // return instead of holding the caller in an endless loop.
    emscripten_set_main_loop_arg(TickCallback, this, 0, 0);
}

}  // namespace engine

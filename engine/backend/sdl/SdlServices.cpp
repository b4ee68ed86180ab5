/*
 * Backs the engine's platform interfaces with SDL calls, kept together in one heap object. The
 * constructor makes each of them current, and their protected overrides do the SDL work. Vibration
 * is the one that runs over time: a request starts its first step, and Update must then be called
 * regularly to carry the pattern on by SDL's tick clock. Destruction cancels the vibration before
 * the objects go.
 */
#include "engine/backend/sdl/SdlServices.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/InterfaceNetworkReachability.h"
#include "engine/platform/LocaleSystemLanguage.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/Vibration.h"

namespace engine {

namespace {

class SdlMessageBox final : public MessageBox {
public:
    explicit SdlMessageBox(SDL_Window* window) : _window(window) {}

protected:
    void Present(std::string_view title, std::string_view text) override {
        // SDL needs null-terminated strings, which a string_view does not promise, so both are
        // copied.
        const std::string t(title), body(text);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, t.c_str(), body.c_str(), _window) != 0)
            Debug::LogWarning("MessageBox: cannot show '" + t + "': " + SDL_GetError());
    }

private:
    SDL_Window* _window;
};

class SdlUrlOpener final : public UrlOpener {
protected:
    bool Launch(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        Debug::LogWarning("UrlOpener: the system cannot open '" + url + "': " + SDL_GetError());
        return false;
    }
};

class SdlAppLifecycle final : public AppLifecycle {
public:
    explicit SdlAppLifecycle(SDL_Window* window) : _window(window) {}

protected:
    void SendToBackground() override {
        if (_window) SDL_MinimizeWindow(_window);
    }

private:
    SDL_Window* _window;
};

// Rumbles every open game controller through the pattern: each step is one rumble call lasting the
// step, and Update starts the next one when the time comes.
class SdlVibration final : public Vibration {
public:
    // Step ends are added to the previous end, not to the current time, so late frames do not
    // stretch the pattern. With steps of 100, 50 and 100 ms started at 1000, an Update at 1160
    // passes the ends at 1100 and 1150 in one call and leaves the third step running until 1250.
    void Update() {
        if (_pattern.empty()) return;
        const Uint64 now = SDL_GetTicks64();
        while (_step < _pattern.size() && now >= _stepEnds) {
            ++_step;
            if (_step < _pattern.size()) Rumble(_pattern[_step]);
            _stepEnds += static_cast<Uint64>(_step < _pattern.size() ? _pattern[_step].milliseconds : 0);
        }
        // No stop call is needed here, since the last rumble runs out by its own duration. The
        // empty pattern makes later Updates return at once.
        if (_step >= _pattern.size()) _pattern.clear();
    }

protected:
    // Replaces whatever pattern was running. The pattern must hold at least one step, as its front
    // is read unchecked.
    void Vibrate(const std::vector<VibrationStep>& pattern) override {
        _pattern = pattern;
        _step = 0;
        _stepEnds = SDL_GetTicks64() + static_cast<Uint64>(pattern.front().milliseconds);
        Rumble(pattern.front());
    }
    void Stop() override {
        _pattern.clear();
        // Zero strength ends a rumble still in progress; clearing the pattern alone would let the
        // current step play out.
        Rumble({0, 0.f});
    }

private:
    static void Rumble(const VibrationStep& step) {
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
        // Clamping keeps the product within 16 bits: 0.5 gives 32767 and anything from 1 up gives
        // 65535.
        const auto strength = static_cast<Uint16>(std::clamp(step.strength, 0.f, 1.f) * 0xFFFF);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            // Only controllers the input backend has open; opening one here would hold it past its removal.
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
                SDL_GameControllerRumble(c, strength, strength, static_cast<Uint32>(step.milliseconds));
        }
    }

    std::vector<VibrationStep> _pattern;
    std::size_t _step = 0;
    Uint64 _stepEnds = 0;
};

}  // namespace

// Lives behind a pointer so that the addresses handed to SetCurrent stay fixed until the
// destructor.
struct SdlServices::Parts {
    explicit Parts(SDL_Window* window) : messageBox(window), lifecycle(window) {}

    SdlMessageBox messageBox;
    SdlUrlOpener urls;
    SdlAppLifecycle lifecycle;
    SdlVibration vibration;
    InterfaceNetworkReachability network;
    LocaleSystemLanguage language;
};

SdlServices::SdlServices(SDL_Window* window) : _parts(std::make_unique<Parts>(window)) {
    MessageBox::SetCurrent(&_parts->messageBox);
    UrlOpener::SetCurrent(&_parts->urls);
    AppLifecycle::SetCurrent(&_parts->lifecycle);
    Vibration::SetCurrent(&_parts->vibration);
    NetworkReachability::SetCurrent(&_parts->network);
    SystemLanguage::SetCurrent(&_parts->language);
}

// Each service hands back to its headless default as it goes.
SdlServices::~SdlServices() {
    // Done in the body, while the vibration object still exists; the members are destroyed only
    // afterwards.
    _parts->vibration.Cancel();
}

void SdlServices::Update() {
    _parts->vibration.Update();
}

}  // namespace engine

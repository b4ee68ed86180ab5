#pragma once
// SdlServices: the desktop's platform services, made current for as long as the object lives.
//
//   MessageBox           SDL_ShowSimpleMessageBox over the window (blocks until dismissed)
//   UrlOpener            SDL_OpenURL, for URLs that pass UrlOpener::Check
//   AppLifecycle         MoveToBackground minimises the window
//   Vibration            rumbles every attached game controller, step by step (Update advances the
//                        pattern); nothing to feel without one
//   NetworkReachability  InterfaceNetworkReachability (the interface list; --network still overrides)
//   SystemLanguage       LocaleSystemLanguage
//
// The base classes record every request in the trace, so a desktop run leaves the same trace as a
// headless one. When this goes, the headless defaults are current again. The window is not owned, must
// outlive this, and may be null (message boxes then have no parent, and there is nothing to minimise).
// Main thread only.

#include <memory>

struct SDL_Window;

namespace engine {

class SdlServices {
public:
    explicit SdlServices(SDL_Window* window);
    ~SdlServices();
    SdlServices(const SdlServices&) = delete;
    SdlServices& operator=(const SdlServices&) = delete;

    // Moves a vibration pattern on to its next step when the current one is over; once per frame.
    void Update();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

}  // namespace engine

#pragma once
// WebServices: the page's platform services, made current for as long as the object lives.
//
//   MessageBox           a dialog drawn over the canvas by the page (it does not stop the game's frames)
//   UrlOpener            a new tab, for https URLs only (a page served over https must not send the
//                        player to a plain-http one); others are refused with a log line
//   AppLifecycle         a page cannot send itself to the background: logged
//   Vibration            navigator.vibrate, where the browser has it: steps of some strength vibrate,
//                        steps of none are pauses (browsers have no strengths)
//   NetworkReachability  navigator.onLine
//   SystemLanguage       navigator.language
//
// The base classes still record every request in the traces. Main thread only.

#include <memory>

namespace engine {

class WebServices {
public:
    WebServices();
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

}  // namespace engine

/*
 * Answers the engine's platform services from a web page. The small subclasses pass requests on to
 * finbite_ functions, except for the lifecycle one, which can only log. The WebServices
 * constructor makes one object of each kind in Parts and registers their addresses as the current
 * services, and the destructor sets those back to null.
 */
#include "engine/backend/web/WebServices.h"


#include <string>
#include <vector>

#include "engine/backend/web/WebJs.h"
#include "engine/backend/web/WebPattern.h"
#include "engine/core/Debug.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/Vibration.h"

namespace engine {

namespace {

class WebMessageBox final : public MessageBox {
protected:
    void Present(std::string_view title, std::string_view text) override {
        // A string_view need not end in a zero byte, which the C call relies on, so both texts are
        // copied into strings first.
        const std::string t(title), body(text);
        finbite_message(t.c_str(), body.c_str());
    }
};

class WebUrlOpener final : public UrlOpener {
protected:
    bool Launch(const std::string& url) override {
        if (url.rfind("https://", 0) != 0) {
            Debug::LogWarning("UrlOpener: the page opens https addresses only, not '" + url + "'");
            return false;
        }
        const int opened = finbite_open_url(url.c_str());
        if (!opened) Debug::LogWarning("UrlOpener: the browser would not open '" + url + "'");
        return opened != 0;
    }
};

class WebAppLifecycle final : public AppLifecycle {
protected:
    void SendToBackground() override { Debug::Log("AppLifecycle: a page cannot send itself to the background"); }
};

class WebVibration final : public Vibration {
protected:
    void Vibrate(const std::vector<VibrationStep>& pattern) override {
        const std::vector<int> durations = VibratePattern(pattern);
        // The vector dies when this method returns, so the pointer is good only during the call.
        finbite_vibrate(durations.data(), static_cast<int>(durations.size()));
    }
    void Stop() override {
        finbite_vibrate_stop();
    }
};

class WebNetwork final : public NetworkReachability {
protected:
    bool Probe() override { return finbite_online() != 0; }
};

class WebLanguage final : public SystemLanguage {
public:
    std::string Name() const override {
        // Zeroed so that FromLocale gets an empty string if nothing is written.
        char tag[64] = {};
        finbite_language(tag, static_cast<int>(sizeof tag));
        return FromLocale(tag);
    }
};

}  // namespace

struct WebServices::Parts {
    WebMessageBox messageBox;
    WebUrlOpener urls;
    WebAppLifecycle lifecycle;
    WebVibration vibration;
    WebNetwork network;
    WebLanguage language;
};

WebServices::WebServices() : _parts(std::make_unique<Parts>()) {
    MessageBox::SetCurrent(&_parts->messageBox);
    UrlOpener::SetCurrent(&_parts->urls);
    AppLifecycle::SetCurrent(&_parts->lifecycle);
    Vibration::SetCurrent(&_parts->vibration);
    NetworkReachability::SetCurrent(&_parts->network);
    SystemLanguage::SetCurrent(&_parts->language);
}

// This body runs before the _parts member is destroyed, so the services are unregistered while
// they still exist.
WebServices::~WebServices() {
    MessageBox::SetCurrent(nullptr);
    UrlOpener::SetCurrent(nullptr);
    AppLifecycle::SetCurrent(nullptr);
    Vibration::SetCurrent(nullptr);
    NetworkReachability::SetCurrent(nullptr);
    SystemLanguage::SetCurrent(nullptr);
}

}  // namespace engine

/*
 * Keeps one process-wide current instance in an atomic pointer and falls back to a do-nothing
 * object when it is null; a request is traced first and then passed to the virtual hook.
 */
#include "engine/platform/AppLifecycle.h"

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace engine {

namespace {

class HeadlessAppLifecycle final : public AppLifecycle {
protected:
    void SendToBackground() override {}
};

AppLifecycle& Headless() {
    static HeadlessAppLifecycle* lifecycle = new HeadlessAppLifecycle;  // never destroyed
    return *lifecycle;
}

}  // namespace

// Clears the pointer only while it still names this object, so destroying a replaced instance
// leaves its successor installed.
AppLifecycle::~AppLifecycle() {
    AppLifecycle* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

AppLifecycle& AppLifecycle::Current() {
    AppLifecycle* current = s_current.load();
    return current ? *current : Headless();
}

void AppLifecycle::SetCurrent(AppLifecycle* lifecycle) {
    s_current.store(lifecycle);
}

void AppLifecycle::MoveToBackground() {
    Trace::Record(kTraceChannel, {{"action", "background"}});
    SendToBackground();
}

}  // namespace engine

/*
 * Sends one configuration to the trace, the debug log and then the implementation's Start. The
 * current instance sits in an atomic pointer, and a local object made on first need stands in when
 * that is null.
 */
#include "engine/platform/Attribution.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Trace.h"
#include "engine/platform/SafeText.h"

namespace engine {

namespace {

class LocalAttribution final : public Attribution {
protected:
    void Start(const AttributionConfig&) override {}
};

Attribution& Default() {
    static LocalAttribution* attribution = new LocalAttribution;  // never destroyed
    return *attribution;
}

}  // namespace

Attribution::~Attribution() {
    Attribution* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

Attribution& Attribution::Current() {
    Attribution* current = s_current.load();
    return current ? *current : Default();
}

void Attribution::SetCurrent(Attribution* attribution) {
    s_current.store(attribution);
}

void Attribution::Initialize(const AttributionConfig& config) {
    // Only the trace and the log get the PrintableText results; Start receives the config exactly
    // as given.
    const std::string token = PrintableText(config.appToken);
    const std::string environment = PrintableText(config.environment);
    Trace::Record(kTraceChannel, {{"appToken", token}, {"environment", environment}});
    Debug::Log("Attribution: initialised for app " + token + " (" + environment + ")");
    // Set before Start, so an implementation already sees initialized() as true inside it.
    _initialized = true;
    Start(config);
}

}  // namespace engine

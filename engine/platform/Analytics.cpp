/*
 * Routes both LogEvent forms through Log, which cleans the text, records the event in the trace
 * and then hands it to the implementation's Write if collection is on. The current implementation
 * is held by a pointer that is not owned; when it is null, a built-in one whose Write does nothing
 * takes over.
 */
#include "engine/platform/Analytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/SafeText.h"

namespace engine {

namespace {

class HeadlessAnalytics final : public Analytics {
public:
    void CheckAndFixDependencies(CheckCallback onDone) override {
        if (onDone) onDone(AnalyticsDependency::Available);
    }

protected:
    void Write(const std::string&, const std::string&, int) override {}
};

Analytics& Headless() {
    static HeadlessAnalytics* analytics = new HeadlessAnalytics;  // never destroyed
    return *analytics;
}

}  // namespace

std::string_view NameOf(AnalyticsDependency status) {
    switch (status) {
        case AnalyticsDependency::Available: return "Available";
        case AnalyticsDependency::UnavailableDisabled: return "UnavailableDisabled";
        case AnalyticsDependency::UnavailableInvalid: return "UnavailableInvalid";
        case AnalyticsDependency::UnavailablePermission: return "UnavailablePermission";
        case AnalyticsDependency::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

Analytics::~Analytics() {
    Analytics* self = this;
    // The exchange fails when another implementation has been installed since, and leaves that one
    // current.
    s_current.compare_exchange_strong(self, nullptr);
}

Analytics& Analytics::Current() {
    Analytics* current = s_current.load();
    return current ? *current : Headless();
}

void Analytics::SetCurrent(Analytics* analytics) {
    s_current.store(analytics);
}

void Analytics::LogEvent(std::string_view name) {
    // The false flag, not the empty name, marks an event without a parameter: LogEvent("x", "", 0)
    // still records "param" and "value".
    Log(name, {}, 0, false);
}

void Analytics::LogEvent(std::string_view name, std::string_view parameter, int value) {
    Log(name, parameter, value, true);
}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    _collect = enabled;
}

void Analytics::Log(std::string_view name, std::string_view parameter, int value, bool hasParameter) {
    // Cleaned before the record is built, because nlohmann::json throws on invalid UTF-8 when it
    // writes text out.
    const std::string safeName = ValidUtf8(name);
    const std::string safeParameter = hasParameter ? ValidUtf8(parameter) : std::string();
    nlohmann::json record{{"name", safeName}};
    if (hasParameter) {
        record["param"] = safeParameter;
        record["value"] = value;
    }
    if (!_collect) record["collected"] = false;
    Trace::Record(Trace::kEvents, std::move(record));
    if (_collect) Write(safeName, safeParameter, value);
}

}  // namespace engine

#pragma once
// Analytics: named play events, each with at most one integer parameter, for the game's makers to learn
// how it is played. The service first checks that it can work (CheckAndFixDependencies); the game sends
// events only once that says Available.
//
// Every event that reaches LogEvent is recorded in the "events" trace as {"name"} or {"name", "param",
// "value"} (+ "collected": false while collection is switched off), whatever the implementation does
// with it. Current() is never null: the headless default is available and only records. The desktop
// installs a JsonLinesAnalytics; tests a RecordingAnalytics. An implementation destroyed while current
// hands back to the headless one. Main thread only, except where an implementation says otherwise.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class AnalyticsDependency { Available, UnavailableDisabled, UnavailableInvalid, UnavailablePermission, UnavailableOther };

std::string_view NameOf(AnalyticsDependency status);

class Analytics {
public:
    using CheckCallback = std::function<void(AnalyticsDependency)>;

    Analytics() = default;
    virtual ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    static Analytics& Current();
    // Null puts the headless default back.
    static void SetCurrent(Analytics* analytics);

    // The answer may come on any thread, before or after this returns.
    virtual void CheckAndFixDependencies(CheckCallback onDone) = 0;

    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, std::string_view parameter, int value);
    // Off: events are recorded in the trace but not kept by the service.
    void SetAnalyticsCollectionEnabled(bool enabled);
    bool collectionEnabled() const { return _collect; }

protected:
    // Only while collection is on. `parameter` is empty for an event without one. Text is valid UTF-8.
    virtual void Write(const std::string& name, const std::string& parameter, int value) = 0;

private:
    void Log(std::string_view name, std::string_view parameter, int value, bool hasParameter);

    bool _collect = true;
    static inline std::atomic<Analytics*> s_current = nullptr;
};

}  // namespace engine

#pragma once
// AppLifecycle: what the game may ask of the application itself. The back button on the title
// screen sends the game to the background rather than quitting it, as mobile players expect; on the
// desktop that is minimising the window.
//
// Every request is recorded in the "lifecycle" trace as {"action": "background"}, whatever the
// implementation does with it. Current() is never null: the headless default only records. An
// implementation destroyed while current hands back to the headless one.

#include <atomic>
#include <string_view>

namespace engine {

class AppLifecycle {
public:
    static constexpr std::string_view kTraceChannel = "lifecycle";

    AppLifecycle() = default;
    virtual ~AppLifecycle();
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    static AppLifecycle& Current();
    // Null puts the headless default back.
    static void SetCurrent(AppLifecycle* lifecycle);

    void MoveToBackground();

protected:
    virtual void SendToBackground() = 0;

private:
    static inline std::atomic<AppLifecycle*> s_current = nullptr;
};

}  // namespace engine

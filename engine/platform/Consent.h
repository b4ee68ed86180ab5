#pragma once
// Consent: the player's answer to whether the game may keep a record of how it is played. The game
// first updates what the service knows, then asks it to show its form when an answer is needed; once
// that is done, CanRequestAds says whether advertising may be asked for and AnalyticsAllowed whether
// play events may be kept.
//
// Current() is never null. The headless default needs no form: its updates succeed, ads may be
// requested and analytics is allowed. The desktop installs a StoredConsent, which asks once through a
// ConsentPrompt and keeps the answer; tests a RecordingConsent. An implementation destroyed while
// current hands back to the headless one. Callbacks may come on any thread.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct ConsentError {
    int code = 0;
    std::string message;
};

struct ConsentRequest {
    bool tagForUnderAgeOfConsent = false;
};

class Consent {
public:
    // Empty when the step succeeded.
    using Callback = std::function<void(std::optional<ConsentError>)>;

    Consent() = default;
    virtual ~Consent();
    Consent(const Consent&) = delete;
    Consent& operator=(const Consent&) = delete;

    static Consent& Current();
    // Null puts the headless default back.
    static void SetCurrent(Consent* consent);

    virtual void RequestConsentInfoUpdate(const ConsentRequest& request, Callback onDone) = 0;
    // Shows the form when an answer is still needed; calls back at once when none is.
    virtual void LoadAndShowConsentFormIfRequired(Callback onDone) = 0;
    virtual bool CanRequestAds() const = 0;
    virtual bool AnalyticsAllowed() const = 0;

private:
    static inline std::atomic<Consent*> s_current = nullptr;
};

// What shows a consent question to the player: the game's own panel. `answer(true)` allows.
class ConsentPrompt {
public:
    virtual ~ConsentPrompt();
    // False when nothing can be shown now.
    virtual bool Ask(std::function<void(bool allowed)> answer) = 0;

    static ConsentPrompt* Current() { return s_current.load(); }
    static void SetCurrent(ConsentPrompt* prompt) { s_current.store(prompt); }

private:
    static inline std::atomic<ConsentPrompt*> s_current = nullptr;
};

}  // namespace engine

/*
 * Supplies a fallback that answers consent requests at once on the caller's thread and permits
 * everything, plus the destructors that withdraw an object from its atomic current pointer.
 * Consent resolves to that fallback when none is installed; ConsentPrompt has none, so its current
 * pointer may be null.
 */
#include "engine/platform/Consent.h"

namespace engine {

namespace {

class NoConsentNeeded final : public Consent {
public:
    void RequestConsentInfoUpdate(const ConsentRequest&, Callback onDone) override {
        if (onDone) onDone(std::nullopt);
    }
    void LoadAndShowConsentFormIfRequired(Callback onDone) override {
        if (onDone) onDone(std::nullopt);
    }
    bool CanRequestAds() const override { return true; }
    bool AnalyticsAllowed() const override { return true; }
};

Consent& Headless() {
    static NoConsentNeeded* consent = new NoConsentNeeded;  // never destroyed
    return *consent;
}

}  // namespace

Consent::~Consent() {
    // On a mismatch compare_exchange_strong writes the stored pointer into its first argument, so
    // it needs a modifiable local.
    Consent* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

Consent& Consent::Current() {
    Consent* current = s_current.load();
    return current ? *current : Headless();
}

void Consent::SetCurrent(Consent* consent) {
    s_current.store(consent);
}

ConsentPrompt::~ConsentPrompt() {
    ConsentPrompt* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

}  // namespace engine

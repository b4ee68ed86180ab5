#pragma once
// StoredConsent: the player's answer asked once, through the game's ConsentPrompt, and kept in the saved
// store ("Consent_Analytics": 1 allowed, 0 declined; absent until answered). The update step has nothing
// to fetch and succeeds at once. The form is shown only while there is no answer; with no prompt to show
// it, the form step fails and the game goes on without the answer (nothing is collected). Once answered,
// ads may be requested (the house videos track nothing) and AnalyticsAllowed is the answer itself.

#include <string_view>

#include "engine/platform/Consent.h"

namespace engine {

class StoredConsent final : public Consent {
public:
    static constexpr std::string_view kKey = "Consent_Analytics";

    StoredConsent();

    bool Answered() const;
    // Forgets the answer, so the next start asks again.
    static void Forget();

    void RequestConsentInfoUpdate(const ConsentRequest& request, Callback onDone) override;
    void LoadAndShowConsentFormIfRequired(Callback onDone) override;
    bool CanRequestAds() const override { return Answered(); }
    bool AnalyticsAllowed() const override;
};

}  // namespace engine

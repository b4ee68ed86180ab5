/*
 * Keeps the player's yes or no under one preference key and asks through the current ConsentPrompt
 * while that key is absent. A refusal is stored as 0, so it counts as answered just like a yes and
 * is not asked again until Forget deletes the key.
 */
#include "engine/platform/StoredConsent.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/store/Prefs.h"

namespace engine {

StoredConsent::StoredConsent() {
    SetCurrent(this);
}

bool StoredConsent::Answered() const {
    return Prefs::HasKey(kKey);
}

void StoredConsent::Forget() {
    Prefs::DeleteKey(kKey);
}

bool StoredConsent::AnalyticsAllowed() const {
    // The default 0 makes an unanswered question read as not allowed.
    return Prefs::GetInt(kKey, 0) == 1;
}

void StoredConsent::RequestConsentInfoUpdate(const ConsentRequest&, Callback onDone) {
    if (onDone) onDone(std::nullopt);
}

void StoredConsent::LoadAndShowConsentFormIfRequired(Callback onDone) {
    if (Answered()) {
        if (onDone) onDone(std::nullopt);
        return;
    }
    ConsentPrompt* prompt = ConsentPrompt::Current();
    // Captures onDone by copy, because the failure branch below still needs it after answer has
    // been moved away.
    auto answer = [onDone](bool allowed) {
        Prefs::SetInt(kKey, allowed ? 1 : 0);
        Prefs::Save();
        Debug::Log(std::string("Consent: the player ") + (allowed ? "allowed" : "declined") + " play statistics");
        if (onDone) onDone(std::nullopt);
    };
    if (!prompt || !prompt->Ask(std::move(answer))) {
        if (onDone) onDone(ConsentError{1, "nothing can show the consent form"});
    }
}

}  // namespace engine

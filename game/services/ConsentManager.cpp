/*
 * Chains two asynchronous requests, an information update and then the form, and brings their
 * result to the main thread through one shared atomic. CheckConsentForm keeps the continuation and
 * sends the first request; the callbacks only log and write a LoadType. Update polls that value
 * each frame, and the first one other than None ends the step.
 */
#include "game/services/ConsentManager.h"

#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/platform/Consent.h"

namespace game {

namespace {

const char* NameOf(ConsentManager::LoadType value) {
    switch (value) {
        case ConsentManager::LoadType::None: return "None";
        case ConsentManager::LoadType::UpdateFailed: return "UpdateFailed";
        case ConsentManager::LoadType::GatheringFailed: return "GatheringFailed";
        case ConsentManager::LoadType::Gathered: return "Gathered";
    }
    return "None";
}

}  // namespace

void ConsentManager::CheckConsentForm(std::function<void(bool)> action) {
    CallBackDone = std::move(action);
    // The service may answer on its own threads: the outcome is an atomic the next frame reads, shared
    // with the callbacks so one that answers after this component is gone touches nothing of it.
    std::shared_ptr<std::atomic<LoadType>> outcome = _LoadType;
    // Copying the shared pointer into the lambda keeps the atomic alive for as long as a callback
    // holds it; capturing `this` instead would dangle once the component is destroyed.
    auto set = [outcome](LoadType value) { outcome->store(value); };
    engine::ConsentRequest request;
    request.tagForUnderAgeOfConsent = false;
    engine::Consent::Current().RequestConsentInfoUpdate(request, [set](std::optional<engine::ConsentError> error) {
        if (error) {
            engine::Debug::LogError("Consent: the consent information could not be updated: " + error->message);
            set(LoadType::UpdateFailed);
            return;
        }
        engine::Consent::Current().LoadAndShowConsentFormIfRequired([set](std::optional<engine::ConsentError> formError) {
            if (formError) {
                engine::Debug::LogError("Consent: the consent form failed: " + formError->message);
                set(LoadType::GatheringFailed);
                return;
            }
            // Asked only after the form step has finished without an error, because the player's
            // answer there can change the result.
            if (engine::Consent::Current().CanRequestAds()) set(LoadType::Gathered);
        });
    });
}

void ConsentManager::Update() {
    const LoadType outcome = _LoadType->load();
    if (outcome == LoadType::None) return;
    engine::Debug::Log(std::string("Consent: ") + NameOf(outcome));
    SetEnabled(false);
    _LoadType->store(LoadType::None);
    if (CallBackDone) {
        // A moved-from std::function has no guaranteed state, so the member is emptied explicitly.
        // Doing both before the call lets the continuation set a new CallBackDone without it being
        // wiped afterwards.
        std::function<void(bool)> done = std::move(CallBackDone);
        CallBackDone = {};
        // The argument is false for all three outcomes, so the continuation cannot tell gathered
        // consent from a failure by it.
        done(false);
    }
}

void ConsentManager::Reflect(engine::TypeInfo<ConsentManager>& t) {
    engine::RegisterEnum<LoadType>("ConsentManager.LoadType", {{"None", LoadType::None},
                                                               {"UpdateFailed", LoadType::UpdateFailed},
                                                               {"GatheringFailed", LoadType::GatheringFailed},
                                                               {"Gathered", LoadType::Gathered}});
    // Called through reflection, CheckConsentForm passes an empty action: the outcome is then
    // logged and cleared, and nothing is called.
    t.Property("_LoadType", [](const ConsentManager& m) { return m._LoadType->load(); })
        .Property("CallBackDone", [](const ConsentManager& m) { return static_cast<bool>(m.CallBackDone); })
        .Method("CheckConsentForm", [](ConsentManager& m) { m.CheckConsentForm({}); });
}

FINBITE_REGISTER_COMPONENT(ConsentManager)

}  // namespace game

/*
 * Holds the pointer to the current ad service, which it does not own, and falls back to a built-in
 * one that answers through the callback before returning, with a not-ready status or an error.
 */
#include "engine/platform/AdService.h"

namespace engine {

namespace {

class NoAdNetwork final : public AdService {
public:
    void SetRaiseAdEventsOnMainThread(bool) override {}
    void Initialize(InitCallback onDone) override {
        if (onDone) onDone({{"none", false, "no advertising network in this build"}});
    }
    void LoadRewardedAd(const std::string&, LoadCallback onLoaded) override {
        if (onLoaded) onLoaded(nullptr, AdError{3, "no advertising network in this build"});
    }
};

AdService& Headless() {
    static NoAdNetwork* service = new NoAdNetwork;  // never destroyed
    return *service;
}

}  // namespace

AdService::~AdService() {
    AdService* self = this;
    // Clears the pointer only while it still names this service, so a replacement already
    // installed stays current.
    s_current.compare_exchange_strong(self, nullptr);
}

AdService& AdService::Current() {
    AdService* current = s_current.load();
    return current ? *current : Headless();
}

void AdService::SetCurrent(AdService* service) {
    s_current.store(service);
}

}  // namespace engine

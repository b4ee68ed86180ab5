/*
 * Creates the platform services and owns them for its own lifetime. The house ad service is made
 * for both kinds of run, the other four for Desktop only.
 */
#include "game/services/LocalServices.h"

#include "engine/platform/FileRemoteConfig.h"
#include "engine/platform/HouseAdService.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/LocaleSystemLanguage.h"
#include "engine/platform/StoredConsent.h"

namespace game {

LocalServices::LocalServices(engine::World& world, Kind kind)
    : _ads(std::make_unique<engine::HouseAdService>(world, engine::HouseAdSettings::Load())) {
    // In a headless run the remaining pointers stay null and the current system language is left
    // as it was.
    if (kind != Kind::Desktop) return;
    _analytics = std::make_unique<engine::JsonLinesAnalytics>();
    _config = std::make_unique<engine::FileRemoteConfig>();
    _consent = std::make_unique<engine::StoredConsent>();
    _language = std::make_unique<engine::LocaleSystemLanguage>();
    // Only a raw pointer is handed over; _language keeps ownership.
    engine::SystemLanguage::SetCurrent(_language.get());
}

// Each service hands the headless default back as it goes.
LocalServices::~LocalServices() = default;

}  // namespace game

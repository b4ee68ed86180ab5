/*
 * Reads the service identifiers from a JSON text asset into a plain struct. Load fetches the text
 * and Parse turns it into settings; neither reports failure to the caller, who gets defaults and
 * finds the reason in the log.
 */
#include "game/services/ServiceSettings.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"

namespace game {

ServiceSettings ServiceSettings::Load() {
    const std::optional<std::string> text = engine::Resources::LoadText(kAsset);
    if (!text) {
        engine::Debug::LogWarning("ServiceSettings: no \"" + std::string(kAsset) +
                                  "\" asset; the services start without identifiers");
        return {};
    }
    return Parse(*text, kAsset);
}

ServiceSettings ServiceSettings::Parse(std::string_view text, std::string_view source) {
    ServiceSettings s;
    // With exceptions switched off, malformed text yields a discarded value, which the next check
    // turns into defaults.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Debug::LogWarning("ServiceSettings: " + std::string(source) +
                                  " is not a JSON object; the services start without identifiers");
        return s;
    }
    const auto read = [&](const char* key, std::string& into) {
        const auto it = j.find(key);
        // An absent key passes without a warning and keeps the member's default, so
        // attributionEnvironment stays "production".
        if (it == j.end()) return;
        if (!it->is_string()) {
            engine::Debug::LogWarning("ServiceSettings: " + std::string(source) + " \"" + key + "\" is not a string");
            return;
        }
        into = it->get<std::string>();
    };
    read("adsAppId", s.adsAppId);
    read("rewardedUnitId", s.rewardedUnitId);
    read("interstitialUnitId", s.interstitialUnitId);
    read("bannerUnitId", s.bannerUnitId);
    read("attributionAppToken", s.attributionAppToken);
    read("attributionEnvironment", s.attributionEnvironment);
    return s;
}

}  // namespace game

#pragma once
// ServiceSettings: the identifiers the platform services are started with (the advertising app and its
// ad units, the attribution app). They are settings, not code: the text asset "Settings/Services"
// (Resources/Settings/Services.json) holds them, and a phone build ships its vendors' identifiers there.
//
//   { "adsAppId": "...", "rewardedUnitId": "...", "interstitialUnitId": "...", "bannerUnitId": "...",
//     "attributionAppToken": "...", "attributionEnvironment": "production" }
//
// A missing asset, a damaged one or a key that is not a string leaves that identifier empty, with one
// warning: the services then start with no identifier, as they would on a build that was never set up.

#include <string>
#include <string_view>

namespace game {

struct ServiceSettings {
    static constexpr std::string_view kAsset = "Settings/Services";

    std::string adsAppId;
    std::string rewardedUnitId;
    std::string interstitialUnitId;
    std::string bannerUnitId;
    std::string attributionAppToken;
    std::string attributionEnvironment = "production";

    static ServiceSettings Load();
    // From the asset's text; `source` names it in warnings.
    static ServiceSettings Parse(std::string_view text, std::string_view source);
};

}  // namespace game

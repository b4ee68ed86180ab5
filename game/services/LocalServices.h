#pragma once
// LocalServices: the desktop's own platform services, made current for as long as this lives. The
// house rewarded videos run in every mode (their clock is the frame's, so a headless run stays the same
// run); a desktop run adds the analytics files, the remote configuration file and the consent asked once.
// Headless runs and driver scripts keep the headless defaults for those, so nothing they do depends on
// files in the data folder. The screens that show these services (the video, the consent panel, the
// rating panel, the leaderboard) live in the global interface object and install themselves.

#include <memory>

namespace engine {
class FileRemoteConfig;
class HouseAdService;
class JsonLinesAnalytics;
class LocaleSystemLanguage;
class StoredConsent;
class World;
}  // namespace engine

namespace game {

class LocalServices {
public:
    enum class Kind { Headless, Desktop };

    LocalServices(engine::World& world, Kind kind);
    ~LocalServices();
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

private:
    std::unique_ptr<engine::HouseAdService> _ads;
    std::unique_ptr<engine::JsonLinesAnalytics> _analytics;
    std::unique_ptr<engine::FileRemoteConfig> _config;
    std::unique_ptr<engine::StoredConsent> _consent;
    std::unique_ptr<engine::LocaleSystemLanguage> _language;
};

}  // namespace game

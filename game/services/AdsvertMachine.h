#pragma once
// AdsvertMachine: the one app-wide service through which every screen logs analytics events and asks
// for a rewarded video. It also carries three pieces of app-wide state that have nothing to do with
// advertising: the game mode chosen on the title screen, the back-key queue and the launch count.
//
// CreateSelf() makes it before the first scene loads (the app calls it) and picks the interface
// language from the system language. Its start step counts the launch and runs the start-up chain once
// per launch: the frame rate, the global interface object "UIGlobal", then the consent step
// (ConsentManager), and when that reports back: attribution, analytics with the remote configuration
// fetch, and the ad adapter (AdNetworkAdapter). Every service's answer is brought to the main thread
// before it touches the facade.
//
// Until analytics is ready every event is dropped without a word; until the adapter exists every
// rewarded-video request answers false and calls nothing. No interstitial, banner or app-open
// advertising is ever shown: the break points only tell the waiting screen to go on.
//
// Reached as Singleton<AdsvertMachine>::Instance(); screens that should also work with a stand-in
// look up IStageFacade in the loaded scenes (Find). Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/RemoteConfig.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/Singleton.h"
#include "game/stage/StageEnums.h"

namespace game {

class AdNetworkAdapter;

class AdsvertMachine : public Singleton<AdsvertMachine>, public IStageFacade {
public:
    static void Reflect(engine::TypeInfo<AdsvertMachine>& t);

    // The resource instantiated at start: the global interface object that holds the shop.
    static constexpr std::string_view UIGlobalResource = "UIGlobal";
    static constexpr int TargetFrameRate = 60;
    // Remote configuration defaults, and the least placement interval it may set.
    static constexpr AdsType DefaultAdsType = AdsType::House;
    static constexpr int DefaultAdsInterval = 45;
    static constexpr int ShortestAdsInterval = 9;
    static constexpr int ReplacedAdsInterval = 60;

    // Creates the service on an object named "AdsvertMachine" kept across scene loads, and sets the
    // interface language. Run once before the first scene; a second call finds the first service.
    static AdsvertMachine* CreateSelf();
    // "Indo" for Indonesian, "Thai", "Viet" for Vietnamese, "Eng" for every other system language.
    static std::string LanguageFor(std::string_view systemLanguage);

    // The facade a caller should use: a stand-in placed in the loaded scenes (tests) when there is one,
    // else the service if it was created. Null when neither exists.
    static IStageFacade* Find();

    // ---- fields, in declaration order ----
private:
    GameMode _currentGameMode = GameMode::Normal;

public:
    engine::AnalyticsDependency dependencyStatus = engine::AnalyticsDependency::UnavailableOther;
    bool isAnalyticsInitialized = false;

private:
    // Settings (ServiceSettings), read at start.
    std::string _adsAppId;
    std::string _rewardedUnitId;
    std::string _interstitialUnitId;
    std::string _bannerUnitId;

public:
    AdsType TitleAdsType = DefaultAdsType;
    AdsType EndingAdsType = DefaultAdsType;
    AdsType RewardAdsType = DefaultAdsType;
    AdsType BannerAdsType = DefaultAdsType;
    int TimeCallAdsTitle = DefaultAdsInterval;
    int TimeCallAdsEnding = DefaultAdsInterval;
    int TimeEnterTitle = 0;
    int TimeEnterEnding = 0;

private:
    engine::Ref<AdNetworkAdapter> _adapter;
    // The callback of the rewarded-video request in flight: it hears one result, at most once.
    RewardCallback TempRewardvideoCallback;

public:
    bool IsInit = false;
    // The back-key queue; the last element is the one the back key addresses.
    std::vector<engine::Ref<engine::GameObject>> BackBtnQueue;

    // ---- IStageFacade ----
    void LogEvent(std::string_view eventValue) override;
    // An empty parameter name logs the event by its name alone.
    void LogEvent(std::string_view eValue, std::string_view pValue, int iValue) override;
    bool ShowRewardVideoAds(RewardCallback completeDelegate) override;
    bool IsRewardVideoAvaiable() const override;
    bool ShowTitleAds() override;
    bool ShowEndingAds() override;
    void CloseInterstitialAds() override;
    void AddToBackQueue(engine::GameObject* obj) override;
    void RemoveFromBackQueue(engine::GameObject* obj) override;
    bool IsInBackQueue(const engine::GameObject* obj) const override;
    bool IsLastObjInQueue(const engine::GameObject* obj) const override;
    GameMode CurrentGameMode() const override { return _currentGameMode; }
    void SetCurrentGameMode(GameMode mode) override { _currentGameMode = mode; }

    // ---- the rest of the service ----
    // Reports a rewarded-video result: to the request's callback (once), to OnRewardvideoCallback, and
    // to the first RewardVideoListener of the loaded scenes.
    void RewardComplete(bool value);
    // No banner is ever loaded.
    void ShowBanner(bool value);
    bool HasRewardCallback() const { return static_cast<bool>(TempRewardvideoCallback); }
    AdNetworkAdapter* Adapter() const;

    // ---- the start-up chain, in order (public so tests and the driver can run a step alone) ----
    void PowerOn();
    void OnConsentDone();
    void StartAnalytics();
    void OnAnalyticsChecked(engine::AnalyticsDependency status);
    void FetchRemoteConfig();
    void OnRemoteConfigFetched(engine::FetchStatus status);
    void CreateAdapter();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game

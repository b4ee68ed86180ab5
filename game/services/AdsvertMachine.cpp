/*
 * Brings up the game's outside services in a fixed chain, then serves as the one place for
 * rewarded videos, play events, advertising settings and the back-key queue. Start leads to
 * PowerOn, whose consent step ends in OnConsentDone; that starts attribution, analytics and the
 * video adapter, and a good analytics check leads on to the remote configuration. Until its
 * service is up a call has little effect: events are dropped and a video request answers false.
 * The adapter hands the result of a shown video back to RewardComplete, which passes it on to the
 * game.
 */
#include "game/services/AdsvertMachine.h"

#include <algorithm>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Instantiate.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/World.h"
#include "engine/platform/Attribution.h"
#include "engine/platform/Consent.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/scene/Resources.h"
#include "engine/time/Application.h"
#include "engine/ui/Localization.h"
#include "game/services/AdNetworkAdapter.h"
#include "game/services/ConsentManager.h"
#include "game/services/RewardVideoListener.h"
#include "game/services/ServiceSettings.h"
#include "game/state/CommonDefine.h"

namespace game {

namespace {

using engine::Debug;

// Runs `work` on the main thread, in the next frame's dispatch, while the facade still exists.
template <class Fn>
void OnMainThread(const engine::Ref<AdsvertMachine>& facade, Fn work) {
    // The reference is tested when the work runs, because the facade may be destroyed between the
    // post and the dispatch.
    engine::MainThreadDispatcher::Post([facade, work = std::move(work)]() mutable {
        if (AdsvertMachine* f = facade.get(); f && facade.IsAlive()) work(*f);
    });
}

// A remote integer as an advertising network; a value outside the enumeration keeps the default.
AdsType ToAdsType(std::int64_t value, std::string_view key) {
    // The cast checks nothing itself, so these bounds must follow any change to the values of
    // AdsType. Both 0 and 5 log the warning and give the default.
    if (value >= 1 && value <= 4) return static_cast<AdsType>(value);
    Debug::LogWarning("AdsvertMachine: remote \"" + std::string(key) + "\" = " + std::to_string(value) +
                      " names no advertising network; keeping " + NameOf(AdsvertMachine::DefaultAdsType));
    return AdsvertMachine::DefaultAdsType;
}

int ToSeconds(std::int64_t value) {
    // Clamping before the narrowing cast keeps the sign and order of huge values: 3000000000
    // becomes 2147483647 instead of wrapping to a negative number.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- creation ----

AdsvertMachine* AdsvertMachine::CreateSelf() {
    AdsvertMachine* machine = Instance();
    // Every call sets the language again from the system's, not just the call that first needs the
    // facade.
    const std::string language = LanguageFor(engine::SystemLanguage::Current().Name());
    engine::Localization::SetLanguage(language);
    return machine;
}

std::string AdsvertMachine::LanguageFor(std::string_view systemLanguage) {
    // The names must match exactly, including case: "French" and "thai" both fall through to
    // "Eng".
    if (systemLanguage == "Indonesian") return "Indo";
    if (systemLanguage == "Thai") return "Thai";
    if (systemLanguage == "Vietnamese") return "Viet";
    return "Eng";
}

IStageFacade* AdsvertMachine::Find() {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    IStageFacade* service = nullptr;
    for (IStageFacade* f : world->FindObjectsOfType<IStageFacade>()) {
        // Another implementation of the interface wins wherever it stands in the list, so one
        // placed in the world takes over from this class. The first AdsvertMachine found is only
        // the fallback.
        if (!dynamic_cast<AdsvertMachine*>(f)) return f;
        if (!service) service = f;
    }
    return service;
}

void AdsvertMachine::Start() {
    engine::GameObject& holder = gameObject();
    // Only a root object that is not yet in the kept scene is moved there; a holder with a parent
    // is left where it is.
    if (!holder.transform().parent() && holder.scene() != &holder.world().keptScene())
        holder.world().DontDestroyOnLoad(holder);
    Debug::Log("Init");
    // Counted on each Start, even when PowerOn has already run and returns at once.
    CommonDefine::SetPlayCount(CommonDefine::PlayCount() + 1);
    PowerOn();
}

void AdsvertMachine::OnDestroy() {
    Singleton<AdsvertMachine>::OnDestroy();
}

// ---- the start-up chain ----

void AdsvertMachine::PowerOn() {
    // PowerOn can be called by Start and through reflection. The flag is set before any other
    // work, so a second call cannot add another consent manager or another copy of the global
    // interface.
    if (IsInit) return;
    IsInit = true;
    engine::Application::SetTargetFrameRate(TargetFrameRate);
    BackBtnQueue.clear();

    // The advertising ids are stored now and used only after consent, when CreateAdapter passes
    // them on.
    const ServiceSettings settings = ServiceSettings::Load();
    _adsAppId = settings.adsAppId;
    _rewardedUnitId = settings.rewardedUnitId;
    _interstitialUnitId = settings.interstitialUnitId;
    _bannerUnitId = settings.bannerUnitId;

    // A missing resource or a failed copy is passed over, and the start-up chain goes on without
    // the global interface.
    if (engine::GameObject* templ = engine::Resources::Load<engine::GameObject>(UIGlobalResource)) {
        if (engine::GameObject* global = engine::Instantiate(*templ)) {
            global->SetActive(true);
            gameObject().world().DontDestroyOnLoad(*global);
        }
    }

    ConsentManager* consent = gameObject().AddComponent<ConsentManager>();
    const engine::Ref<AdsvertMachine> self(this);
    // The answer passed in is ignored: the services start whether it is true or false. What the
    // player allowed is read later from Consent, when analytics collection is switched on or off.
    consent->CheckConsentForm([self](bool) {
        if (AdsvertMachine* f = self.get(); f && self.IsAlive()) f->OnConsentDone();
    });
}

void AdsvertMachine::OnConsentDone() {
    Debug::Log("AdsvertMachine: the consent step is done; starting the services");
    // Loaded again because PowerOn kept only the advertising ids; this step needs the attribution
    // values.
    const ServiceSettings settings = ServiceSettings::Load();
    engine::AttributionConfig attribution;
    attribution.appToken = settings.attributionAppToken;
    attribution.environment = settings.attributionEnvironment;
    engine::Attribution::Current().Initialize(attribution);
    // The adapter does not wait for the analytics answer, so videos can be loaded even where
    // analytics turns out to be unavailable.
    StartAnalytics();
    CreateAdapter();
}

void AdsvertMachine::StartAnalytics() {
    const engine::Ref<AdsvertMachine> self(this);
    engine::Analytics::Current().CheckAndFixDependencies([self](engine::AnalyticsDependency status) {
        OnMainThread(self, [status](AdsvertMachine& f) { f.OnAnalyticsChecked(status); });
    });
}

void AdsvertMachine::OnAnalyticsChecked(engine::AnalyticsDependency status) {
    // Stored before the test, so a failed check can still be read through reflection.
    dependencyStatus = status;
    // A failure ends this branch of the chain: events stay dropped and no remote configuration is
    // fetched from here.
    if (status != engine::AnalyticsDependency::Available) {
        Debug::LogError("AdsvertMachine: could not resolve all analytics dependencies: " +
                        std::string(engine::NameOf(status)));
        return;
    }
    // From here on LogEvent passes events to the service.
    isAnalyticsInitialized = true;
    FetchRemoteConfig();
    // The player's consent answer decides whether play events are kept at all.
    engine::Analytics::Current().SetAnalyticsCollectionEnabled(engine::Consent::Current().AnalyticsAllowed());
}

void AdsvertMachine::FetchRemoteConfig() {
    Debug::Log("Fetching data...");
    const engine::Ref<AdsvertMachine> self(this);
    engine::RemoteConfig::Current().FetchAsync(0.0, [self](engine::FetchStatus status) {
        OnMainThread(self, [status](AdsvertMachine& f) { f.OnRemoteConfigFetched(status); });
    });
}

// Writes the defaults first and then overwrites them key by key, so a failed fetch or a missing
// key still leaves usable settings. A later fetch that fails therefore also replaces values from
// an earlier good one. The status passed in is not used; LastFetchStatus decides.
void AdsvertMachine::OnRemoteConfigFetched(engine::FetchStatus) {
    TimeCallAdsEnding = DefaultAdsInterval;
    TimeEnterEnding = 0;
    RewardAdsType = DefaultAdsType;
    BannerAdsType = DefaultAdsType;
    TitleAdsType = DefaultAdsType;
    TimeCallAdsTitle = DefaultAdsInterval;
    TimeEnterTitle = 0;
    EndingAdsType = DefaultAdsType;

    engine::RemoteConfig& config = engine::RemoteConfig::Current();
    const engine::FetchStatus last = config.LastFetchStatus();
    if (last != engine::FetchStatus::Success) {
        Debug::Log("AdsvertMachine: remote configuration fetch " + std::string(engine::NameOf(last)) +
                   "; keeping the defaults");
        return;
    }
    config.ActivateAsync();
    const auto readType = [&config](std::string_view key, AdsType& into) {
        if (const auto v = config.GetInt(key)) into = ToAdsType(*v, key);
    };
    const auto readSeconds = [&config](std::string_view key, int& into) {
        if (const auto v = config.GetInt(key)) into = ToSeconds(*v);
    };
    readType("title_ads_type", TitleAdsType);
    readSeconds("time_appear_title", TimeCallAdsTitle);
    readType("ending_ads_type", EndingAdsType);
    readSeconds("time_appear_ending", TimeCallAdsEnding);
    readType("reward_ads_type", RewardAdsType);
    readType("banner_ads_type", BannerAdsType);
    // An interval equal to the limit is replaced too, and the new value is ReplacedAdsInterval,
    // not the limit itself. This runs only after a successful fetch, so the plain defaults do not
    // pass through it.
    if (TimeCallAdsTitle <= ShortestAdsInterval) TimeCallAdsTitle = ReplacedAdsInterval;
    if (TimeCallAdsEnding <= ShortestAdsInterval) TimeCallAdsEnding = ReplacedAdsInterval;
    Debug::Log("AdsvertMachine: remote configuration activated");
}

void AdsvertMachine::CreateAdapter() {
    // One living adapter is enough, and a second would load videos of its own. If the first has
    // been destroyed, a new one is made.
    if (_adapter.IsAlive()) return;
    AdNetworkAdapter* adapter = gameObject().AddComponent<AdNetworkAdapter>();
    // Stored before it is initialised, so Adapter() can already find it during InitWithIds.
    _adapter = adapter;
    adapter->InitWithIds(_adsAppId, _interstitialUnitId, _bannerUnitId, _rewardedUnitId);
}

AdNetworkAdapter* AdsvertMachine::Adapter() const {
    // Null before the consent step is done and after the adapter is destroyed, so callers have to
    // test the result.
    return _adapter.IsAlive() ? _adapter.get() : nullptr;
}

// ---- analytics ----

void AdsvertMachine::LogEvent(std::string_view eventValue) {
    // Events sent before analytics is ready are dropped, not queued for later.
    if (!isAnalyticsInitialized) return;
    engine::Analytics::Current().LogEvent(eventValue);
}

void AdsvertMachine::LogEvent(std::string_view eValue, std::string_view pValue, int iValue) {
    // With an empty pValue the event goes out by name alone and iValue is ignored.
    if (pValue.empty()) return LogEvent(eValue);
    if (!isAnalyticsInitialized) return;
    engine::Analytics::Current().LogEvent(eValue, pValue, iValue);
}

// ---- rewarded video ----

bool AdsvertMachine::ShowRewardVideoAds(RewardCallback completeDelegate) {
    AdNetworkAdapter* adapter = Adapter();
    // Without an adapter the callback is neither kept nor called, so the caller learns of it only
    // from the returned false.
    if (!adapter) return false;
    // Stored before the video is started, so that a result finds it. It replaces any callback
    // still waiting from an earlier request.
    TempRewardvideoCallback = std::move(completeDelegate);
    const bool started = adapter->ShowRewardVideo();
    // RewardAdsType only labels the event; the same adapter shows the video whatever the setting
    // says.
    const std::string text = "Ads_Rewarded_" + NameOf(RewardAdsType) + "_Show_" + (started ? "Sucess" : "Fail");
    LogEvent(text);
    Debug::Log(text);
    if (started) return true;
    // The adapter reports only videos that did start, so the failure is delivered here. The
    // callback has thus already received false when this method returns false, and a caller that
    // reacts to both would handle one failure twice.
    RewardComplete(false);
    return false;
}

bool AdsvertMachine::IsRewardVideoAvaiable() const {
    const AdNetworkAdapter* adapter = Adapter();
    return adapter && adapter->IsRewardVideoAvaiable();
}

void AdsvertMachine::RewardComplete(bool value) {
    if (TempRewardvideoCallback) {
        // The callback is moved out and the member cleared before the call. It then runs at most
        // once, and if it asks for another video, the callback stored for that request is not
        // wiped afterwards.
        RewardCallback callback = std::move(TempRewardvideoCallback);
        TempRewardvideoCallback = {};
        callback(value);
    }
    // Subscribers and the listener are told after the callback, and also when there was none, as
    // with a request made through reflection.
    OnRewardvideoCallback.Raise(value);
    if (engine::World* world = engine::World::CurrentOrNull())
        if (RewardVideoListener* listener = world->FindObjectOfType<RewardVideoListener>())
            listener->RewaredCallBack(value);
}

// ---- advertising break points ----

bool AdsvertMachine::ShowTitleAds() {
    // No advertisement is shown at this point, so the closed signal is raised at once and
    // subscribers that wait for it can go on. The returned false tells the caller the same.
    CloseInterAds.Raise();
    return false;
}

bool AdsvertMachine::ShowEndingAds() {
    // Works as ShowTitleAds does: subscribers hear the closed signal before the caller gets its
    // answer.
    CloseInterAds.Raise();
    return false;
}

void AdsvertMachine::CloseInterstitialAds() {
    CloseInterAds.Raise();
}

void AdsvertMachine::ShowBanner(bool) {}

// ---- the back-key queue ----

void AdsvertMachine::AddToBackQueue(engine::GameObject* obj) {
    // An object already queued keeps its place: adding A, B and then A again leaves B last.
    if (!obj || IsInBackQueue(obj)) return;
    BackBtnQueue.emplace_back(obj);
}

// Takes the object out wherever it stands, not only from the end, and the rest keep their order. A
// null argument just clears out the dead entries.
void AdsvertMachine::RemoveFromBackQueue(engine::GameObject* obj) {
    // Objects that were destroyed meanwhile go too.
    std::erase_if(BackBtnQueue, [obj](const engine::Ref<engine::GameObject>& r) { return !r || r.get() == obj; });
}

bool AdsvertMachine::IsInBackQueue(const engine::GameObject* obj) const {
    // Without the null test, a null argument could match an entry whose object is gone.
    return obj && std::any_of(BackBtnQueue.begin(), BackBtnQueue.end(),
                              [obj](const engine::Ref<engine::GameObject>& r) { return r.get() == obj; });
}

bool AdsvertMachine::IsLastObjInQueue(const engine::GameObject* obj) const {
    // The queue works as a stack: the object added last is the one that answers true. Emptiness is
    // tested first because back() on an empty vector is undefined.
    return !BackBtnQueue.empty() && obj && BackBtnQueue.back().get() == obj;
}

// ---- reflection ----

void AdsvertMachine::Reflect(engine::TypeInfo<AdsvertMachine>& t) {
    using M = AdsvertMachine;
    ReflectSingleton(t);
    // Both enumerations are registered by name ahead of the members, among which
    // `dependencyStatus` is of the first type.
    engine::RegisterEnum<engine::AnalyticsDependency>(
        "AnalyticsDependency", {{"Available", engine::AnalyticsDependency::Available},
                                {"UnavailableDisabled", engine::AnalyticsDependency::UnavailableDisabled},
                                {"UnavailableInvalid", engine::AnalyticsDependency::UnavailableInvalid},
                                {"UnavailablePermission", engine::AnalyticsDependency::UnavailablePermission},
                                {"UnavailableOther", engine::AnalyticsDependency::UnavailableOther}});
    engine::RegisterEnum<engine::FetchStatus>("FetchStatus", {{"Success", engine::FetchStatus::Success},
                                                              {"Failure", engine::FetchStatus::Failure},
                                                              {"Pending", engine::FetchStatus::Pending},
                                                              {"Throttled", engine::FetchStatus::Throttled}});
    // The two events are exposed as their number of subscribers and the stored callback as whether
    // there is one. LogEvent is overloaded, so lambdas pick the version, and they take std::string
    // by value so the views stay valid during the call.
    t.Property("CurrentGameMode", &M::CurrentGameMode, &M::SetCurrentGameMode)
        .Field("dependencyStatus", &M::dependencyStatus)
        .Field("isAnalyticsInitialized", &M::isAnalyticsInitialized)
        .Field("_adsAppId", &M::_adsAppId)
        .Field("_rewardedUnitId", &M::_rewardedUnitId)
        .Field("TitleAdsType", &M::TitleAdsType)
        .Field("EndingAdsType", &M::EndingAdsType)
        .Field("RewardAdsType", &M::RewardAdsType)
        .Field("BannerAdsType", &M::BannerAdsType)
        .Field("TimeCallAdsTitle", &M::TimeCallAdsTitle)
        .Field("TimeCallAdsEnding", &M::TimeCallAdsEnding)
        .Field("TimeEnterTitle", &M::TimeEnterTitle)
        .Field("TimeEnterEnding", &M::TimeEnterEnding)
        .Property("adapter", [](const M& m) { return static_cast<engine::Behaviour*>(m.Adapter()); })
        .Property("TempRewardvideoCallback", &M::HasRewardCallback)
        .Property("CloseInterAds", [](const M&) { return static_cast<int>(CloseInterAds.Count()); })
        .Property("OnRewardvideoCallback", [](const M&) { return static_cast<int>(OnRewardvideoCallback.Count()); })
        .Field("IsInit", &M::IsInit)
        .Field("BackBtnQueue", &M::BackBtnQueue)
        .Method("LogEvent", [](M& m, std::string e) { m.LogEvent(e); })
        .Method("LogEvent", [](M& m, std::string e, std::string p, int i) { m.LogEvent(e, p, i); })
        // From the driver a request has no callback of its own; its result still reaches the listeners.
        .Method("ShowRewardVideoAds", [](M& m) { return m.ShowRewardVideoAds({}); })
        .Method("IsRewardVideoAvaiable", &M::IsRewardVideoAvaiable)
        // The same, as a value the driver can wait for.
        .Property("videoReady", &M::IsRewardVideoAvaiable)
        .Method("RewardComplete", &M::RewardComplete)
        .Method("ShowTitleAds", &M::ShowTitleAds)
        .Method("ShowEndingAds", &M::ShowEndingAds)
        .Method("CloseInterstitialAds", &M::CloseInterstitialAds)
        .Method("ShowBanner", &M::ShowBanner)
        .Method("IsLastObjInQueue", [](const M& m, engine::GameObject* obj) { return m.IsLastObjInQueue(obj); })
        .Method("AddToBackQueue", &M::AddToBackQueue)
        .Method("RemoveFromBackQueue", &M::RemoveFromBackQueue)
        .Method("CreateSelf", [](M&) { return static_cast<engine::Behaviour*>(CreateSelf()); })
        .Method("PowerOn", &M::PowerOn)
        .Method("FetchRemoteConfig", &M::FetchRemoteConfig);
}

FINBITE_REGISTER_COMPONENT(AdsvertMachine)

FINBITE_REGISTER(engine::RegisterStatic("AdsvertMachineStatic", [](engine::StaticInfo& s) {
    // These can be called without an instance to call them on, unlike the methods registered
    // above. CreateSelf answers here only whether a facade exists.
    s.Method("CreateSelf", [] { return AdsvertMachine::CreateSelf() != nullptr; })
        .Method("LanguageFor", [](const std::string& language) { return AdsvertMachine::LanguageFor(language); });
}))

}  // namespace game

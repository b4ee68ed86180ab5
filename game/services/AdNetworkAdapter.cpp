/*
 * Turns the answers of the advertising service into main-thread steps and holds at most one loaded
 * video. RequestRewardVideo drops the held video, takes a new request number and starts a load;
 * OnLoaded and OnLoadFailed compare that number before they touch any state, so only the newest
 * load counts. A loaded video gets its handlers as soon as it is stored, and its end leads through
 * ReportShown to the facade and to a delayed new load. InitWithIds must run first, because it
 * stores the id that the loads use.
 */
#include "game/services/AdNetworkAdapter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Ref.h"
#include "game/services/AdsvertMachine.h"

namespace game {

namespace {

using engine::Debug;

// Runs `work` on the main thread, in the next frame's dispatch, while the adapter still exists.
template <class Fn>
void OnMainThread(const engine::Ref<AdNetworkAdapter>& adapter, Fn work) {
    // The reference is tested when the work runs, not when it is posted, since the adapter can go
    // in between. The lambda is mutable so that work can move a captured video out.
    engine::MainThreadDispatcher::Post([adapter, work = std::move(work)]() mutable {
        if (AdNetworkAdapter* a = adapter.get(); a && adapter.IsAlive()) work(*a);
    });
}

}  // namespace

void AdNetworkAdapter::InitWithIds(const std::string&, const std::string&, const std::string&,
                                   const std::string& rewardId) {
    // Only the id is kept here and no load is started; the first video is loaded by the first
    // request.
    _rewardId = rewardId;
    _timeLoadRewardedFailed = 0;
    DoStart();
}

void AdNetworkAdapter::DoStart() {
    engine::AdService& service = engine::AdService::Current();
    // The handlers below still post their own work, so none of them changes the adapter from
    // inside a service callback.
    service.SetRaiseAdEventsOnMainThread(true);
    const engine::Ref<AdNetworkAdapter> self(this);
    service.Initialize([self](const std::vector<engine::AdNetworkStatus>& networks) {
        // Copied: the service's list may not outlive this call.
        OnMainThread(self, [networks](AdNetworkAdapter&) {
            for (const engine::AdNetworkStatus& n : networks)
                Debug::Log("kx_Adapter: " + n.name + (n.ready ? " is ready." : " not ready."));
            Debug::Log("kx_Adapter: initialisation done.");
        });
    });
}

bool AdNetworkAdapter::IsRewardVideoAvaiable() const {
    // A held video that can no longer be shown counts as none, and ShowRewardVideo then replaces
    // it.
    return rewardedAd && rewardedAd->CanShowAd();
}

bool AdNetworkAdapter::ShowRewardVideo() {
    if (!IsRewardVideoAvaiable()) {
        // A load already under way is not waited for: this starts another, and the earlier answer
        // is dropped by its number.
        RequestRewardVideo();
        return false;
    }
    // The reward is only logged. The result the game acts on comes from the closed and failed
    // handlers.
    rewardedAd->Show([](const engine::AdReward& reward) {
        Debug::Log("Rewarded ad granted a reward: " + reward.type + " " + std::to_string(reward.amount));
    });
    return true;
}

void AdNetworkAdapter::RequestRewardVideo() {
    // Dropping the old video first makes IsRewardVideoAvaiable false until the new one has
    // arrived.
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    Debug::Log("Loading the rewarded ad.");
    _loading = true;
    // If load 1 is still running when load 2 starts, `_requestId` is 2, so the answer carrying 1
    // no longer matches.
    const int requestId = ++_requestId;
    const engine::Ref<AdNetworkAdapter> self(this);
    engine::AdService::Current().LoadRewardedAd(
        _rewardId, [self, requestId](std::shared_ptr<engine::RewardedAd> ad, std::optional<engine::AdError> error) {
            if (ad && !error) {
                OnMainThread(self, [ad = std::move(ad), requestId](AdNetworkAdapter& a) mutable {
                    a.OnLoaded(std::move(ad), requestId);
                });
            } else {
                // An answer with neither video nor error also counts as a failure, and this
                // fallback gives OnLoadFailed a message to log.
                const engine::AdError e = error.value_or(engine::AdError{0, "the service gave no video"});
                OnMainThread(self, [e, requestId](AdNetworkAdapter& a) { a.OnLoadFailed(e, requestId); });
            }
        });
}

void AdNetworkAdapter::OnLoaded(std::shared_ptr<engine::RewardedAd> ad, int requestId) {
    if (requestId != _requestId) {
        // A newer load replaced this one; its video is not wanted.
        if (ad) ad->Destroy();
        return;
    }
    _loading = false;
    Debug::Log("Rewarded ad loaded with response: " + ad->ResponseInfo());
    _timeLoadRewardedFailed = 0;
    rewardedAd = std::move(ad);
    AttachHandlers(*rewardedAd);
}

void AdNetworkAdapter::OnLoadFailed(const engine::AdError& error, int requestId) {
    // An outdated failure must not clear `_loading` or raise the count, because both now belong to
    // the newer load.
    if (requestId != _requestId) return;
    _loading = false;
    Debug::Log("Rewarded ad failed to load an ad with error: " + error.message);
    // The old count decides whether to retry and the new one sets the delay: 0 becomes 1 and waits
    // 2 seconds, 2 becomes 3 and waits 8, 3 becomes 4 and schedules nothing. Only a successful
    // load or InitWithIds sets the count back to 0.
    const int before = _timeLoadRewardedFailed;
    ++_timeLoadRewardedFailed;
    if (before < MaxScheduledRetries) StartCoroutine(RequestAfter(RetryDelay(_timeLoadRewardedFailed)));
}

float AdNetworkAdapter::RetryDelay(int failures) {
    // The clamp holds the delay between 1 second, for zero or less, and 64 seconds, for 6 or more.
    return std::exp2(static_cast<float>(std::clamp(failures, 0, 6)));
}

engine::Routine AdNetworkAdapter::RequestAfter(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    RequestRewardVideo();
}

void AdNetworkAdapter::AttachHandlers(engine::RewardedAd& ad) {
    // The handlers live in the video, which is shared and may outlast the adapter, so they capture
    // a reference instead of `this`.
    const engine::Ref<AdNetworkAdapter> self(this);
    ad.OnAdPaid = [](double value, const std::string& currency) {
        Debug::Log("Rewarded ad paid " + std::to_string(value) + " " + currency + ".");
    };
    ad.OnAdImpressionRecorded = [] { Debug::Log("Rewarded ad recorded an impression."); };
    ad.OnAdClicked = [] { Debug::Log("Rewarded ad was clicked."); };
    ad.OnAdFullScreenContentOpened = [] { Debug::Log("Rewarded ad full screen content opened."); };
    ad.OnAdFullScreenContentClosed = [self] {
        Debug::Log("Rewarded ad full screen content closed.");
        OnMainThread(self, [](AdNetworkAdapter& a) { a.ReportShown(true); });
    };
    ad.OnAdFullScreenContentFailed = [self](const engine::AdError& error) {
        Debug::LogError("Rewarded ad failed to open full screen content with error: " + error.message);
        OnMainThread(self, [](AdNetworkAdapter& a) { a.ReportShown(false); });
    };
}

void AdNetworkAdapter::ReportShown(bool closed) {
    // Scheduled before the facade runs the game's callback, so the reload does not depend on what
    // that callback does. The finished video stays held until the reload destroys it.
    StartCoroutine(RequestAfter(ReloadAfterShowSeconds));
    if (AdsvertMachine* facade = AdsvertMachine::Instance()) facade->RewardComplete(closed);
}

void AdNetworkAdapter::Reflect(engine::TypeInfo<AdNetworkAdapter>& t) {
    using A = AdNetworkAdapter;
    t.Field("_rewardId", &A::_rewardId)
        .Property("rewardedAd", [](const A& a) { return static_cast<bool>(a.rewardedAd); })
        .Field("_timeLoadRewardedFailed", &A::_timeLoadRewardedFailed)
        .Property("IsLoading", &A::IsLoading)
        .Method("InitWithIds", &A::InitWithIds)
        .Method("IsRewardVideoAvaiable", &A::IsRewardVideoAvaiable)
        .Method("ShowRewardVideo", &A::ShowRewardVideo)
        .Method("RequestRewardVideo", &A::RequestRewardVideo)
        .Method("DoStart", &A::DoStart);
}

FINBITE_REGISTER_COMPONENT(AdNetworkAdapter)

}  // namespace game

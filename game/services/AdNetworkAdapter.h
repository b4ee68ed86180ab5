#pragma once
// AdNetworkAdapter: drives the advertising service for the facade. It initialises the service, loads a
// rewarded video when one is asked for and none is ready, shows it, retries failed loads after 2, 4 and
// 8 seconds (none after a fourth failure in a row: the next request starts again), and reports every
// result to AdsvertMachine::RewardComplete: true when a shown video was closed, however early, false
// when it could not be opened. After either it loads the next video 2 seconds later.
//
// The service may answer on its own threads: every reaction that touches game state is handed to the
// main thread first, and the adapter is held by reference there, so an answer that arrives after it is
// gone does nothing. Delays are real seconds: a paused game still reloads.
//
//   Empty ── request ──> Loading ── loaded ──> Ready ── shown ──> Showing ── closed or failed ──> (2 s) Loading
//                           └── failed: again after 2, 4, 8 s, then Empty

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/platform/AdService.h"
#include "engine/routine/Routine.h"

namespace game {

class AdNetworkAdapter : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<AdNetworkAdapter>& t);

    // Consecutive failures after which no retry is scheduled.
    static constexpr int MaxScheduledRetries = 3;
    static constexpr float ReloadAfterShowSeconds = 2.f;

    // Keeps `rewardId` (the other identifiers are not used here) and initialises the service.
    void InitWithIds(const std::string& app, const std::string& inter, const std::string& banner,
                     const std::string& rewardId);
    bool IsRewardVideoAvaiable() const;
    // True when the video starts; otherwise a load is started and the answer is false.
    bool ShowRewardVideo();
    void RequestRewardVideo();

    // The delay before the retry that follows this many consecutive failures (2^min(n, 6) seconds).
    static float RetryDelay(int failures);

    int TimeLoadRewardedFailed() const { return _timeLoadRewardedFailed; }
    bool IsLoading() const { return _loading; }

private:
    void DoStart();
    void OnLoaded(std::shared_ptr<engine::RewardedAd> ad, int requestId);
    void OnLoadFailed(const engine::AdError& error, int requestId);
    void AttachHandlers(engine::RewardedAd& ad);
    void ReportShown(bool closed);
    engine::Routine RequestAfter(float seconds);

    std::string _rewardId;
    std::shared_ptr<engine::RewardedAd> rewardedAd;
    int _timeLoadRewardedFailed = 0;
    bool _loading = false;
    // Counts loads, so the answer to a load that was replaced is dropped.
    int _requestId = 0;
};

}  // namespace game

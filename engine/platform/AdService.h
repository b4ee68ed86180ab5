#pragma once
// AdService: the advertising service behind the game's rewarded videos, shaped like the services a phone
// build links: it initialises, loads one rewarded video for an ad unit, and a loaded video shows itself
// and tells how it went through its handlers.
//
// Threads: completions and a video's handlers may come on the service's own threads. A caller that
// touches game state from them hands the work to the main thread (MainThreadDispatcher). A service
// asked to SetRaiseAdEventsOnMainThread(true) posts its handlers there itself.
//
// Current() is never null. The headless default has no network: initialisation reports it not ready and
// every load fails. The desktop installs a HouseAdService; tests a RecordingAdService. An implementation
// destroyed while current hands back to the headless one.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

// One network behind the service and whether it is ready, as initialisation reports them.
struct AdNetworkStatus {
    std::string name;
    bool ready = false;
    std::string description;
};

// A loaded rewarded video. Set the handlers before Show; each may be left empty.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;

    std::function<void(double value, const std::string& currency)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;

    // Loaded, not shown yet, not destroyed.
    virtual bool CanShowAd() const = 0;
    // Starts the full-screen video; `onUserEarnedReward` comes when the player has earned it.
    virtual void Show(std::function<void(const AdReward&)> onUserEarnedReward) = 0;
    // What the service answered to the load, for the log.
    virtual std::string ResponseInfo() const = 0;
    // Releases the video; no handler is called afterwards.
    virtual void Destroy() = 0;
};

class AdService {
public:
    using InitCallback = std::function<void(const std::vector<AdNetworkStatus>&)>;
    // Exactly one of the two is set.
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;

    AdService() = default;
    virtual ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    static AdService& Current();
    // Null puts the headless default back.
    static void SetCurrent(AdService* service);

    virtual void SetRaiseAdEventsOnMainThread(bool value) = 0;
    virtual void Initialize(InitCallback onDone) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId, LoadCallback onLoaded) = 0;

private:
    static inline std::atomic<AdService*> s_current = nullptr;
};

}  // namespace engine

/*
 * Plays the part of an ad service whose answers are triggered by a test. LoadRewardedAd queues
 * callbacks, and CompleteLoad or FailLoad takes the oldest one; showing a video parks it in _shown
 * until Close or FailToOpen takes it out. All four deliver through Answer, which picks the thread
 * and notes its id.
 */
#include "engine/platform/RecordingAdService.h"

#include <memory>
#include <utility>

namespace engine {

// Holds a plain pointer to its service, so the service must outlive a video that is going to be
// shown.
class RecordingAdService::Video final : public RewardedAd, public std::enable_shared_from_this<Video> {
public:
    explicit Video(RecordingAdService& owner) : _owner(&owner) {}
    bool CanShowAd() const override { return !_shown && !_destroyed; }
    void Show(std::function<void(const AdReward&)> onUserEarnedReward) override {
        _shown = true;
        _earned = std::move(onUserEarnedReward);
        ++_owner->_shows;
        // The service shares ownership here, so the video survives until it is ended even if the
        // game lets go of it. This needs the video to be held by a shared_ptr already, as
        // CompleteLoad's make_shared ensures.
        _owner->_shown = shared_from_this();
        if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
    }
    std::string ResponseInfo() const override { return "recorded video"; }
    void Destroy() override { _destroyed = true; }

    bool destroyed() const { return _destroyed; }
    void Earn() {
        if (_earned) _earned({"coins", 1.0});
    }

private:
    RecordingAdService* _owner;
    bool _shown = false;
    bool _destroyed = false;
    std::function<void(const AdReward&)> _earned;
};

RecordingAdService::RecordingAdService() {
    SetCurrent(this);
}

RecordingAdService::~RecordingAdService() = default;

void RecordingAdService::Initialize(InitCallback onDone) {
    ++_initializations;
    if (onDone) onDone({{"recorded", true, "ready"}});
}

void RecordingAdService::LoadRewardedAd(const std::string& adUnitId, LoadCallback onLoaded) {
    _loads.push_back(adUnitId);
    _pending.push_back(std::move(onLoaded));
}

void RecordingAdService::Answer(bool onWorker, const std::function<void()>& answer) {
    if (!onWorker) {
        _lastThread = std::this_thread::get_id();
        answer();
        return;
    }
    // Capturing the answer by reference works because the join below keeps this call, and so the
    // caller's locals, alive until the worker is done.
    std::thread worker([this, &answer] {
        _lastThread = std::this_thread::get_id();
        answer();
    });
    worker.join();
}

void RecordingAdService::CompleteLoad(bool onWorker) {
    if (_pending.empty()) return;
    LoadCallback callback = std::move(_pending.front());
    // Removed before the callback runs, so a callback that asks for another load adds to a queue
    // that no longer holds its own entry.
    _pending.erase(_pending.begin());
    auto video = std::make_shared<Video>(*this);
    Answer(onWorker, [&] {
        if (callback) callback(video, std::nullopt);
    });
}

void RecordingAdService::FailLoad(const std::string& message, bool onWorker) {
    if (_pending.empty()) return;
    LoadCallback callback = std::move(_pending.front());
    _pending.erase(_pending.begin());
    Answer(onWorker, [&] {
        if (callback) callback(nullptr, AdError{3, message});
    });
}

void RecordingAdService::Close(bool onWorker) {
    // The move empties _shown, so a second Close does nothing, while the local pointer keeps the
    // video alive through its callbacks.
    std::shared_ptr<Video> video = std::move(_shown);
    if (!video || video->destroyed()) return;
    Answer(onWorker, [&] {
        // The reward comes before the closed event, both on the same thread.
        video->Earn();
        if (video->OnAdFullScreenContentClosed) video->OnAdFullScreenContentClosed();
    });
}

void RecordingAdService::FailToOpen(const std::string& message, bool onWorker) {
    std::shared_ptr<Video> video = std::move(_shown);
    if (!video || video->destroyed()) return;
    // A video that fails to open earns no reward; its stored reward callback is not called.
    Answer(onWorker, [&] {
        if (video->OnAdFullScreenContentFailed) video->OnAdFullScreenContentFailed(AdError{1, message});
    });
}

}  // namespace engine

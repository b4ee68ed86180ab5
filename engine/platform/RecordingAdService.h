#pragma once
// RecordingAdService: an AdService for tests that answers only when told. Every load waits until the test
// calls CompleteLoad (a video) or FailLoad; a shown video waits for Close or FailToOpen. Each answer can
// be given on a thread of its own (as a vendor's service calls back), so a test can check that the game
// hands the answer to the main thread before acting on it. It makes itself current for its lifetime.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AdService.h"

namespace engine {

class RecordingAdService final : public AdService {
public:
    RecordingAdService();
    ~RecordingAdService() override;

    bool raiseOnMainThread() const { return _raiseOnMainThread; }
    int initializations() const { return _initializations; }
    // The unit of every load asked for, oldest first.
    const std::vector<std::string>& loads() const { return _loads; }
    // Loads asked for and not answered yet.
    std::size_t pendingLoads() const { return _pending.size(); }
    int shows() const { return _shows; }

    // Answers the oldest pending load. `onWorker`: from a new thread, joined before this returns.
    void CompleteLoad(bool onWorker = false);
    void FailLoad(const std::string& message = "no fill", bool onWorker = false);
    // Ends the video shown last.
    void Close(bool onWorker = false);
    void FailToOpen(const std::string& message = "could not open", bool onWorker = false);

    // The id of the thread the last answer came on.
    std::thread::id lastAnswerThread() const { return _lastThread; }

    void SetRaiseAdEventsOnMainThread(bool value) override { _raiseOnMainThread = value; }
    void Initialize(InitCallback onDone) override;
    void LoadRewardedAd(const std::string& adUnitId, LoadCallback onLoaded) override;

private:
    class Video;
    void Answer(bool onWorker, const std::function<void()>& answer);

    bool _raiseOnMainThread = false;
    int _initializations = 0;
    int _shows = 0;
    std::vector<std::string> _loads;
    std::vector<LoadCallback> _pending;
    std::shared_ptr<Video> _shown;
    std::thread::id _lastThread;
};

}  // namespace engine

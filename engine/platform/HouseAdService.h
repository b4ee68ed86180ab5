#pragma once
// HouseAdService: the desktop's own rewarded videos. A load completes after a short delay and fails at
// the rate its settings give; a shown video is the game's own full-screen panel (an AdPresenter the game
// installs) with a countdown and a close button that only works at the end. Every answer, loads and the
// video's handlers alike, comes from the service's worker thread; asked to raise its events on the main
// thread, the worker posts them to the MainThreadDispatcher instead of calling them itself.
//
// Time is the world's real clock (Time::realtimeSinceStartup: the frame steps headless), read once a
// frame at the dispatch point, so a headless run with the same settings is the same run.
//
// Settings: the JSON file "house_ads.json" in the data folder, every key optional:
//   { "loadDelaySeconds": 1.0, "failRate": 0.0, "videoSeconds": 15, "seed": 1 }
// A missing file keeps the defaults; a damaged one, or a value out of range, keeps the default for what
// it cannot use, with a warning. The driver reaches the live settings through the static "HouseAds".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AdService.h"
#include "engine/platform/ServiceWorker.h"

namespace engine {

class World;

struct HouseAdSettings {
    static constexpr std::string_view kFileName = "house_ads.json";

    double loadDelaySeconds = 1.0;  // 0 to 60
    double failRate = 0.0;          // 0 (never) to 1 (always)
    double videoSeconds = 15.0;     // 1 to 120
    std::uint32_t seed = 1;

    // The data folder's file; defaults when there is none.
    static HouseAdSettings Load();
    static HouseAdSettings Load(const std::filesystem::path& file);
    static HouseAdSettings Parse(std::string_view text, std::string_view source);
};

// What the game shows for a house video.
struct HouseVideo {
    std::string adUnitId;
    double seconds = 15.0;
    // Which of the game's looks to show (varies per load).
    int variant = 0;
};

// The game's full-screen panel for a house video. Present is called on the main thread; the panel calls
// `onClosed` there once the player has closed it (`watchedToEnd` false when it was closed early).
class AdPresenter {
public:
    virtual ~AdPresenter();
    // False when nothing can be shown now.
    virtual bool Present(const HouseVideo& video, std::function<void(bool watchedToEnd)> onClosed) = 0;

    static AdPresenter* Current() { return s_current.load(); }
    static void SetCurrent(AdPresenter* presenter) { s_current.store(presenter); }

private:
    static inline std::atomic<AdPresenter*> s_current = nullptr;
};

class HouseAdService final : public AdService {
public:
    // Ticks in `world`'s dispatch phase for as long as it lives; makes itself current.
    HouseAdService(World& world, HouseAdSettings settings);
    ~HouseAdService() override;

    static constexpr std::string_view kNetworkName = "House";

    HouseAdSettings& settings() { return _settings; }
    std::size_t pendingLoads() const { return _loads.size(); }
    std::thread::id workerThread() const { return _worker.id(); }

    void SetRaiseAdEventsOnMainThread(bool value) override { _raiseOnMainThread = value; }
    void Initialize(InitCallback onDone) override;
    void LoadRewardedAd(const std::string& adUnitId, LoadCallback onLoaded) override;

    // The frame's step: loads that are due complete.
    void Tick();

private:
    class Video;
    struct PendingLoad {
        double due = 0.0;
        std::string unitId;
        LoadCallback onLoaded;
    };

    // Delivers `answer` from the worker thread (or, raising on the main thread, posted from it).
    void Answer(std::function<void()> answer);
    double Now() const;

    World& _world;
    HouseAdSettings _settings;
    int _hook = 0;
    bool _raiseOnMainThread = false;
    std::vector<PendingLoad> _loads;
    std::mt19937 _random;
    int _variant = 0;
    // Shared with the videos, so a video outliving the service knows it is gone.
    std::shared_ptr<HouseAdService*> _self;
    ServiceWorker _worker;
};

}  // namespace engine

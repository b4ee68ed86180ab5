/*
 * Plays rewarded videos from a queue of timed loads. LoadRewardedAd only queues a request; Tick,
 * hooked into the world's dispatch phase, later takes out the due ones, draws success or failure
 * and answers with a Video or an error. Showing a Video goes through the current AdPresenter,
 * whose close callback leads back to the reward and closing handlers. Load answers and video
 * events share Answer, which uses the worker thread either to run them or to post them to the main
 * thread. Videos reach the service through a shared pointer cell that its destructor nulls.
 */
#include "engine/platform/HouseAdService.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "engine/time/Time.h"

namespace engine {

// ---- settings ----

HouseAdSettings HouseAdSettings::Load() {
    return Load(DataFolder::Path() / std::string(kFileName));
}

HouseAdSettings HouseAdSettings::Load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open sets the fail bit without reaching end of file, so it is caught here and not
    // parsed as empty text.
    if (!in && !in.eof()) {
        Debug::LogWarning("HouseAds: cannot read " + file.string() + "; keeping the default settings");
        return {};
    }
    return Parse(text.str(), file.string());
}

HouseAdSettings HouseAdSettings::Parse(std::string_view text, std::string_view source) {
    HouseAdSettings s;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check handles.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogWarning("HouseAds: " + std::string(source) + " is not a JSON object; keeping the default settings");
        return s;
    }
    // Overwrites the target only with a finite number inside the inclusive range. A failRate of
    // 1.5 is therefore rejected with a warning and stays 0.0, not lowered to 1.0.
    const auto number = [&](const char* key, double& into, double lo, double hi) {
        const auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
            Debug::LogWarning("HouseAds: " + std::string(source) + " \"" + key + "\" must be a number from " +
                              std::to_string(lo) + " to " + std::to_string(hi) + "; keeping " + std::to_string(into));
            return;
        }
        into = it->get<double>();
    };
    number("loadDelaySeconds", s.loadDelaySeconds, 0.0, 60.0);
    number("failRate", s.failRate, 0.0, 1.0);
    number("videoSeconds", s.videoSeconds, 1.0, 120.0);
    // The seed passes through a double to share the range check; a double holds each 32-bit value
    // exactly, and the cast drops a fraction, so 7.9 gives 7.
    double seed = s.seed;
    number("seed", seed, 0.0, 4294967295.0);
    s.seed = static_cast<std::uint32_t>(seed);
    return s;
}

AdPresenter::~AdPresenter() {
    AdPresenter* self = this;
    s_current.compare_exchange_strong(self, nullptr);
}

// ---- a loaded video ----

class HouseAdService::Video final : public RewardedAd, public std::enable_shared_from_this<Video> {
public:
    Video(std::shared_ptr<HouseAdService*> service, HouseVideo video)
        : _service(std::move(service)), _video(std::move(video)) {}

    bool CanShowAd() const override { return !_shown && !_destroyed; }

    void Show(std::function<void(const AdReward&)> onUserEarnedReward) override {
        if (!CanShowAd()) return;
        // Set before presenting and not reset on failure, so a Video gets a single attempt and
        // another try needs a new load.
        _shown = true;
        _earned = std::move(onUserEarnedReward);
        AdPresenter* presenter = AdPresenter::Current();
        // The presenter's callback holds only a weak reference: a panel that keeps it does not
        // keep the ad alive, and closing after the ad is gone does nothing.
        const std::weak_ptr<Video> weak = weak_from_this();
        if (!presenter || !presenter->Present(_video, [weak](bool watched) {
                if (auto self = weak.lock()) self->Closed(watched);
            })) {
            Raise([this] {
                if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{1, "nothing can show the video"});
            });
            return;
        }
        Raise([this] {
            if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
            if (OnAdImpressionRecorded) OnAdImpressionRecorded();
        });
    }

    std::string ResponseInfo() const override {
        return std::string(kNetworkName) + " video for " + _video.adUnitId + ", " +
               std::to_string(static_cast<int>(_video.seconds)) + " s";
    }

    void Destroy() override { _destroyed = true; }

private:
    void Closed(bool watched) {
        if (_destroyed) return;
        // The reward comes before the paid and closed events, so a closed handler can rely on it
        // having been given. Closing early skips only the reward.
        Raise([this, watched] {
            if (watched && _earned) _earned(AdReward{"coins", 1.0});
            if (OnAdPaid) OnAdPaid(0.0, "USD");
            if (OnAdFullScreenContentClosed) OnAdFullScreenContentClosed();
        });
    }

    // The handlers run from the service's worker; with the service gone they are dropped.
    void Raise(std::function<void()> handlers) {
        HouseAdService* service = _service ? *_service : nullptr;
        if (!service) {
            Debug::Log("HouseAds: a video outlived its service; its result is dropped");
            return;
        }
        // Keeps this video alive until its handlers have run, wherever they run.
        service->Answer([self = shared_from_this(), handlers = std::move(handlers)] {
            // Checked again at run time, because Destroy may be called between queuing the
            // handlers and running them, notably when they are posted to the main thread.
            if (!self->_destroyed) handlers();
        });
    }

    std::shared_ptr<HouseAdService*> _service;
    HouseVideo _video;
    bool _shown = false;
    bool _destroyed = false;
    std::function<void(const AdReward&)> _earned;
};

// ---- the service ----

HouseAdService::HouseAdService(World& world, HouseAdSettings settings)
    : _world(world), _settings(settings), _random(settings.seed), _self(std::make_shared<HouseAdService*>(this)) {
    _hook = _world.AddHook(FramePhase::Dispatch, [this] { Tick(); });
    SetCurrent(this);
}

// Nulls the shared cell so surviving videos drop their events, then removes the hook so the world
// no longer calls Tick on this object.
HouseAdService::~HouseAdService() {
    *_self = nullptr;
    _world.RemoveHook(_hook);
}

double HouseAdService::Now() const {
    return Time::realtimeSinceStartup();
}

void HouseAdService::Answer(std::function<void()> answer) {
    if (_raiseOnMainThread) {
        // Capturing the local by reference depends on RunAndWait not returning until the job has
        // run. The wait covers only the post here, not the answer itself.
        _worker.RunAndWait([&answer] { MainThreadDispatcher::Post(std::move(answer)); });
        return;
    }
    _worker.RunAndWait(answer);
}

void HouseAdService::Initialize(InitCallback onDone) {
    if (!onDone) return;
    Answer([onDone = std::move(onDone)] { onDone({{std::string(kNetworkName), true, "the game's own videos"}}); });
}

void HouseAdService::LoadRewardedAd(const std::string& adUnitId, LoadCallback onLoaded) {
    // The due time is fixed now: a request at 10.0 with a delay of 1.0 is due at 11.0, even if the
    // setting changes meanwhile. A zero delay still waits for a Tick.
    _loads.push_back({Now() + _settings.loadDelaySeconds, adUnitId, std::move(onLoaded)});
}

void HouseAdService::Tick() {
    if (_loads.empty()) return;
    const double now = Now();
    // Due loads leave _loads before any callback runs, so a callback that requests another ad can
    // grow the queue without disturbing this loop. Order of request is kept.
    std::vector<PendingLoad> due;
    for (auto it = _loads.begin(); it != _loads.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = _loads.erase(it);
        } else {
            ++it;
        }
    }
    for (PendingLoad& load : due) {
        // Drawn even for a load without a callback, so each completed load uses the random
        // sequence alike. With a rate of 0.0 no draw can be below it.
        const bool fails = std::uniform_real_distribution<double>(0.0, 1.0)(_random) < _settings.failRate;
        LoadCallback callback = std::move(load.onLoaded);
        if (!callback) continue;
        if (fails) {
            Answer([callback] { callback(nullptr, AdError{2, "no house video this time (the fail rate)"}); });
            continue;
        }
        // The variant advances only when a video is really made, so failed loads leave no gaps in
        // the sequence.
        HouseVideo video{load.unitId, _settings.videoSeconds, _variant++};
        auto ad = std::make_shared<Video>(_self, std::move(video));
        Answer([callback, ad] { callback(ad, std::nullopt); });
    }
}

namespace {

// Null when the current ad service is of another type; the properties below then read as -1, 0 or
// false, and writes are ignored.
HouseAdService* Live() { return dynamic_cast<HouseAdService*>(&AdService::Current()); }

}  // namespace

FINBITE_REGISTER(RegisterStatic("HouseAds", [](StaticInfo& s) {
    // Writes here are clamped, unlike values from the file: setting failRate to 1.5 gives 1.0.
    s.Property(
         "failRate", [] { return Live() ? Live()->settings().failRate : -1.0; },
         [](double v) {
             if (Live()) Live()->settings().failRate = std::clamp(v, 0.0, 1.0);
         })
        .Property(
            "loadDelaySeconds", [] { return Live() ? Live()->settings().loadDelaySeconds : -1.0; },
            [](double v) {
                if (Live()) Live()->settings().loadDelaySeconds = std::clamp(v, 0.0, 60.0);
            })
        .Property(
            "videoSeconds", [] { return Live() ? Live()->settings().videoSeconds : -1.0; },
            [](double v) {
                if (Live()) Live()->settings().videoSeconds = std::clamp(v, 1.0, 120.0);
            })
        .Property("pendingLoads", [] { return Live() ? static_cast<int>(Live()->pendingLoads()) : 0; })
        .Property("active", [] { return Live() != nullptr; });
}))

}  // namespace engine

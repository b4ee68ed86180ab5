#pragma once
// IStageFacade: the app-wide ads and analytics service as the stage, its interface and the menus use
// it: analytics events, the rewarded video, the advertising break points, the back-key queue and the
// game mode chosen on the title screen. AdsvertMachine (game/services) implements it; callers look it
// up among the loaded and kept objects on each use, so a run without the service logs nothing, shows
// no video and plays in normal mode, and a test can put a recording stand-in in its place.
//
// The two app-wide events live here so a stand-in raises the very events the callers listen to; they
// read as AdsvertMachine::CloseInterAds and AdsvertMachine::OnRewardvideoCallback. Main thread only.

#include <functional>
#include <string_view>

#include "engine/core/Event.h"
#include "game/stage/StageEnums.h"

namespace engine {
class GameObject;
}

namespace game {

class IStageFacade {
public:
    using RewardCallback = std::function<void(bool isComplete)>;

    virtual ~IStageFacade() = default;

    // Tells the screen waiting at an advertising break that it may go on. A caller adds its continuation,
    // then calls ShowTitleAds or ShowEndingAds; the continuation runs inside that call and should remove
    // itself.
    static inline engine::Event<> CloseInterAds;
    // Raised with every rewarded-video result, after the requesting caller's own callback.
    static inline engine::Event<bool> OnRewardvideoCallback;
    // Drops every handler of both events (tests start each case from a fresh app).
    static void ResetEvents() {
        CloseInterAds.Clear();
        OnRewardvideoCallback.Clear();
    }

    // ---- analytics: fire and forget, dropped until the analytics service is ready ----
    virtual void LogEvent(std::string_view eventValue) = 0;
    virtual void LogEvent(std::string_view eValue, std::string_view pValue, int iValue) = 0;

    // ---- rewarded video ----
    // Asks for a video. True when one starts; its result comes later, once, to `completeDelegate` (the
    // latest request's callback only), then to OnRewardvideoCallback and to the first
    // RewardVideoListener of the loaded scenes. False when none can be shown: with the ad service up,
    // `completeDelegate(false)` has already been called and a load is under way; before the ad service
    // exists, nothing is called.
    virtual bool ShowRewardVideoAds(RewardCallback completeDelegate) = 0;
    virtual bool IsRewardVideoAvaiable() const = 0;

    // ---- advertising break points: no break is ever shown; both raise CloseInterAds and answer false ----
    virtual bool ShowTitleAds() = 0;
    virtual bool ShowEndingAds() = 0;
    virtual void CloseInterstitialAds() = 0;

    // ---- the back-key queue: the last object in it is the one the back key addresses ----
    // Appends `obj` unless it is already in the queue.
    virtual void AddToBackQueue(engine::GameObject* obj) = 0;
    // Removes `obj` wherever it stands; the others keep their order.
    virtual void RemoveFromBackQueue(engine::GameObject* obj) = 0;
    virtual bool IsInBackQueue(const engine::GameObject* obj) const = 0;
    // True when the queue is not empty and its last element is `obj`.
    virtual bool IsLastObjInQueue(const engine::GameObject* obj) const = 0;

    // ---- the game mode chosen on the title screen ----
    virtual GameMode CurrentGameMode() const = 0;
    virtual void SetCurrentGameMode(GameMode mode) = 0;
};

}  // namespace game

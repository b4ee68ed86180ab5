#pragma once
// Recording stand-ins for the app-wide services a stage reaches through its seams: the ads and analytics
// facade (events as "name/parameter=value", or the name alone; rewarded videos answered by Finish) and
// the scene transition (each fade asked for). A test program registers them once with FINBITE_REGISTER_COMPONENT.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/services/RewardVideoListener.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/IStageTransition.h"

namespace finbite_test {

class FakeFacade : public engine::Behaviour, public game::IStageFacade {
public:
    static void Reflect(engine::TypeInfo<FakeFacade>&) {}
    game::GameMode mode = game::GameMode::Normal;
    std::vector<std::string> events;
    // What ShowRewardVideoAds answers; a started video's result is given later with Finish.
    bool videoReady = false;
    int videoRequests = 0;
    RewardCallback pending;
    std::vector<engine::Ref<engine::GameObject>> backQueue;

    void LogEvent(std::string_view e) override { events.emplace_back(e); }
    void LogEvent(std::string_view e, std::string_view p, int i) override {
        if (p.empty()) return LogEvent(e);
        events.push_back(std::string(e) + "/" + std::string(p) + "=" + std::to_string(i));
    }
    bool ShowRewardVideoAds(RewardCallback completeDelegate) override {
        ++videoRequests;
        if (!videoReady) {
            if (completeDelegate) completeDelegate(false);
            OnRewardvideoCallback.Raise(false);
            return false;
        }
        pending = std::move(completeDelegate);
        return true;
    }
    // Reports the started video's result as the real facade does: the request's callback, the app-wide
    // event, then the first listener of the loaded scenes.
    void Finish(bool isComplete) {
        RewardCallback callback = std::move(pending);
        pending = {};
        if (callback) callback(isComplete);
        OnRewardvideoCallback.Raise(isComplete);
        if (auto* listener = engine::World::Current().FindObjectOfType<game::RewardVideoListener>())
            listener->RewaredCallBack(isComplete);
    }
    bool IsRewardVideoAvaiable() const override { return videoReady; }
    bool ShowTitleAds() override {
        CloseInterAds.Raise();
        return false;
    }
    bool ShowEndingAds() override {
        CloseInterAds.Raise();
        return false;
    }
    void CloseInterstitialAds() override { CloseInterAds.Raise(); }
    void AddToBackQueue(engine::GameObject* obj) override {
        if (obj && !IsInBackQueue(obj)) backQueue.emplace_back(obj);
    }
    void RemoveFromBackQueue(engine::GameObject* obj) override {
        std::erase_if(backQueue, [obj](const engine::Ref<engine::GameObject>& r) { return r.get() == obj; });
    }
    bool IsInBackQueue(const engine::GameObject* obj) const override {
        return std::any_of(backQueue.begin(), backQueue.end(),
                           [obj](const engine::Ref<engine::GameObject>& r) { return r.get() == obj; });
    }
    bool IsLastObjInQueue(const engine::GameObject* obj) const override {
        return !backQueue.empty() && backQueue.back().get() == obj;
    }
    game::GameMode CurrentGameMode() const override { return mode; }
    void SetCurrentGameMode(game::GameMode value) override { mode = value; }
};

class FakeTransition : public engine::Behaviour, public game::IStageTransition {
public:
    static void Reflect(engine::TypeInfo<FakeTransition>&) {}
    std::vector<std::pair<std::string, float>> fades;
    FailedCallback onFailed;
    void TransitionFade(std::string_view sceneName, float duration) override {
        fades.emplace_back(std::string(sceneName), duration);
    }
    void TransitionFade(std::string_view sceneName, float duration, const engine::Object*,
                        FailedCallback failed) override {
        fades.emplace_back(std::string(sceneName), duration);
        onFailed = std::move(failed);
    }
    // Plays a load that could not be done.
    void Fail(const std::string& reason = "no such scene") {
        FailedCallback callback = std::move(onFailed);
        onFailed = {};
        if (callback) callback(reason);
    }
};

}  // namespace finbite_test

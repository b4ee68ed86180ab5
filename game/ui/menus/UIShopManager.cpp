/*
 * Runs the shop's opening, its closing and the reward for a watched video. ShowShop stores the
 * opener's callback and switches the object on; BackTouched copies that callback into a holder
 * shared by _closing and the end of the closing sequence. Whichever of that sequence and OnDisable
 * comes first empties the holder and makes the call, so the other finds nothing left.
 */
#include "game/ui/menus/UIShopManager.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "game/stage/IStageFacade.h"
#include "game/ui/anim/PopupAnimation.h"
#include "game/ui/anim/UIAnimation.h"
#include "game/ui/ingame/UICoinRewardAnimation.h"
#include "game/ui/menus/MenuServices.h"

namespace game {

void UIShopManager::ShowShop(SceneLocation location, Callback closeCallBack) {
    // A closing still under way is over: its opener hears no more of it.
    _closing.reset();
    _CloseCallback = std::move(closeCallBack);
    _location = location;
    gameObject().SetActive(true);
    transform().SetLocalScale(glm::vec3(1.f));
    if (auto* animation = GetComponent<UIAnimation>()) {
        animation->HideElements();
        animation->ShowAnimation();
    }
}

void UIShopManager::OnEnable() {
    menus::LogEvent("Shop_Show");
    // Only x is put back to zero: a button at (120, -40, 0) moves to (0, -40, 0).
    if (_BtnWatchVideo.IsAlive()) {
        glm::vec3 p = _BtnWatchVideo->localPosition();
        p.x = 0.f;
        _BtnWatchVideo->SetLocalPosition(p);
    }
}

// With no closing under way _closing is null, so hiding the shop is logged but the opener is not
// called.
void UIShopManager::OnDisable() {
    menus::LogEvent("Shop_Close");
    if (std::shared_ptr<Callback> pending = std::move(_closing); pending && *pending) {
        // The holder is cleared before the call because a moved-from std::function may still hold
        // something, and the sequence's end tests it.
        Callback call = std::move(*pending);
        *pending = nullptr;
        call();
    }
}

void UIShopManager::WatchVideoTouched() {
    menus::PlayButtonSound();
    menus::LogEvent("Shop_WatchVideo_EarnCoin");
    IStageFacade* facade = menus::Facade();
    if (!facade) return;
    // The answer may come after the shop went away (the app closing): it is then let go.
    engine::Ref<UIShopManager> self = this;
    facade->ShowRewardVideoAds([self](bool completed) {
        if (UIShopManager* shop = self.get()) shop->OnVideoDone(completed);
    });
}

void UIShopManager::OnVideoDone(bool completed) {
    menus::LogEvent(completed ? "Shop_WatchVideo_True" : "Shop_WatchVideo_False");
    if (!completed) return;
    if (auto* coins = GetComponent<UICoinRewardAnimation>())
        coins->GetCoins(RewardCoins, _CoinRewardedVideoPos.get(), [] {}, false);
}

void UIShopManager::BackTouched() {
    menus::PlayButtonSound();
    if (auto* popup = GetComponent<PopupAnimation>()) popup->DeactivatedAnim();
    // The opener hears of the closing once, whichever ends first: the pieces' closing sequence, or the
    // popup's exit switching the shop off under it (which stops the sequence).
    auto pending = std::make_shared<Callback>(_CloseCallback ? _CloseCallback : Callback([] {}));
    _closing = pending;
    const auto done = [pending] {
        if (!*pending) return;
        Callback call = std::move(*pending);
        *pending = nullptr;
        call();
    };
    // With no pieces to animate, or pieces already hidden, there is no sequence to wait for and
    // the opener is called at once; a later OnDisable then finds the holder empty.
    if (auto* animation = GetComponent<UIAnimation>(); animation && !animation->IsHide) {
        animation->CloseAnimation(done);
    } else {
        done();
    }
}

void UIShopManager::Reflect(engine::TypeInfo<UIShopManager>& t) {
    using T = UIShopManager;
    // Opened through reflection the shop gets no callback, which also drops an earlier opener's,
    // so HasCloseCallback turns false.
    t.Field("_CoinRewardedVideoPos", &T::_CoinRewardedVideoPos)
        .Field("_BtnWatchVideo", &T::_BtnWatchVideo)
        .Field("_location", &T::_location)
        .Property("HasCloseCallback", &T::HasCloseCallback)
        .Method("ShowShop", [](T& shop, SceneLocation location) { shop.ShowShop(location, nullptr); })
        .Method("WatchVideoTouched", &T::WatchVideoTouched)
        .Method("BackTouched", &T::BackTouched)
        .Optional("_CoinRewardedVideoPos")
        .Optional("_BtnWatchVideo");
}

FINBITE_REGISTER_COMPONENT(UIShopManager)

}  // namespace game

#pragma once
// UIShopManager: the shop popup, kept across scenes under the global interface holder. It trades a
// watched rewarded video for RewardCoins coins, which arrive through the coin burst of the same object
// and leave the shop open. Opening replaces the opener's close callback and location; the back button
// plays the popup's exit and the pieces' closing sequence, then calls the opener back, once, when the
// closing is over (the popup's exit switching the shop off before the pieces are done ends it too).
//
// The shop object also carries UIAnimation (its pieces), PopupAnimation (entrance and exit) and
// UICoinRewardAnimation (the coins). It logs "Shop_Show" each time it becomes visible and "Shop_Close"
// each time it is hidden.

#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/stage/StageEnums.h"

namespace game {

class UIShopManager : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<UIShopManager>& t);

    using Callback = std::function<void()>;

    static constexpr int RewardCoins = 35;

    // ---- fields, in declaration order ----
    engine::Ref<engine::Transform> _CoinRewardedVideoPos;
    engine::Ref<engine::Transform> _BtnWatchVideo;
    Callback _CloseCallback;
    SceneLocation _location = SceneLocation::LevelSelect;

    void ShowShop(SceneLocation location, Callback closeCallBack);
    void WatchVideoTouched();
    void BackTouched();

    bool HasCloseCallback() const { return static_cast<bool>(_CloseCallback); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnVideoDone(bool completed);

    // The close callback of the closing under way, until it has been called.
    std::shared_ptr<Callback> _closing;
};

}  // namespace game

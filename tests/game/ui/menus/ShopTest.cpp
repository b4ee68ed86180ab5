// The shop in the global interface, opened from the stage select as the game loads both: coins for a
// watched video, nothing for one that is not, and the opener's callback at the end of the closing.

#include "game/ui/menus/UIShopManager.h"

#include <string>
#include <vector>

#include "engine/ui/UILabel.h"
#include "game/ui/anim/UIAnimation.h"
#include "game/ui/menus/SelectManager.h"
#include "game/ui/menus/UIGlobalManager.h"
#include "tests/game/ui/menus/MenuSceneFixture.h"

using game::CommonDefine;
using game::SceneLocation;
using game::UIShopManager;

namespace {

class ShopTest : public finbite_test::MenuSceneFixture {
protected:
    UIShopManager& OpenFromSelect() {
        Load("SelectScene");
        _rt->world.FindObjectOfType<game::SelectManager>()->ShopTouched();
        Seconds(1.f);
        return *Shop().GetComponent<UIShopManager>();
    }
    // The path is followed from the shop itself, because At searches only the loaded scene's
    // interface and skips the global one.
    std::string CounterText() const {
        return Shop().transform().Find("Body/CoinCounter/Label")->gameObject().GetComponent<engine::UILabel>()->text;
    }
};

TEST_F(ShopTest, OpensFromTheSelectScreenWithItsPiecesInPlace) {
    UIShopManager& shop = OpenFromSelect();
    EXPECT_EQ(game::SceneSingleton<game::UIGlobalManager>::Instance()->ShopManager.get(), &shop);
    EXPECT_TRUE(Shop().activeSelf());
    EXPECT_EQ(shop._location, SceneLocation::LevelSelect);
    EXPECT_EQ(facade->events, std::vector<std::string>{"Shop_Show"});
    // The pieces move during the opening, so their resting places are checked once it is over.
    EXPECT_FLOAT_EQ(shop._BtnWatchVideo->localPosition().x, 0.f);
    EXPECT_FALSE(Shop().GetComponent<game::UIAnimation>()->IsHide);
    EXPECT_NEAR(Shop().transform().Find("Body/Ribbon")->localPosition().y, 262.f, 0.01f);
    EXPECT_TRUE(Shop().transform().Find("Body/BtnWatchVideo")->gameObject().activeSelf());
}

TEST_F(ShopTest, AWatchedVideoBringsThirtyFiveCoinsAndTheShopStaysOpen) {
    CommonDefine::SetCoin(12);
    UIShopManager& shop = OpenFromSelect();
    EXPECT_EQ(CounterText(), "12");
    facade->videoReady = true;
    // Drops the Shop_Show event of the opening, so the list at the end holds the video's two
    // events alone.
    facade->events.clear();
    shop.WatchVideoTouched();
    EXPECT_EQ(CommonDefine::Coin(), 12) << "nothing before the video has been watched";
    facade->Finish(true);
    Seconds(2.f);
    // The 12 coins from before and the 35 for the video make 47, saved first and then shown on
    // both counters.
    EXPECT_EQ(CommonDefine::Coin(), 47);
    EXPECT_EQ(CounterText(), "47");
    EXPECT_EQ(At("TopRight/Coins/Label").GetComponent<engine::UILabel>()->text, "47")
        << "the select screen's counter follows too";
    EXPECT_TRUE(Shop().activeSelf());
    EXPECT_EQ(facade->events, (std::vector<std::string>{"Shop_WatchVideo_EarnCoin", "Shop_WatchVideo_True"}));
}

TEST_F(ShopTest, AVideoNotShownOrNotFinishedCreditsNothing) {
    UIShopManager& shop = OpenFromSelect();
    facade->events.clear();
    // Both failures must look the same from outside: each try records its request and then a False
    // event, so two tries leave four events and the coins stay at the 0 of a fresh store.
    shop.WatchVideoTouched();  // none ready: the facade answers false at once
    facade->videoReady = true;
    shop.WatchVideoTouched();
    facade->Finish(false);  // closed before its end
    Seconds(2.f);
    EXPECT_EQ(CommonDefine::Coin(), 0);
    EXPECT_EQ(facade->events, (std::vector<std::string>{"Shop_WatchVideo_EarnCoin", "Shop_WatchVideo_False",
                                                        "Shop_WatchVideo_EarnCoin", "Shop_WatchVideo_False"}));
}

TEST_F(ShopTest, TheLatestOpenersCallbackIsCalledOnceTheShopHasClosed) {
    UIShopManager& shop = OpenFromSelect();
    std::vector<std::string> called;
    shop.ShowShop(SceneLocation::GameScene, [&] { called.push_back("first"); });
    // Calling ShowShop while the shop is already open replaces the location and the callback
    // instead of queuing them, so closing calls the second one alone. The lambdas hold a reference
    // to the local list, which must therefore live until the closing has ended.
    shop.ShowShop(SceneLocation::Continue, [&] { called.push_back("second"); });
    EXPECT_EQ(shop._location, SceneLocation::Continue);
    Seconds(1.f);
    facade->events.clear();
    shop.BackTouched();
    Seconds(1.f);
    EXPECT_EQ(called, std::vector<std::string>{"second"});
    EXPECT_FALSE(Shop().activeSelf());
    EXPECT_EQ(facade->events, std::vector<std::string>{"Shop_Close"});

    // It opens again whole.
    shop.ShowShop(SceneLocation::LevelSelect, nullptr);
    Seconds(1.f);
    EXPECT_TRUE(Shop().transform().Find("Body/BtnWatchVideo")->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Shop().transform().Find("Body")->localScale().x, 1.f);
}

TEST_F(ShopTest, TheShopStaysAcrossSceneLoads) {
    UIShopManager& shop = OpenFromSelect();
    Load("Title");
    // Comparing addresses shows that it is the same shop object that lived through the load, not a
    // new one made in its place.
    EXPECT_EQ(Shop().GetComponent<UIShopManager>(), &shop);
    EXPECT_NE(game::SceneSingleton<game::UIGlobalManager>::Instance(), nullptr);
}

}  // namespace

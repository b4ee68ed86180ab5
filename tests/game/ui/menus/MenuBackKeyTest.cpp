// The back key (Escape) in the menus: it closes the newest panel first, one panel per press, and with no
// panel open it leads from the stage select home to the title.

#include <string>

#include "game/ui/menus/BackButtonHandle.h"
#include "game/ui/menus/SelectManager.h"
#include "game/ui/menus/TitleManager.h"
#include "tests/game/ui/menus/MenuSceneFixture.h"

using engine::Key;
using game::CommonDefine;

namespace {

class MenuBackKeyTest : public finbite_test::MenuSceneFixture {
protected:
    void SetUp() override {
        MenuSceneFixture::SetUp();
        game::BackButtonHandle::ResetPress();
    }
    bool Shown(const std::string& path) const { return At(path).activeSelf(); }
    int FadesTo(const std::string& scene) const {
        int n = 0;
        for (const auto& fade : transition->fades) n += fade.first == scene;
        return n;
    }
};

TEST_F(MenuBackKeyTest, OnTheStageSelectItClosesThePopupThenGoesHome) {
    Load("SelectScene");
    Seconds(2.f);  // the popup has opened by itself
    ASSERT_TRUE(Shown("PlayPopup"));
    // Key is the fixture's method here, while Key::Escape still names the engine's type, because
    // functions are passed over when a name before :: is looked up.
    Key(Key::Escape);
    Seconds(0.5f);
    EXPECT_FALSE(Shown("PlayPopup"));
    EXPECT_EQ(FadesTo("Title"), 0) << "one press, one panel";
    Key(Key::Escape);
    EXPECT_EQ(FadesTo("Title"), 1);
}

TEST_F(MenuBackKeyTest, TheResetPanelAndTheShopCloseBeforeTheScreenBelowThem) {
    // With 41 stored all stages are cleared and no play popup opens by itself, so Escape meets
    // just the shop and the reset panel.
    CommonDefine::SetUnlockedStage(41);
    Load("SelectScene");
    auto* select = _rt->world.FindObjectOfType<game::SelectManager>();
    select->ResetDataTouched();
    Seconds(0.5f);
    select->ShopTouched();
    Seconds(1.f);
    Key(Key::Escape);
    Seconds(1.f);
    EXPECT_FALSE(Shop().activeSelf()) << "the shop, opened last, closes first";
    EXPECT_TRUE(Shown("ResetPanel"));
    Key(Key::Escape);
    EXPECT_FALSE(Shown("ResetPanel"));
    EXPECT_EQ(CommonDefine::GetUnlockedStage(), 41) << "closing the reset panel resets nothing";
    EXPECT_TRUE(transition->fades.empty());
    Key(Key::Escape);
    EXPECT_EQ(FadesTo("Title"), 1);
}

TEST_F(MenuBackKeyTest, OnTheTitleItClosesTheOptions) {
    Load("Title");
    _rt->world.FindObjectOfType<game::TitleManager>()->GameOptionTouched();
    Seconds(1.f);
    Key(Key::Escape);
    Seconds(1.f);
    EXPECT_FALSE(Shown("OptionPanel"));
    Key(Key::Escape);
    EXPECT_TRUE(transition->fades.empty()) << "the title itself has nowhere to go back to";
}

}  // namespace

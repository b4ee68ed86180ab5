/*
 * Checks a carousel that steps through its entries by itself and the buttons that open an entry's
 * store page. The carousel tests build a scroll view with a grid, a centring component and the
 * controller, then run frames of real time and follow which entry is centred, with pointer input
 * standing in for the player. The button tests call OnClick and read the opened address, the
 * reported event and the sound back from Trace and a fake facade.
 */
#include "game/ui/menus/CrossPromotionController.h"
#include "game/ui/menus/CrossPromotionButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/Time.h"
#include "engine/ui/UICenterOnChild.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/core/Trace.h"
#include "game/stage/SingletonRegistry.h"
#include "tests/engine/ui/UIFixture.h"
#include "tests/game/stage/StageServiceFakes.h"

using engine::GameObject;
using game::CrossPromotionButton;
using game::CrossPromotionController;

namespace {

// A carousel window of one entry onto `count` entries 200 apart, with the controller on its content.
class CrossPromotionTest : public uitest::UITest {
protected:
    void TearDown() override {
        // Undoes the pause of the real-time test, which would otherwise carry over to later tests.
        engine::Time::SetTimeScale(1.f);
        UITest::TearDown();
    }

    CrossPromotionController* Carousel(int count) {
        engine::UIPanel* panel = Panel("Scroll", 0);
        panel->clipping = engine::UIClipping::Clip;
        // The window reaches 110 to either side. A neighbour 200 away and 180 wide begins at 200 -
        // 90 = 110, so just one entry fits.
        panel->baseClipRegion = {0, 0, 220, 200};
        _scroll = panel->gameObject().AddComponent<engine::UIScrollView>();
        GameObject* grid = Node("Games", &panel->gameObject());
        grid->AddComponent<engine::UIGrid>()->cellWidth = 200;
        for (int i = 0; i < count; ++i) {
            // Entries are named A, B, C and so on by position, which lets the tests write a path
            // as letters.
            auto* entry = Widget<engine::UISprite>(std::string(1, static_cast<char>('A' + i)), grid, 0, 0, 180, 150);
            entry->gameObject().AddComponent<engine::UIDragScrollView>();
        }
        _center = grid->AddComponent<engine::UICenterOnChild>();
        _center->centered.Add([this](GameObject& g) { _centred.push_back(g.name); });
        auto* controller = grid->AddComponent<CrossPromotionController>();
        Frames();  // laid out and centred on the first entry
        // Forgets the first centring from the layout, so _centred records only what a test causes.
        _centred.clear();
        return controller;
    }
    // Runs one advance period of real time and says which entry is in the centre.
    std::string AfterOnePeriod() {
        // One frame more than the period, so the step that falls due at its end has been made.
        Frames(static_cast<int>(CrossPromotionController::AdvanceSeconds * 60.f) + 1);
        const GameObject* c = _center->centeredObject();
        return c ? c->name : "";
    }

    engine::UIScrollView* _scroll = nullptr;
    engine::UICenterOnChild* _center = nullptr;
    std::vector<std::string> _centred;
};

TEST_F(CrossPromotionTest, StepsBackAndForthAcrossTheEntriesOnRealTime) {
    Carousel(3);
    engine::Time::SetTimeScale(0.f);  // a paused game does not hold the carousel
    std::vector<std::string> path;
    for (int i = 0; i < 6; ++i) path.push_back(AfterOnePeriod());
    // The direction turns at both ends: forward to C, back through B to A, then forward again,
    // with no jump from C to A.
    EXPECT_EQ(path, (std::vector<std::string>{"B", "C", "B", "A", "B", "C"}));
    EXPECT_EQ(_centred, path) << "exactly one centring per period";
}

TEST_F(CrossPromotionTest, AfterThePlayerSwipesToTheLastEntryTheNextStepGoesBack) {
    CrossPromotionController* controller = Carousel(3);
    EXPECT_EQ(AfterOnePeriod(), "B");
    Frames(180);  // B has come to rest in the centre
    // The player swipes one entry further: C comes to the centre and becomes the current one.
    glm::vec2 at = Px(0, 0);
    input.PointerDown(at.x, at.y);
    Frames();
    // Ten moves of 20 pixels to the left, 200 in all.
    for (int i = 0; i < 10; ++i) {
        at.x -= 20.f;
        input.PointerMove(at.x, at.y);
        Frames();
    }
    Frames(20);
    input.PointerUp(at.x, at.y);
    Frames();
    ASSERT_EQ(_center->centeredObject()->name, "C");
    EXPECT_EQ(controller->CurrentTarget->gameObject().name, "C");
    // Reaching the last entry by hand does not turn the direction. The turn is made by the next
    // step, which finds nothing beyond C.
    EXPECT_EQ(controller->FactorToNextTarget, 1);

    EXPECT_EQ(AfterOnePeriod(), "B");
    EXPECT_EQ(controller->FactorToNextTarget, -1);
}

TEST_F(CrossPromotionTest, DoesNotStepWhileThePlayerDragsIt) {
    Carousel(3);
    Frames(4 * 60);
    glm::vec2 at = Px(0, 0);
    input.PointerDown(at.x, at.y);
    Frames();
    // Six moves of 2 pixels, 12 in all: enough to count as a drag, yet little enough for A to stay
    // the entry that the release centres.
    for (int i = 0; i < 6; ++i) {
        at.x += 2.f;
        input.PointerMove(at.x, at.y);
        Frames();
    }
    ASSERT_TRUE(_scroll->isDragging());
    Frames(2 * 60);  // the step falls due under the player's finger
    EXPECT_TRUE(_centred.empty());
    input.PointerUp(at.x, at.y);
    Frames();
    // The step that fell due during the drag is not made up at the release either.
    EXPECT_EQ(_centred, std::vector<std::string>{"A"}) << "only the release's own centring";
}

TEST_F(CrossPromotionTest, WithFewerThanTwoEntriesNothingSteps) {
    // With no entries there is nothing to centre, and with one there is no other entry to step to.
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        CrossPromotionController* controller = Carousel(count);
        Frames(12 * 60);
        EXPECT_TRUE(_centred.empty());
        EXPECT_EQ(controller->ListGames.size(), static_cast<std::size_t>(count));
        // Takes the whole carousel away, grid and controller included, so the next round's pointer
        // and time do not reach it.
        engine::Destroy(&_scroll->gameObject());
        Frames();
    }
}

class CrossPromotionButtonTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        game::SingletonRegistry::ResetAll();
        GameObject* kept = GameObject::Create("Facade");
        rt.world.DontDestroyOnLoad(*kept);
        _facade = kept->AddComponent<finbite_test::FakeFacade>();
        // Trace is shared between tests, so it is emptied before and after each one.
        engine::Trace::Clear();
    }
    void TearDown() override {
        game::SingletonRegistry::ResetAll();
        engine::Trace::Clear();
        UITest::TearDown();
    }
    CrossPromotionButton* Entry(const std::string& name, const std::string& package) {
        auto* sprite = Widget<engine::UISprite>(name, rootObject, 0, 0, 200, 120);
        auto* entry = sprite->gameObject().AddComponent<CrossPromotionButton>();
        entry->_linkStoreAndroid = package;
        return entry;
    }
    // Take removes the records it returns, so each call reports only the addresses opened since
    // the previous one. Requests that were recorded but not opened are left out.
    std::vector<std::string> Opened() const {
        std::vector<std::string> out;
        for (const auto& r : engine::Trace::Take(engine::Trace::kUrls))
            if (r.value("opened", false)) out.push_back(r.at("url").get<std::string>());
        return out;
    }

    finbite_test::FakeFacade* _facade = nullptr;
};

TEST_F(CrossPromotionButtonTest, ATapOpensTheStorePageOfItsPackageAndSaysWhichEntry) {
    CrossPromotionButton* entry = Entry("Reef", "com.finbite.game");
    entry->OnClick();
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.finbite.game"});
    // The event name ends with the name of the entry's game object, so renaming the object changes
    // what is reported.
    EXPECT_EQ(_facade->events, std::vector<std::string>{"Cross_Clicked_Reef"});
    const auto sounds = engine::Trace::Take(engine::Trace::kSounds);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].at("name"), "SE_Button");
}

TEST_F(CrossPromotionButtonTest, OnlyAnHttpsStorePageOpensAndThePackageCannotChangeTheAddress) {
    struct Case {
        const char* page;
        const char* package;
        const char* opens;  // empty: nothing opens
    };
    // In the first two cases the package is escaped: & becomes %26, = becomes %3D, # becomes %23,
    // a space %20 and a slash %2F, so it stays inside the id value. The others open nothing: a
    // page that is not https, one that already has a query, or an empty package.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details", "com.finbite.game&id=evil#x",
         "https://play.google.com/store/apps/details?id=com.finbite.game%26id%3Devil%23x"},
        {"https://play.google.com/store/apps/details", "a b/../c", "https://play.google.com/store/apps/details?id=a%20b%2F..%2Fc"},
        {"http://play.google.com/store/apps/details", "com.finbite.game", ""},
        {"market://details", "com.finbite.game", ""},
        {"https://play.google.com/store/apps/details?id=other", "com.finbite.game", ""},
        {"https://play.google.com/store/apps/details", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.package);
        CrossPromotionButton* entry = Entry("Entry", c.package);
        // Replaces the page the entry came with; it has to be set before the click that reads it.
        entry->_storePage = c.page;
        entry->OnClick();
        const std::vector<std::string> opened = Opened();
        // Tests the first character, which is the terminating zero when nothing should open.
        if (*c.opens) {
            EXPECT_EQ(opened, std::vector<std::string>{c.opens});
        } else {
            EXPECT_TRUE(opened.empty());
        }
        engine::Destroy(&entry->gameObject());
        Frames();
    }
}

TEST_F(CrossPromotionButtonTest, ItsOwnPictureReplacesTheSceneSpriteWhenItStarts) {
    CrossPromotionButton* plain = Entry("Plain", "com.finbite.game");
    CrossPromotionButton* pictured = Entry("Pictured", "com.finbite.game");
    // Set before the first frame, because the picture is swapped in when the entry starts; an
    // entry without one keeps the sprite it has.
    pictured->ImgAndroid = "Sprites/UI/Coin";
    Frames();
    EXPECT_EQ(plain->GetComponent<engine::UISprite>()->spriteName(), "");
    EXPECT_EQ(pictured->GetComponent<engine::UISprite>()->spriteName(), "Sprites/UI/Coin");
}

}  // namespace

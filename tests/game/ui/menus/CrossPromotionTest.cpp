#include "game/ui/menus/CrossPromotionController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/Time.h"
#include "engine/ui/UICenterOnChild.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "tests/engine/ui/UIFixture.h"

using engine::GameObject;
using game::CrossPromotionController;

namespace {

// A carousel window of one entry onto `count` entries 200 apart, with the controller on its content.
class CrossPromotionTest : public uitest::UITest {
protected:
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        UITest::TearDown();
    }

    CrossPromotionController* Carousel(int count) {
        engine::UIPanel* panel = Panel("Scroll", 0);
        panel->clipping = engine::UIClipping::Clip;
        panel->baseClipRegion = {0, 0, 220, 200};
        _scroll = panel->gameObject().AddComponent<engine::UIScrollView>();
        GameObject* grid = Node("Games", &panel->gameObject());
        grid->AddComponent<engine::UIGrid>()->cellWidth = 200;
        for (int i = 0; i < count; ++i) {
            auto* entry = Widget<engine::UISprite>(std::string(1, static_cast<char>('A' + i)), grid, 0, 0, 180, 150);
            entry->gameObject().AddComponent<engine::UIDragScrollView>();
        }
        _center = grid->AddComponent<engine::UICenterOnChild>();
        _center->centered.Add([this](GameObject& g) { _centred.push_back(g.name); });
        auto* controller = grid->AddComponent<CrossPromotionController>();
        Frames();  // laid out and centred on the first entry
        _centred.clear();
        return controller;
    }
    // Runs one advance period of real time and says which entry is in the centre.
    std::string AfterOnePeriod() {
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
    EXPECT_EQ(_centred, std::vector<std::string>{"A"}) << "only the release's own centring";
}

TEST_F(CrossPromotionTest, WithFewerThanTwoEntriesNothingSteps) {
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        CrossPromotionController* controller = Carousel(count);
        Frames(12 * 60);
        EXPECT_TRUE(_centred.empty());
        EXPECT_EQ(controller->ListGames.size(), static_cast<std::size_t>(count));
        engine::Destroy(&_scroll->gameObject());
        Frames();
    }
}

}  // namespace

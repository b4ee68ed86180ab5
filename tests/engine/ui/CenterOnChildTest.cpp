#include <cmath>

#include "UIFixture.h"
#include "engine/ui/SpringPanel.h"
#include "engine/ui/UICenterOnChild.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"

using namespace engine;
using namespace uitest;

namespace {

// A horizontal carousel: a 300 x 200 window onto four 180-wide entries 200 apart (x = 0, 200, 400, 600).
class CarouselTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        panel = Panel("Scroll", 0);
        panel->clipping = UIClipping::Clip;
        panel->baseClipRegion = {0, 0, 300, 200};
        scroll = panel->gameObject().AddComponent<UIScrollView>();
        grid = Node("Grid", &panel->gameObject());
        grid->AddComponent<UIGrid>()->cellWidth = 200;
        for (int i = 0; i < 4; ++i) {
            auto* entry = Widget<UISprite>("Item" + std::to_string(i), grid, 0, 0, 180, 150);
            entry->gameObject().AddComponent<UIDragScrollView>();
            items.push_back(&entry->gameObject());
        }
        marker = Node("Marker");
        center = grid->AddComponent<UICenterOnChild>();
        EventDelegate hide;
        hide.target = marker;
        hide.method = "SetActive";
        hide.arguments = json::array({false});
        center->onCenter.push_back(hide);
        center->centered.Add([this](GameObject& g) { centredLog.push_back(g.name); });
    }
    // Where an entry is on screen, relative to the window's centre.
    float OffsetFromCentre(const GameObject* item) const {
        return item->transform().position().x - panel->worldClipCenter().x;
    }
    void Settle() { Frames(180); }
    // Presses on the window's centre and drags `steps` frames of `stepX` pixels each; returns the finger.
    glm::vec2 PressAndDrag(float stepX, int steps) {
        glm::vec2 at = Px(0, 0);
        input.PointerDown(at.x, at.y);
        Frames();
        for (int i = 0; i < steps; ++i) {
            at.x += stepX;
            input.PointerMove(at.x, at.y);
            Frames();
        }
        return at;
    }
    void Tap(glm::vec2 at) {
        input.PointerDown(at.x, at.y);
        Frames();
        input.PointerUp(at.x, at.y);
        Frames();
    }

    UIPanel* panel = nullptr;
    UIScrollView* scroll = nullptr;
    GameObject* grid = nullptr;
    GameObject* marker = nullptr;
    UICenterOnChild* center = nullptr;
    std::vector<GameObject*> items;
    std::vector<std::string> centredLog;
};

TEST_F(CarouselTest, AfterADragTheNearestEntryComesToTheCentre) {
    Frames();  // laid out, and centred on the first entry
    EXPECT_EQ(centredLog, std::vector<std::string>{"Item0"});
    EXPECT_FALSE(marker->activeSelf());  // the scene binding ran
    EXPECT_EQ(center->centeredObject(), items[0]);
    EXPECT_FLOAT_EQ(items[2]->transform().localPosition().x, 400.f);

    // Drag 230 pixels to the left, slowly, hold still, let go.
    const glm::vec2 at = PressAndDrag(-23.f, 10);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_NEAR(OffsetFromCentre(items[1]), -30.f, 1e-3f);
    Frames(20);
    input.PointerUp(at.x, at.y);
    Frames();
    EXPECT_EQ(centredLog.back(), "Item1");
    Settle();
    EXPECT_NEAR(OffsetFromCentre(items[1]), 0.f, 0.5f);
    // The window itself has not moved on screen.
    EXPECT_NEAR(panel->worldClipCenter().x, 0.f, 1e-3f);
    EXPECT_FALSE(panel->gameObject().GetComponent<SpringPanel>()->enabled());

    // Paging: centre on the next entry.
    center->CenterOn(items[2]->transform());
    EXPECT_EQ(centredLog.back(), "Item2");
    Settle();
    EXPECT_NEAR(OffsetFromCentre(items[2]), 0.f, 0.5f);
    EXPECT_EQ(center->centeredObject(), items[2]);
}

TEST_F(CarouselTest, AFlickGlidesOnBeforeTheCentreIsChosen) {
    Frames();
    const glm::vec2 at = PressAndDrag(-30.f, 3);
    input.PointerUp(at.x, at.y);
    Frames();
    // Moved only 90: held still, the first entry would be nearest. The glide picks a later one.
    EXPECT_NE(centredLog.back(), "Item0");
    Settle();
    EXPECT_NEAR(OffsetFromCentre(center->centeredObject()), 0.f, 0.5f);
}

TEST_F(CarouselTest, WithoutCentringContentSpringsBackInsideTheWindow) {
    center->SetEnabled(false);
    Frames();
    // At rest the content's left edge (-90) already leaves a gap at the window's (-150). Dragging it
    // further right, 200 pixels, takes it further out of line: it follows at half speed.
    const glm::vec2 at = PressAndDrag(20.f, 10);
    EXPECT_NEAR(items[0]->transform().position().x, 100.f, 1e-3f);
    Frames(20);
    input.PointerUp(at.x, at.y);
    Settle();
    // Back with the content's left edge on the window's.
    EXPECT_NEAR(items[0]->transform().position().x - 90.f, -150.f, 0.5f);
}

TEST_F(CarouselTest, ATapOnAnEntryDoesNotCutAPageShort) {
    Settle();

    // At rest a tap moves nothing and chooses nothing.
    Tap(Px(0, 0));
    EXPECT_EQ(centredLog, std::vector<std::string>{"Item0"});
    EXPECT_NEAR(OffsetFromCentre(items[0]), 0.f, 1e-3f);

    // Paging towards the third entry, caught half way by a tap on it: the page still completes.
    center->CenterOn(items[2]->transform());
    Frames(5);
    ASSERT_GT(std::abs(OffsetFromCentre(items[2])), 20.f);
    Tap(Px(0, 0));
    Settle();
    EXPECT_EQ(center->centeredObject(), items[2]);
    EXPECT_NEAR(OffsetFromCentre(items[2]), 0.f, 0.5f);
}

TEST_F(CarouselTest, ATapDuringTheSpringBackStillEndsInsideTheWindow) {
    center->SetEnabled(false);
    Frames();
    const glm::vec2 at = PressAndDrag(20.f, 10);
    Frames(20);
    input.PointerUp(at.x, at.y);
    Frames(3);  // springing back, far from the edge yet
    const float caughtAt = items[0]->transform().position().x;
    ASSERT_GT(caughtAt - 90.f, -100.f);
    // A tap on the first entry, inside the window.
    Tap(Px(caughtAt - 80.f, 0));
    Settle();
    EXPECT_NEAR(items[0]->transform().position().x - 90.f, -150.f, 0.5f);
}

}  // namespace

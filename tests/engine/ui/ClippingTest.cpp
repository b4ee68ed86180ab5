#include "UIFixture.h"
#include "engine/ui/UISprite.h"

using namespace engine;
using namespace uitest;

namespace {

// A clipping panel whose region is 200 x 100 around (50, 0): x -50..150, y -50..50.
class ClipTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        panel = Panel("Window", 0);
        panel->clipping = UIClipping::Clip;
        panel->baseClipRegion = {50, 0, 200, 100};
    }
    UISprite* Box(const std::string& name, float x, float y) {
        auto* s = Widget<UISprite>(name, &panel->gameObject(), x, y, 40, 40);
        s->color = {static_cast<float>(count++) / 10.f, 0.f, 0.f, 1.f};  // tells the commands apart
        return s;
    }
    // The command drawn for a box, found by its colour's red channel, or null.
    const DrawCommand* CommandOf(const RenderList& list, const UISprite* s) const {
        for (const DrawCommand& c : list.commands)
            if (!c.mesh.vertices.empty() && c.mesh.vertices[0].color.r == s->color.r) return &c;
        return nullptr;
    }
    UIPanel* panel = nullptr;
    int count = 1;
};

TEST_F(ClipTest, OutsideIsCulledStraddlingIsClippedInsideIsDrawnPlainly) {
    UISprite* inside = Box("Inside", 0, 0);
    UISprite* straddling = Box("Straddling", 150, 0);  // x 130..170 crosses the right edge at 150
    UISprite* outside = Box("Outside", 300, 0);
    UISprite* below = Box("Below", 0, -71);  // y -91..-51: just under the bottom edge

    EXPECT_EQ(panel->ClipTest(*inside), UIPanel::ClipResult::Inside);
    EXPECT_EQ(panel->ClipTest(*straddling), UIPanel::ClipResult::Straddling);
    EXPECT_EQ(panel->ClipTest(*outside), UIPanel::ClipResult::Outside);
    EXPECT_FALSE(panel->IsVisible(*below));
    EXPECT_FALSE(outside->isVisible());
    EXPECT_TRUE(straddling->isVisible());

    RenderList list;
    root->Draw(list);
    EXPECT_EQ(list.commands.size(), 2u);
    ASSERT_NE(CommandOf(list, inside), nullptr);
    EXPECT_FALSE(CommandOf(list, inside)->mesh.clip.has_value());
    ASSERT_NE(CommandOf(list, straddling), nullptr);
    const std::optional<ClipRect> clip = CommandOf(list, straddling)->mesh.clip;
    ASSERT_TRUE(clip.has_value());
    EXPECT_FLOAT_EQ(clip->x, 667.f - 50.f);
    EXPECT_FLOAT_EQ(clip->y, 375.f - 50.f);
    EXPECT_FLOAT_EQ(clip->width, 200.f);
    EXPECT_FLOAT_EQ(clip->height, 100.f);
    EXPECT_EQ(CommandOf(list, outside), nullptr);
    EXPECT_EQ(CommandOf(list, below), nullptr);
}

TEST_F(ClipTest, NestedPanelsClipByBothRegions) {
    UIPanel* inner = Panel("Inner", 1, &panel->gameObject());
    inner->clipping = UIClipping::Clip;
    inner->baseClipRegion = {100, 0, 200, 40};  // x 0..200, y -20..20
    // x 80..120, y -10..30: inside the outer region, across the inner one's top edge.
    auto* s = Widget<UISprite>("Box", &inner->gameObject(), 100, 10, 40, 40);
    EXPECT_EQ(inner->ClipTest(*s), UIPanel::ClipResult::Straddling);
    RenderList list;
    root->Draw(list);
    ASSERT_EQ(list.commands.size(), 1u);
    const ClipRect clip = list.commands[0].mesh.clip.value();
    // x 0..150 (the outer stops at 150), y -20..20.
    EXPECT_FLOAT_EQ(clip.x, 667.f);
    EXPECT_FLOAT_EQ(clip.width, 150.f);
    EXPECT_FLOAT_EQ(clip.y, 375.f - 20.f);
    EXPECT_FLOAT_EQ(clip.height, 40.f);

    // Outside the inner region but inside the outer: culled; and not hit.
    s->transform().SetLocalPosition({100, 45, 0});  // y 25..65
    list.Clear();
    root->Draw(list);
    EXPECT_TRUE(list.commands.empty());
    EXPECT_FALSE(camera->Raycast(Px(100, 45)));
}

TEST_F(ClipTest, MovingThePanelKeepsTheRegionOnScreen) {
    UISprite* box = Box("Box", 0, 0);
    panel->MoveKeepingClip({-120, 0, 0});  // the content slides left; the window stays
    EXPECT_FLOAT_EQ(panel->clipOffset.x, 120.f);
    EXPECT_FLOAT_EQ(panel->worldClipCenter().x, 50.f);
    EXPECT_EQ(panel->ClipTest(*box), UIPanel::ClipResult::Outside);  // at x -120 now, left of -50
    panel->MoveKeepingClip({-10, 0, 0});
    EXPECT_EQ(panel->ClipTest(*box), UIPanel::ClipResult::Inside);
}

TEST_F(ClipTest, ConstrainOffsetKeepsSmallContentInsideAndLargeContentCovering) {
    // Small content (40 wide) past the right edge comes back in; inside, it stays.
    EXPECT_EQ(panel->CalculateConstrainOffset({140, -20}, {180, 20}), glm::vec2(-30, 0));
    EXPECT_EQ(panel->CalculateConstrainOffset({0, -20}, {40, 20}), glm::vec2(0, 0));
    // Large content (400 wide) must cover the region: a gap on the left pulls it left.
    EXPECT_EQ(panel->CalculateConstrainOffset({-20, -50}, {380, 50}), glm::vec2(-30, 0));
    EXPECT_EQ(panel->CalculateConstrainOffset({-300, -50}, {100, 50}), glm::vec2(50, 0));

    // The target form moves the object (immediately here) into line.
    UISprite* box = Box("Box", 160, 0);
    const Bounds b{{160, 0, 0}, {40, 40, 0}};
    EXPECT_TRUE(panel->ConstrainTargetToBounds(box->transform(), b, true));
    EXPECT_FLOAT_EQ(box->transform().localPosition().x, 130.f);
    EXPECT_FALSE(panel->ConstrainTargetToBounds(box->transform(), Bounds{{130, 0, 0}, {40, 40, 0}}, true));
}

}  // namespace

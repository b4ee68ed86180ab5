/*
 * Checks where UIGrid puts its children and where UIAnchor puts its object. The grid tests change
 * settings on five named children and compare local positions, either straight after Reposition()
 * or after a frame has run the layout pass. The anchor test works through frames alone, moving
 * from the screen's corner to a container widget's corner.
 */
#include "UIFixture.h"
#include "engine/ui/UIAnchor.h"
#include "engine/ui/UIGrid.h"

using namespace engine;
using namespace uitest;

namespace {

class GridTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        gridObject = Node("Grid");
        grid = gridObject->AddComponent<UIGrid>();
        grid->cellWidth = 100;
        grid->cellHeight = 50;
        // Created out of alphabetical order, so sibling order and sorted order give different
        // layouts. Indices into children follow this list: 0 is "e", 1 is "b", 4 is "c".
        for (const char* n : {"e", "b", "d", "a", "c"}) children.push_back(Node(n, gridObject));
    }
    // The name must belong to a child of the grid, as the result of Find is used unchecked.
    glm::vec2 At(const char* name) const {
        const glm::vec3 p = gridObject->transform().Find(name)->localPosition();
        return {p.x, p.y};
    }
    GameObject* gridObject = nullptr;
    UIGrid* grid = nullptr;
    std::vector<GameObject*> children;
};

TEST_F(GridTest, ActiveChildrenFillLinesOfMaxPerLine) {
    children[1]->SetActive(false);  // "b" takes no cell
    children[1]->transform().SetLocalPosition({7, 7, 0});
    children[4]->transform().SetLocalPosition({0, 0, 3});  // "c" keeps its z
    // The four active children e, d, a, c fill rows of two, and rows go downwards: "a" has index
    // 2, so column 0 of row 1, at (0, -50).
    grid->maxPerLine = 2;
    grid->Reposition();
    EXPECT_EQ(At("e"), glm::vec2(0, 0));
    EXPECT_EQ(At("d"), glm::vec2(100, 0));
    EXPECT_EQ(At("a"), glm::vec2(0, -50));
    EXPECT_EQ(At("c"), glm::vec2(100, -50));
    EXPECT_EQ(gridObject->transform().Find("c")->localPosition().z, 3.f);
    EXPECT_EQ(At("b"), glm::vec2(7, 7));

    // Now columns fill first: "d" at index 1 goes below "e", and "a" at index 2 starts the second
    // column at x 100.
    grid->arrangement = UIGridArrangement::Vertical;
    grid->Reposition();
    EXPECT_EQ(At("e"), glm::vec2(0, 0));
    EXPECT_EQ(At("d"), glm::vec2(0, -50));
    EXPECT_EQ(At("a"), glm::vec2(100, 0));
    EXPECT_EQ(At("c"), glm::vec2(100, -50));

    // Without hideInactive the inactive child keeps its cell.
    grid->hideInactive = false;
    grid->arrangement = UIGridArrangement::Horizontal;
    // Zero means no wrapping: all five share one row, with "c" at index 4 and x 400.
    grid->maxPerLine = 0;
    grid->Reposition();
    EXPECT_EQ(At("b"), glm::vec2(100, 0));
    EXPECT_EQ(At("c"), glm::vec2(400, 0));
}

TEST_F(GridTest, AlphabeticSortingPlacesByName) {
    grid->sorting = UIGridSorting::Alphabetic;
    grid->Reposition();
    EXPECT_EQ(At("a"), glm::vec2(0, 0));
    EXPECT_EQ(At("b"), glm::vec2(100, 0));
    EXPECT_EQ(At("e"), glm::vec2(400, 0));
    EXPECT_EQ(children[0]->transform().GetSiblingIndex(), 0u);  // the hierarchy is untouched
}

TEST_F(GridTest, RepositionNowIsHandledAtTheLayoutPass) {
    Frames();  // started: laid out once
    EXPECT_EQ(At("c"), glm::vec2(400, 0));
    // Without "e", "c" moves from index 4 to 3, which is x 300 once the grid is laid out again.
    children[0]->SetActive(false);
    grid->repositionNow = true;
    EXPECT_EQ(At("c"), glm::vec2(400, 0));  // nothing until the frame's layout pass
    Frames();
    EXPECT_EQ(At("c"), glm::vec2(300, 0));
    EXPECT_FALSE(grid->repositionNow);
}

TEST_F(UITest, AnchorFollowsTheScreenAndItsOffsets) {
    GameObject* badge = Node("Badge");
    auto* anchor = badge->AddComponent<UIAnchor>();
    anchor->side = UIAnchorSide::TopRight;
    anchor->pixelOffset = {-20, -10};
    Frames();
    EXPECT_FLOAT_EQ(badge->transform().position().x, 667.f - 20.f);
    EXPECT_FLOAT_EQ(badge->transform().position().y, 375.f - 10.f);

    // Moved by game code, it stays put until something it depends on changes.
    badge->transform().SetPosition({0, 0, 0});
    Frames();
    EXPECT_FLOAT_EQ(badge->transform().position().x, 0.f);

    // The height still matches twice the 375 used above, so only the horizontal edge moves.
    ASSERT_TRUE(Screen::SetResolution(1000, 750));  // narrower: the right edge is at 500 units
    Frames();
    EXPECT_FLOAT_EQ(badge->transform().position().x, 500.f - 20.f);

    // Relative to a container widget, with a relative offset.
    auto* box = Widget("Box", nullptr, 100, 100, 200, 100);
    anchor->container = box;
    anchor->side = UIAnchorSide::BottomLeft;
    anchor->pixelOffset = {0, 0};
    // Fractions of the container's size: 0.25 of 200 and 0.5 of 100 add 50 each to the box's
    // bottom-left corner at (0, 50).
    anchor->relativeOffset = {0.25f, 0.5f};
    Frames();
    EXPECT_FLOAT_EQ(badge->transform().position().x, 0.f + 50.f);
    EXPECT_FLOAT_EQ(badge->transform().position().y, 50.f + 50.f);
}

}  // namespace

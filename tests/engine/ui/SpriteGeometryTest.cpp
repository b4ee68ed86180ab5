#include <gmock/gmock.h>

#include <cmath>

#include "UIFixture.h"
#include "engine/ui/UISprite.h"

using namespace engine;
using namespace uitest;

namespace {

std::vector<glm::vec2> Positions(const std::vector<Vertex>& v) {
    std::vector<glm::vec2> out;
    for (const Vertex& x : v) out.push_back(x.position);
    return out;
}

void ExpectPoints(const std::vector<glm::vec2>& got, const std::vector<glm::vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4f);
    }
}

class SpriteTest : public UITest {
protected:
    UISprite* Bar(float w, float h) {
        auto* s = Node("Bar")->AddComponent<UISprite>();
        s->SetDimensions(w, h);
        s->type = UISpriteType::Filled;
        return s;
    }
    std::vector<Vertex> verts;
    std::vector<int> idx;
};

struct FillCase {
    UIFillDirection direction;
    bool invert;
    float amount;
    std::vector<glm::vec2> positions;  // BL, BR, TR, TL
    glm::vec2 uvMin, uvMax;
};

TEST_F(SpriteTest, LinearFillsCoverTheirShareFromTheirEdge) {
    // A 200 x 100 bar centred on its position: x -100..100, y -50..50.
    const FillCase cases[] = {
        {UIFillDirection::Horizontal,
         false,
         0.25f,
         {{-100, -50}, {-50, -50}, {-50, 50}, {-100, 50}},
         {0, 0},
         {0.25f, 1}},
        {UIFillDirection::Horizontal,
         false,
         0.5f,
         {{-100, -50}, {0, -50}, {0, 50}, {-100, 50}},
         {0, 0},
         {0.5f, 1}},
        {UIFillDirection::Horizontal,
         false,
         1.f,
         {{-100, -50}, {100, -50}, {100, 50}, {-100, 50}},
         {0, 0},
         {1, 1}},
        {UIFillDirection::Horizontal,
         false,
         1.5f,
         {{-100, -50}, {100, -50}, {100, 50}, {-100, 50}},
         {0, 0},
         {1, 1}},
        {UIFillDirection::Horizontal,
         true,
         0.25f,
         {{50, -50}, {100, -50}, {100, 50}, {50, 50}},
         {0.75f, 0},
         {1, 1}},
        {UIFillDirection::Vertical,
         false,
         0.25f,
         {{-100, -50}, {100, -50}, {100, -25}, {-100, -25}},
         {0, 0},
         {1, 0.25f}},
        {UIFillDirection::Vertical,
         true,
         0.5f,
         {{-100, 0}, {100, 0}, {100, 50}, {-100, 50}},
         {0, 0.5f},
         {1, 1}},
    };
    UISprite* bar = Bar(200, 100);
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.direction)) + (c.invert ? " inverted " : " ") +
                     std::to_string(c.amount));
        bar->fillDirection = c.direction;
        bar->invert = c.invert;
        bar->fillAmount = c.amount;
        bar->BuildGeometry(verts, idx);
        ExpectPoints(Positions(verts), c.positions);
        EXPECT_TRUE(idx.empty());  // one quad
        EXPECT_NEAR(verts[0].uv.x, c.uvMin.x, 1e-5f);
        EXPECT_NEAR(verts[0].uv.y, c.uvMin.y, 1e-5f);
        EXPECT_NEAR(verts[2].uv.x, c.uvMax.x, 1e-5f);
        EXPECT_NEAR(verts[2].uv.y, c.uvMax.y, 1e-5f);
    }
    bar->fillAmount = 0.f;
    bar->BuildGeometry(verts, idx);
    EXPECT_TRUE(verts.empty());
}

TEST_F(SpriteTest, RadialQuarterIsAFanThroughTheCornerItPasses) {
    UISprite* dial = Bar(100, 100);
    dial->fillDirection = UIFillDirection::Radial360;
    dial->fillOrigin = UIFillOrigin::Top;
    dial->fillClockwise = true;
    dial->fillAmount = 0.25f;
    dial->BuildGeometry(verts, idx);
    // Centre, top middle, top-right corner, right middle.
    ExpectPoints(Positions(verts), {{0, 0}, {0, 50}, {50, 50}, {50, 0}});
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_NEAR(verts[2].uv.x, 1.f, 1e-5f);
    EXPECT_NEAR(verts[2].uv.y, 1.f, 1e-5f);

    // Counter-clockwise from the top, a quarter goes through the top-left corner to the left middle.
    dial->fillClockwise = false;
    dial->BuildGeometry(verts, idx);
    ExpectPoints(Positions(verts), {{0, 0}, {0, 50}, {-50, 50}, {-50, 0}});

    // An eighth ends exactly on the corner: no doubled vertex.
    dial->fillClockwise = true;
    dial->fillAmount = 0.125f;
    dial->BuildGeometry(verts, idx);
    ExpectPoints(Positions(verts), {{0, 0}, {0, 50}, {50, 50}});
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 2}));

    // A non-square dial keeps the pie in proportion (angles are those of the square it is stretched
    // from): 0.6875 from the bottom, clockwise, passes the bottom-left, top-left and top-right corners
    // and ends at 22.5 degrees on the right edge, tan(22.5) of the half height above the middle.
    dial->SetDimensions(200, 100);
    dial->fillOrigin = UIFillOrigin::Bottom;
    dial->fillAmount = 0.6875f;
    dial->BuildGeometry(verts, idx);
    ExpectPoints(Positions(verts),
                 {{0, 0}, {0, -50}, {-100, -50}, {-100, 50}, {100, 50}, {100, 50.f * std::tan(0.39269908f)}});
    EXPECT_EQ(idx.size(), 3u * 4u);

    // Full: all four corners, closing where it started.
    dial->SetDimensions(100, 100);
    dial->fillOrigin = UIFillOrigin::Top;
    dial->fillAmount = 1.f;
    dial->BuildGeometry(verts, idx);
    ExpectPoints(Positions(verts), {{0, 0}, {0, 50}, {50, 50}, {50, -50}, {-50, -50}, {-50, 50}, {0, 50}});
}

TEST_F(SpriteTest, SlicedKeepsItsBordersAndShrinksThemToFit) {
    auto* frame = Node("Frame")->AddComponent<UISprite>();
    frame->type = UISpriteType::Sliced;
    frame->sprite = std::make_shared<Sprite>("frame", "frame.png", 64, 64);
    frame->border = {10, 10, 20, 20};
    frame->pivot = UIPivot::BottomLeft;
    frame->SetDimensions(200, 100);
    frame->BuildGeometry(verts, idx);
    ASSERT_EQ(verts.size(), 16u);
    EXPECT_EQ(idx.size(), 9u * 6u);
    // Column and row lines: 0, 10, 180, 200 and 0, 10, 80, 100; texture lines at the sprite's own borders.
    EXPECT_FLOAT_EQ(verts[1].position.x, 10.f);
    EXPECT_FLOAT_EQ(verts[2].position.x, 180.f);
    EXPECT_FLOAT_EQ(verts[8].position.y, 80.f);
    EXPECT_FLOAT_EQ(verts[1].uv.x, 10.f / 64.f);
    EXPECT_FLOAT_EQ(verts[2].uv.x, 1.f - 20.f / 64.f);

    frame->fillCenter = false;
    frame->SetDimensions(15, 100);  // borders 10 + 20 do not fit in 15: they shrink to 5 + 10
    frame->BuildGeometry(verts, idx);
    EXPECT_EQ(idx.size(), 8u * 6u);
    EXPECT_FLOAT_EQ(verts[1].position.x, 5.f);
    EXPECT_FLOAT_EQ(verts[2].position.x, 5.f);
}

TEST_F(SpriteTest, DrawsInScreenPixelsWithItsFinalAlpha) {
    ASSERT_TRUE(Screen::SetResolution(2668, 1500));  // two pixels per unit, origin at (1334, 750)
    UIPanel* panel = Panel("Panel", 0);
    panel->alpha = 0.5f;
    GameObject* group = Node("Group", &panel->gameObject(), 100, 0);
    group->AddComponent<UIWidget>()->SetAlpha(0.5f);  // a parent widget fades its children too
    auto* s = Widget<UISprite>("Sprite", group, 0, 50, 40, 20);
    s->color = {1.f, 0.f, 0.f, 0.8f};
    EXPECT_FLOAT_EQ(s->finalAlpha(), 0.2f);

    RenderList list;
    root->Draw(list);
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawMesh& m = list.commands[0].mesh;
    ASSERT_EQ(m.vertices.size(), 4u);
    // Centre at interface (100, 50): pixels (1534, 850); 40 x 20 units is 80 x 40 pixels.
    EXPECT_FLOAT_EQ(m.vertices[0].position.x, 1494.f);
    EXPECT_FLOAT_EQ(m.vertices[0].position.y, 830.f);
    EXPECT_FLOAT_EQ(m.vertices[2].position.x, 1574.f);
    EXPECT_FLOAT_EQ(m.vertices[2].position.y, 870.f);
    EXPECT_FLOAT_EQ(m.vertices[0].color.r, 1.f);
    EXPECT_FLOAT_EQ(m.vertices[0].color.a, 0.2f);
    EXPECT_FALSE(m.clip.has_value());
    EXPECT_EQ(m.sprite, nullptr);  // no sprite: a plain rectangle of its colour

    // Invisible widgets are not drawn.
    panel->alpha = 0.f;
    list.Clear();
    root->Draw(list);
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(SpriteTest, InterfaceIsDrawnAfterTheWorldAsARendererLayer) {
    auto* back = Widget<UISprite>("Back", nullptr, 0, 0, 10, 10, 5);
    auto* front = Widget<UISprite>("Front", nullptr, 0, 0, 10, 10, 1);
    front->color = Color::Red();
    // A second root above the first one.
    GameObject* overlayObject = GameObject::Create("Overlay");
    auto* overlay = overlayObject->AddComponent<UIRoot>();
    overlay->depth = 3;
    auto* top = Widget<UISprite>("Top", overlayObject, 0, 0, 10, 10, 0);
    top->color = {0.f, 0.f, 1.f, 1.f};
    (void)back;
    rt.renderer.Build();
    const RenderList& list = rt.renderer.list();
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_FLOAT_EQ(list.commands[0].mesh.vertices[0].color.r, 1.f);  // front (depth 1) first ...
    EXPECT_FLOAT_EQ(list.commands[0].mesh.vertices[0].color.g, 0.f);
    EXPECT_FLOAT_EQ(list.commands[1].mesh.vertices[0].color.g, 1.f);  // ... then back (depth 5), white
    EXPECT_FLOAT_EQ(list.commands[2].mesh.vertices[0].color.b, 1.f);  // the overlay root last
    EXPECT_FLOAT_EQ(list.commands[2].mesh.vertices[0].color.r, 0.f);
}

}  // namespace

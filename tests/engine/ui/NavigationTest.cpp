// The keyboard and controller focus: moving between controls, pressing them, keeping to what a tap could
// reach, and the ring that shows where the focus is.

#include <algorithm>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/input/InputSource.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIKeyNavigation.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UISprite.h"

using namespace engine;
using namespace uitest;

namespace {

class NavigationTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        UINavigation::Reset();
    }
    void TearDown() override {
        UINavigation::Reset();
        UITest::TearDown();
    }

    // A button at (x, y) whose clicks are counted under its name.
    UIKeyNavigation* Button(const std::string& name, float x, float y, GameObject* parent = nullptr) {
        auto* sprite = Widget<UISprite>(name, parent ? parent : rootObject, x, y, 120, 60);
        auto* button = sprite->gameObject().AddComponent<UIButton>();
        button->clicked.Add([this, name] { clicks.push_back(name); });
        return sprite->gameObject().AddComponent<UIKeyNavigation>();
    }
    void Key(engine::Key k) {
        input.KeyDown(k);
        Frames();
        input.KeyUp(k);
        Frames();
    }
    std::string Focused() const {
        const GameObject* f = UINavigation::focused();
        return f ? f->name : "";
    }

    std::vector<std::string> clicks;
};

// Three across, two down:   A B C
//                           D E F
class NavGridTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        const char* names = "ABCDEF";
        for (int i = 0; i < 6; ++i)
            nav.push_back(Button(std::string(1, names[i]), -200.f + 200.f * static_cast<float>(i % 3),
                                 100.f - 200.f * static_cast<float>(i / 3)));
        Frames();
    }
    std::vector<UIKeyNavigation*> nav;
};

TEST_F(NavGridTest, ArrowsWalkTheControlsAndStopAtTheEdges) {
    EXPECT_FALSE(UINavigation::ringVisible());
    Key(Key::Right);  // the first key shows the focus on the top-left control, and moves nothing
    EXPECT_TRUE(UINavigation::ringVisible());
    EXPECT_EQ(Focused(), "A");

    struct Step {
        engine::Key key;
        const char* then;
    };
    const Step walk[] = {{Key::Right, "B"}, {Key::Right, "C"}, {Key::Right, "C"}, {Key::Down, "F"},
                         {Key::Down, "F"},  {Key::Left, "E"},  {Key::Up, "B"},    {Key::Left, "A"},
                         {Key::Up, "A"},    {Key::Left, "A"},  {Key::Down, "D"}};
    for (const Step& s : walk) {
        Key(s.key);
        EXPECT_EQ(Focused(), s.then) << "after " << KeyName(s.key);
    }
    EXPECT_TRUE(clicks.empty()) << "moving presses nothing";
}

TEST_F(NavGridTest, ReturnAndSpacePressTheFocusedControlOnceEach) {
    nav[4]->startsSelected = true;
    Key(Key::Down);
    ASSERT_EQ(Focused(), "E");
    Key(Key::Return);
    Key(Key::Right);
    Key(Key::Space);
    EXPECT_EQ(clicks, (std::vector<std::string>{"E", "F"}));
}

TEST_F(NavGridTest, ATouchHidesTheRingAndTheNextKeyOnlyShowsItAgain) {
    Key(Key::Down);
    Key(Key::Right);
    ASSERT_EQ(Focused(), "B");
    Tap(Px(200, -100));  // F, by touch
    EXPECT_EQ(clicks, std::vector<std::string>{"F"});
    EXPECT_FALSE(UINavigation::ringVisible());
    Key(Key::Return);  // shows B again, presses nothing
    EXPECT_TRUE(UINavigation::ringVisible());
    EXPECT_EQ(Focused(), "B");
    EXPECT_EQ(clicks, std::vector<std::string>{"F"});
}

TEST_F(NavGridTest, ControlsATapCouldNotReachAreSkipped) {
    nav[1]->GetComponent<UIButton>()->SetIsEnabled(false);       // B: a disabled button
    nav[4]->GetComponent<UISprite>()->raycastTarget = false;      // E: takes no touches (a locked stage)
    nav[2]->gameObject().SetActive(false);                         // C: hidden
    Key(Key::Down);
    Key(Key::Right);
    EXPECT_EQ(Focused(), "F") << "right of A: B is disabled, C hidden, E takes no touches";
    Key(Key::Left);
    EXPECT_EQ(Focused(), "D");
}

TEST_F(NavGridTest, AnExplicitNeighbourWins) {
    nav[0]->onRight = &nav[5]->gameObject();
    Key(Key::Down);
    Key(Key::Right);
    EXPECT_EQ(Focused(), "F");
    nav[0]->onDown = &nav[1]->gameObject();
    nav[1]->GetComponent<UIButton>()->SetIsEnabled(false);
    UINavigation::SetFocus(&nav[0]->gameObject());
    Key(Key::Down);
    EXPECT_EQ(Focused(), "D") << "an unreachable neighbour falls back to the nearest";
}

TEST_F(NavGridTest, TheStickStepsOncePerLean) {
    Key(Key::Down);
    ASSERT_EQ(Focused(), "A");
    const auto stick = [this](float x) {
        input.AxisMove(InputAxis::Horizontal, x);
        Frames();
    };
    stick(0.3f);
    EXPECT_EQ(Focused(), "A");
    stick(0.8f);
    stick(1.f);
    stick(0.9f);
    EXPECT_EQ(Focused(), "B");
    stick(0.f);
    stick(0.7f);
    EXPECT_EQ(Focused(), "C");
}

TEST_F(NavigationTest, OnlyWhatLiesInTheDirectionIsNext) {
    Button("Low", 0, -300);
    Button("High", 60, 300);       // almost straight above Low, far to the side of "right"
    Button("Corner", -330, -180);  // up and well to the left of Low: reached only when nothing else is
    Frames(2);
    UINavigation::SetFocus(&GameObject::Find("UI/Low")->transform().gameObject());
    Key(Key::Right);
    EXPECT_EQ(Focused(), "Low") << "nothing lies to the right";
    Key(Key::Up);
    EXPECT_EQ(Focused(), "High") << "straight ahead wins over the nearer one off to the side";
    UINavigation::SetFocus(&GameObject::Find("UI/Low")->transform().gameObject());
    GameObject::Find("UI/High")->SetActive(false);
    Key(Key::Up);
    EXPECT_EQ(Focused(), "Corner") << "for want of anything straighter";
}

TEST_F(NavigationTest, APopupTakesTheFocusAndGivesItBackWhenItCloses) {
    UIKeyNavigation* start = Button("Start", 0, -200);
    start->startsSelected = true;
    Button("Options", 300, -200);
    Frames();
    Key(Key::Right);
    ASSERT_EQ(Focused(), "Start");
    Key(Key::Right);
    ASSERT_EQ(Focused(), "Options");

    // The popup: a backdrop that takes touches over the whole screen, and two buttons on it.
    GameObject* popup = &Panel("Popup", 10)->gameObject();
    Widget<UISprite>("Backdrop", popup, 0, 0, 2000, 1000);
    Button("Play", -100, 0, popup)->startsSelected = true;
    Button("Close", 100, 0, popup);
    Frames(2);  // the popup's first frame, then the one where its controls count
    EXPECT_EQ(Focused(), "Play") << "the focus left the covered screen by itself";
    Key(Key::Down);
    EXPECT_EQ(Focused(), "Play") << "the covered buttons below are out of reach";
    Key(Key::Right);
    EXPECT_EQ(Focused(), "Close");

    popup->SetActive(false);
    Frames();
    EXPECT_EQ(Focused(), "Start");
    EXPECT_TRUE(UINavigation::ringVisible());
}

TEST_F(NavigationTest, WithNothingToReachKeysDoNothing) {
    Widget<UISprite>("Decoration", rootObject, 0, 0, 200, 200);
    Frames();
    Key(Key::Space);
    Key(Key::Right);
    EXPECT_FALSE(UINavigation::ringVisible());
    EXPECT_EQ(UINavigation::focused(), nullptr);
}

TEST_F(NavigationTest, TheRingSurroundsTheFocusedWidgetOnScreen) {
    engine::Screen::SetResolution(667, 375);  // half the reference size: a unit is half a pixel
    Button("Only", 100, 50);
    Frames();
    Key(Key::Down);
    ASSERT_EQ(Focused(), "Only");

    RenderList list;
    UINavigation::DrawRing(list);
    ASSERT_EQ(list.commands.size(), 8u) << "a band and its edge, four bars each";
    glm::vec2 lo{1e9f}, hi{-1e9f};
    for (const DrawCommand& c : list.commands)
        for (const Vertex& v : c.mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
    // The widget is 120 x 60 units at (100, 50): on a half-size screen 60 x 30 pixels centred on
    // (333.5 + 50, 187.5 + 25); the ring lies just outside it, its dark edge outermost.
    const float pad = UINavigation::kRingPadding * 0.5f + std::max(UINavigation::kRingEdge * 0.5f, 1.f);
    EXPECT_NEAR(lo.x, 383.5f - 30.f - pad, 0.01f);
    EXPECT_NEAR(hi.x, 383.5f + 30.f + pad, 0.01f);
    EXPECT_NEAR(lo.y, 212.5f - 15.f - pad, 0.01f);
    EXPECT_NEAR(hi.y, 212.5f + 15.f + pad, 0.01f);

    Tap(Px(0, 0) * 0.5f);
    list.commands.clear();
    UINavigation::DrawRing(list);
    EXPECT_TRUE(list.commands.empty()) << "no ring after a touch";
}

}  // namespace

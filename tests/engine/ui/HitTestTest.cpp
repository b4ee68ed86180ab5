/*
 * Checks which widget a screen point hits when widgets overlap, and which object a press selects
 * when it lands on one or on none. The overlap fixture puts two widgets on two panels; the tests
 * change depths, visibility, transform or clipping, and a raycast through the camera names the
 * winner. The press test also feeds pointer events to the input and runs frames before it looks at
 * the selection and the recorded messages. The last test compares whole interface roots instead of
 * panels.
 */
#include <functional>

#include "UIFixture.h"

using namespace engine;
using namespace uitest;

namespace {

// Two panels over the same spot: "low" (panel depth 1, widget depth 10) and "high" (panel depth 2,
// widget depth 0). The panel's depth must win over the widget's.
class OverlapTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        lowPanel = Panel("LowPanel", 1);
        highPanel = Panel("HighPanel", 2);
        // Sizes are centred on the position, so low covers (-50, -50) .. (50, 50) and high (-40,
        // -40) .. (60, 60); (20, 20) is in both.
        low = Widget("Low", &lowPanel->gameObject(), 0, 0, 100, 100, 10);
        high = Widget("High", &highPanel->gameObject(), 10, 10, 100, 100, 0);
    }
    std::string HitAt(glm::vec2 px) const {
        const UICamera::Hit hit = camera->Raycast(px);
        return hit ? hit.widget->gameObject().name : "(none)";
    }

public:  // the cases below change them
    UIPanel* lowPanel = nullptr;
    UIPanel* highPanel = nullptr;
    UIWidget* low = nullptr;
    UIWidget* high = nullptr;
};

// The change gets the fixture as its argument, so the lambdas need no captures.
struct OverlapCase {
    const char* name;
    std::function<void(OverlapTest&)> change;
    const char* expected;
};

TEST_F(OverlapTest, TopmostTouchableWidgetWins) {
    const OverlapCase cases[] = {
        {"panel depth beats widget depth", [](OverlapTest&) {}, "High"},
        {"lower panel depth", [](OverlapTest& t) { t.highPanel->depth = 0; }, "Low"},
        {"equal panel depth: widget depth", [](OverlapTest& t) { t.highPanel->depth = 1; }, "Low"},
        {"equal depths: later in the hierarchy",
         [](OverlapTest& t) {
             // With panel depths and widget depths both equal, only the hierarchy order is left to
             // decide, and high was made second.
             t.highPanel->depth = 1;
             t.high->depth = 10;
         },
         "High"},
        {"inactive object", [](OverlapTest& t) { t.high->gameObject().SetActive(false); }, "Low"},
        {"disabled widget", [](OverlapTest& t) { t.high->SetEnabled(false); }, "Low"},
        {"not a raycast target", [](OverlapTest& t) { t.high->raycastTarget = false; }, "Low"},
        {"invisible widget", [](OverlapTest& t) { t.high->SetAlpha(0.f); }, "Low"},
        {"invisible panel", [](OverlapTest& t) { t.highPanel->alpha = 0.f; }, "Low"},
        {"inactive panel object", [](OverlapTest& t) { t.highPanel->gameObject().SetActive(false); }, "Low"},
        {"both off",
         [](OverlapTest& t) {
             t.high->SetEnabled(false);
             t.low->gameObject().SetActive(false);
         },
         "(none)"},
    };
    // Undoes everything the cases change, so none depends on the one before; a case that touches
    // another field needs it restored here too.
    auto reset = [this] {
        lowPanel->depth = 1;
        highPanel->depth = 2;
        low->depth = 10;
        high->depth = 0;
        for (UIWidget* w : {low, high}) {
            w->gameObject().SetActive(true);
            w->SetEnabled(true);
            w->raycastTarget = true;
            w->SetAlpha(1.f);
        }
        highPanel->alpha = 1.f;
        highPanel->gameObject().SetActive(true);
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.change(*this);
        EXPECT_EQ(HitAt(Px(20, 20)), c.expected);
    }
    // The last case leaves both widgets off, so they must come back before the next check.
    reset();
    // Outside "high" but inside "low", the low one is hit whatever the depths.
    EXPECT_EQ(HitAt(Px(-45, -45)), "Low");
}

TEST_F(OverlapTest, HitFollowsTheWidgetsTransformAndPivot) {
    high->pivot = UIPivot::BottomLeft;                   // covers (10, 10) .. (110, 110)
    // Scaling works from the pivot, which stays at (10, 10): 100 * 0.5 = 50 units on from there
    // ends at 60.
    high->transform().SetLocalScale({0.5f, 0.5f, 1.f});  // now (10, 10) .. (60, 60)
    EXPECT_EQ(HitAt(Px(55, 55)), "High");
    // Past low's right edge at 50 and high's at 60, though within the height of both.
    EXPECT_EQ(HitAt(Px(65, 15)), "(none)");
    EXPECT_EQ(HitAt(Px(5, 5)), "Low");
}

TEST_F(OverlapTest, ClippedPartOfAWidgetIsNotHit) {
    highPanel->clipping = UIClipping::Clip;
    highPanel->baseClipRegion = {0, 0, 60, 60};  // (-30, -30) .. (30, 30)
    EXPECT_EQ(HitAt(Px(20, 20)), "High");
    EXPECT_EQ(HitAt(Px(50, 50)), "Low");  // the high widget is there, but clipped away
}

TEST_F(OverlapTest, PressOnNothingSelectsTheFallThroughObject) {
    auto* onRoot = rootObject->AddComponent<Recorder>();
    // (300, 300) lies outside both widgets, so the press falls through to the root's object.
    input.PointerDown(Px(300, 300).x, Px(300, 300).y);
    Frames();
    EXPECT_EQ(UICamera::selectedObject(), rootObject);
    EXPECT_EQ(UICamera::currentTouch().pressed.get(), rootObject);
    EXPECT_EQ(onRoot->log, std::vector<std::string>{"press"});
    input.PointerUp(Px(300, 300).x, Px(300, 300).y);
    Frames();

    // A fall-through object set by the game takes the presses instead, while it lives.
    GameObject* sink = Node("Sink");
    auto* onSink = sink->AddComponent<Recorder>();
    UICamera::SetFallThrough(sink);
    Tap(Px(300, 300));
    EXPECT_EQ(UICamera::selectedObject(), sink);
    EXPECT_EQ(onSink->log, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_EQ(onRoot->log.size(), 3u);  // press, release and click of the first tap only

    Destroy(sink);
    Frames();
    // Once the sink is destroyed the root's object takes over again, with no call to clear the
    // setting.
    EXPECT_EQ(UICamera::fallThrough(), rootObject);
    UICamera::SetFallThrough(nullptr);

    // A press on a widget selects the widget's object, and lastHit is on it.
    input.PointerDown(Px(20, 20).x, Px(20, 20).y);
    Frames();
    EXPECT_EQ(UICamera::selectedObject(), &high->gameObject());
    // lastHit is in interface units, not pixels, so it gives back the 20 that went into Px.
    EXPECT_FLOAT_EQ(UICamera::lastHit().x, 20.f);
    EXPECT_FLOAT_EQ(UICamera::lastHit().y, 20.f);
}

TEST_F(UITest, RootsStackByDepthForTouches) {
    Widget("Back", nullptr, 0, 0, 100, 100, 50);
    GameObject* other = GameObject::Create("Overlay");
    auto* overlay = other->AddComponent<UIRoot>();
    overlay->depth = 1;
    Widget("Front", other, 0, 0, 100, 100, 0);
    // The root's depth is compared before the widget's: Front wins with widget depth 0 against 50,
    // and loses once its root goes to -1.
    EXPECT_EQ(camera->Raycast(Px(0, 0)).widget->gameObject().name, "Front");
    overlay->depth = -1;
    EXPECT_EQ(camera->Raycast(Px(0, 0)).widget->gameObject().name, "Back");
}

}  // namespace

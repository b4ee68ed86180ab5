/*
 * Plays scripted pointer and finger input against two recording widgets 400 units apart and
 * compares the exact order of notifications each one logged. Touches set on the input are
 * delivered when a frame is stepped, so the checks follow Frames() or Tap(). A log keeps growing
 * within a test unless it is cleared, so later expectations repeat the earlier entries. The last
 * two tests send no touches: they check how pixels map to interface units as the screen size
 * changes.
 */
#include "UIFixture.h"

using namespace engine;
using namespace uitest;

namespace {

using Log = std::vector<std::string>;

class TouchTest : public UITest {
protected:
    void SetUp() override {
        // The base set-up comes first: it makes the root object that Widget falls back on when the
        // parent is null.
        UITest::SetUp();
        a = Widget("A", nullptr, -200, 0, 100, 100)->gameObject().AddComponent<Recorder>();
        b = Widget("B", nullptr, 200, 0, 100, 100)->gameObject().AddComponent<Recorder>();
    }
    Recorder* a = nullptr;
    Recorder* b = nullptr;
};

TEST_F(TouchTest, SelectedObjectIsTheLastPressTargetAndOutlivesTheRelease) {
    EXPECT_EQ(UICamera::selectedObject(), nullptr);
    const glm::vec2 pa = Px(-200, 0);
    input.PointerDown(pa.x, pa.y);
    Frames();
    EXPECT_EQ(UICamera::selectedObject(), &a->gameObject());
    EXPECT_EQ(a->log, Log{"press"});
    input.PointerUp(pa.x, pa.y);
    Frames();
    EXPECT_EQ(UICamera::selectedObject(), &a->gameObject());
    EXPECT_EQ(a->log, (Log{"press", "release", "click"}));
    EXPECT_TRUE(b->log.empty());

    // Over neither widget: a press here selects the root object rather than clearing the
    // selection, and A's log stays at three entries.
    const glm::vec2 nowhere = Px(0, 300);
    input.PointerDown(nowhere.x, nowhere.y);
    Frames();
    EXPECT_EQ(UICamera::selectedObject(), rootObject);
    input.PointerUp(nowhere.x, nowhere.y);
    Frames();
    EXPECT_EQ(UICamera::selectedObject(), rootObject);
    EXPECT_EQ(a->log.size(), 3u);
}

// Reads the selected object from a game behaviour's Update: the press of this frame is already there.
class SelectionProbe : public Behaviour {
public:
    GameObject* seen = nullptr;
    void Update() override { seen = UICamera::selectedObject(); }
};

TEST_F(TouchTest, NotificationsAreDeliveredBeforeUpdate) {
    auto* probe = Node("Probe")->AddComponent<SelectionProbe>();
    // The frame before the press leaves `seen` null, so the check below passes only if the press
    // was delivered before Update in the one frame that follows it.
    Frames();
    const glm::vec2 pb = Px(200, 0);
    input.PointerDown(pb.x, pb.y);
    Frames();
    EXPECT_EQ(probe->seen, &b->gameObject());
}

struct DragCase {
    const char* name;
    std::vector<glm::vec2> moves;  // pointer positions relative to the press, one per frame
    bool overrideClick;
    UIClickNotification setOnDragStart;
    Log expected;
    // The verdict by distance alone, so it can differ from whether a click came: the last case is
    // a drag and still clicks.
    bool isDrag;
};

TEST_F(TouchTest, ClickOrDragByDistance) {
    // The moves lie on either side of two thresholds: 3 starts no drag but 10 does, and 30 still
    // clicks but 45 does not. The first drag carries the whole distance from the press, later ones
    // the step since the last frame: positions 10 then 30 log 10 and 20.
    const DragCase cases[] = {
        {"still", {}, false, UIClickNotification::BasedOnDelta, {"press", "release", "click"}, false},
        {"below the drag threshold",
         {{3, 0}},
         false,
         UIClickNotification::BasedOnDelta,
         {"press", "release", "click"},
         false},
        {"dragged, within the click threshold",
         {{10, 0}, {30, 0}},
         false,
         UIClickNotification::BasedOnDelta,
         {"press", "dragstart", "drag 10,0", "drag 20,0", "dragend", "release", "click"},
         false},
        {"dragged beyond the click threshold",
         {{30, 0}, {45, 0}},
         false,
         UIClickNotification::BasedOnDelta,
         {"press", "dragstart", "drag 30,0", "drag 15,0", "dragend", "release"},
         true},
        {"a handler refuses the click",
         {{10, 0}},
         true,
         UIClickNotification::None,
         {"press", "dragstart", "drag 10,0", "dragend", "release"},
         false},
        {"a handler wants the click whatever the distance",
         {{30, 0}, {45, 0}},
         true,
         UIClickNotification::Always,
         {"press", "dragstart", "drag 30,0", "drag 15,0", "dragend", "release", "click"},
         true},
    };
    // Widget A is 100 wide: a 45-pixel move stays over it, so only the distance decides.
    const glm::vec2 start = Px(-240, 0);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        a->log.clear();
        a->overrideClick = c.overrideClick;
        a->setOnDragStart = c.setOnDragStart;
        input.PointerDown(start.x, start.y);
        Frames();
        glm::vec2 at = start;
        for (glm::vec2 m : c.moves) {
            at = start + m;
            input.PointerMove(at.x, at.y);
            Frames();
        }
        input.PointerUp(at.x, at.y);
        Frames();
        EXPECT_EQ(a->log, c.expected);
        EXPECT_EQ(UICamera::currentTouch().isDrag, c.isDrag);
    }
}

TEST_F(TouchTest, ReleaseOverAnotherObjectIsNoClick) {
    const glm::vec2 pa = Px(-200, 0), pb = Px(200, 0);
    input.PointerDown(pa.x, pa.y);
    Frames();
    input.PointerMove(pb.x, pb.y);
    Frames();
    input.PointerUp(pb.x, pb.y);
    Frames();
    // The drags and the release go to the pressed object wherever the finger is; B hears nothing.
    EXPECT_EQ(a->log, (Log{"press", "dragstart", "drag 400,0", "dragend", "release"}));
    EXPECT_TRUE(b->log.empty());
}

TEST_F(TouchTest, EachFingerHasItsOwnPressTarget) {
    const glm::vec2 pa = Px(-200, 0), pb = Px(200, 0);
    input.FingerDown(1, pa.x, pa.y);
    input.FingerDown(2, pb.x, pb.y);
    Frames();
    EXPECT_EQ(a->log, Log{"press"});
    EXPECT_EQ(b->log, Log{"press"});
    // 20 pixels is enough to start a drag yet within the click distance, and stays over B, so
    // finger 2 still clicks when it lifts.
    input.FingerMove(2, pb.x, pb.y + 20);
    Frames();
    input.FingerUp(1, pa.x, pa.y);
    Frames();
    EXPECT_EQ(a->log, (Log{"press", "release", "click"}));
    EXPECT_EQ(b->log, (Log{"press", "dragstart", "drag 0,20"}));
    input.FingerUp(2, pb.x, pb.y + 20);
    Frames();
    EXPECT_EQ(b->log, (Log{"press", "dragstart", "drag 0,20", "dragend", "release", "click"}));
    EXPECT_EQ(UICamera::selectedObject(), &b->gameObject());  // the last one pressed
}

TEST_F(TouchTest, CancelledTouchReleasesWithoutClick) {
    const glm::vec2 pa = Px(-200, 0);
    input.FingerDown(1, pa.x, pa.y);
    Frames();
    // The finger has not moved, so lifting it here would have clicked; only the cancel withholds
    // the click.
    input.FingerCancel(1);
    Frames();
    EXPECT_EQ(a->log, (Log{"press", "release"}));
}

// A tap that starts a scene change switches the interface's camera off from inside its own click.
class SwitchesTheCameraOff : public Behaviour, public UIEventHandler {
public:
    UICamera* camera = nullptr;
    void OnClick() override { camera->SetEnabled(false); }
};

TEST_F(TouchTest, AClickThatSwitchesTheCameraOffLetsTheOtherFingersGoWithoutAClick) {
    a->gameObject().AddComponent<SwitchesTheCameraOff>()->camera = camera;
    const glm::vec2 pa = Px(-200, 0), pb = Px(200, 0);
    input.FingerDown(1, pa.x, pa.y);
    input.FingerDown(2, pb.x, pb.y);
    Frames();
    // Finger 1's click disables the camera while finger 2 is still down: B gets its release in
    // this same frame, and the real lift later must not add a second one.
    input.FingerUp(1, pa.x, pa.y);
    Frames();
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(a->log, (Log{"press", "release", "click"}));
    EXPECT_EQ(b->log, (Log{"press", "release"})) << "let go of, once, and never clicked";
    input.FingerUp(2, pb.x, pb.y);
    Frames(2);
    EXPECT_EQ(b->log, (Log{"press", "release"}));

    camera->SetEnabled(true);
    Tap(pb);
    EXPECT_EQ(b->log, (Log{"press", "release", "press", "release", "click"})) << "and it takes taps again";
}

TEST_F(TouchTest, OnlyEnabledHandlersHear) {
    auto* second = a->gameObject().AddComponent<Recorder>();
    // Both recorders sit on the same object, so being enabled is judged for each component and not
    // for the object.
    second->SetEnabled(false);
    Tap(Px(-200, 0));
    EXPECT_EQ(a->log.size(), 3u);
    EXPECT_TRUE(second->log.empty());
}

TEST_F(TouchTest, ScrollGoesToTheObjectUnderThePointer) {
    const glm::vec2 pb = Px(200, 0);
    input.PointerMove(pb.x, pb.y);
    Frames();
    // The pointer's position alone picks the target: no press is needed, and the scroll is logged
    // without a further frame.
    camera->SendScroll(2.f);
    EXPECT_EQ(b->log, Log{"scroll 2"});
}

TEST_F(UITest, ConversionsFollowTheScreen) {
    ASSERT_TRUE(Screen::SetResolution(2668, 1500));  // two pixels per interface unit
    EXPECT_FLOAT_EQ(root->width(), 1334.f);
    EXPECT_FLOAT_EQ(root->height(), 750.f);
    // The pixel lies (100, -50) from the screen's centre at (1334, 750); at two pixels per unit
    // that is (50, -25).
    const glm::vec3 ui = camera->ScreenToUI({1334.f + 100.f, 750.f - 50.f, 0.f});
    EXPECT_FLOAT_EQ(ui.x, 50.f);
    EXPECT_FLOAT_EQ(ui.y, -25.f);
    const glm::vec3 back = camera->UIToScreen(ui);
    EXPECT_FLOAT_EQ(back.x, 1434.f);
    EXPECT_FLOAT_EQ(back.y, 700.f);

    ASSERT_TRUE(Screen::SetResolution(1000, 1000));
    EXPECT_FLOAT_EQ(root->width(), 750.f);

    // A local position under a moved and scaled parent.
    GameObject* parent = Node("Parent", nullptr, 100, 0);
    parent->transform().SetLocalScale({2.f, 2.f, 1.f});
    // At 1000 / 750 pixels per unit the point is 300 units right of the centre; less the parent's
    // 100 and divided by its scale of 2, that leaves 100.
    const glm::vec3 local =
        camera->ScreenToLocal({500.f + 300.f * 1000.f / 750.f, 500.f}, parent->transform());
    EXPECT_NEAR(local.x, 100.f, 1e-3f);
    EXPECT_NEAR(local.y, 0.f, 1e-3f);
}


// A root with a minimum width keeps it on a narrower screen by growing taller (the same layout, smaller);
// on a screen as wide or wider it is as any root.
TEST_F(UITest, AMinimumWidthGrowsTheVirtualScreenTallerOnANarrowerScreen) {
    root->minimumWidth = 1334.f;
    // At a height of 750 the width would be 750 * w / h. For 2436x1125 that is 1624, above the
    // minimum, so it stands; for 1024x768 it is 1000, so the width is held at 1334 and the height
    // becomes 1334 * 768 / 1024 = 1000.5. 800x450 falls just short, at 1333.33.
    struct Case {
        int w, h;
        glm::vec2 size;
    } const cases[] = {{1334, 750, {1334.f, 750.f}}, {2436, 1125, {1624.f, 750.f}}, {1024, 768, {1334.f, 1000.5f}},
                       {800, 450, {1334.f, 750.375f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ASSERT_TRUE(Screen::SetResolution(c.w, c.h));
        EXPECT_NEAR(root->width(), c.size.x, 1e-2f);
        EXPECT_NEAR(root->height(), c.size.y, 1e-2f);
        // The screen's top-right corner is the virtual screen's.
        const glm::vec3 corner = camera->ScreenToUI({static_cast<float>(c.w), static_cast<float>(c.h), 0.f});
        EXPECT_NEAR(corner.x, c.size.x / 2.f, 1e-2f);
        EXPECT_NEAR(corner.y, c.size.y / 2.f, 1e-2f);
    }
}

}  // namespace

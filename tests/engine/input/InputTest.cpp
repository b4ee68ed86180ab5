/*
 * Drives the static Input state with scripted events and checks what game code reads from it,
 * frame by frame. A test queues events through the fixture's ScriptedInput, calls Frame() to apply
 * them, then reads buttons, keys and touches. That state is shared by the whole process, so the
 * fixture resets it around each test. A button or key can report press and release in the same
 * frame, while a touch shows one phase per frame and spreads a quick tap over several. Towards the
 * end the tests turn to the life of an input source and to a World that runs Input as one phase of
 * its step.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"

using engine::Input;
using engine::Key;
using engine::ScriptedInput;
using engine::Touch;
using engine::TouchPhase;

namespace {

// The source is a member, so it is built before SetUp and destroyed after TearDown: both resets
// happen while it is alive.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }

    // Advances input alone, without a World: queued events are applied and the one-frame down and
    // up flags of the frame before are dropped.
    static void Frame() { Input::BeginFrame(); }

    // The touches of this frame as (id, phase) pairs, for compact comparisons.
    static std::vector<std::pair<int, TouchPhase>> Listed() {
        std::vector<std::pair<int, TouchPhase>> out;
        // Keeps Input's own order, so comparing two listings also checks the order of the touches.
        for (int i = 0; i < Input::touchCount(); ++i) out.emplace_back(Input::GetTouch(i).fingerId, Input::GetTouch(i).phase);
        return out;
    }

    ScriptedInput in;
};

using Listing = std::vector<std::pair<int, TouchPhase>>;

// down and up are edges, true for one frame; held is the state once all of the frame's events are
// in. A click within one frame is therefore {true, true, false}.
struct ButtonFrame {
    bool down, up, held;
};

// Reads button 0 and does not advance input, so Frame() must come first. The frame number only
// labels a failure.
void ExpectButton(int frame, ButtonFrame want) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(Input::GetMouseButtonDown(0), want.down);
    EXPECT_EQ(Input::GetMouseButtonUp(0), want.up);
    EXPECT_EQ(Input::GetMouseButton(0), want.held);
}

TEST_F(InputTest, EventsTakeEffectOnlyAtTheNextFrame) {
    in.PointerDown(10, 20);
    in.KeyDown(Key::Space);
    // The events are queued by now, but the queries still answer for the frame before.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::touchCount(), 0);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(10, 20, 0));
}

TEST_F(InputTest, ButtonHeldAcrossFrames) {
    in.PointerDown(5, 5);
    Frame();
    ExpectButton(1, {true, false, true});
    Frame();
    ExpectButton(2, {false, false, true});
    in.PointerMove(50, 60);
    // Moving while held changes the position only; it must not set the down flag a second time.
    Frame();
    ExpectButton(3, {false, false, true});
    EXPECT_EQ(Input::mousePosition(), glm::vec3(50, 60, 0));
    in.PointerUp(51, 61);
    Frame();
    ExpectButton(4, {false, true, false});
    Frame();
    ExpectButton(5, {false, false, false});
}

TEST_F(InputTest, DownAndUpInOneFrameBothCount) {
    in.Click(100, 200);
    // Both edges are kept although the button ends the frame up, so a click shorter than a frame
    // is not lost.
    Frame();
    ExpectButton(1, {true, true, false});
    Frame();
    ExpectButton(2, {false, false, false});

    // Up then down again within a frame while held: released and pressed, held at the end.
    in.PointerDown(1, 1);
    // Takes the press in a frame of its own, so that the release below starts from a held button.
    Frame();
    in.PointerUp(1, 1);
    in.PointerDown(2, 2);
    Frame();
    ExpectButton(3, {true, true, true});
}

TEST_F(InputTest, ButtonsAreSeparateAndUnknownOnesReadFalse) {
    in.PointerDown(0, 0, 1);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0) << "only the primary button is a touch";
    for (int b : {-1, 3, 99}) {
        EXPECT_FALSE(Input::GetMouseButton(b));
        EXPECT_FALSE(Input::GetMouseButtonDown(b));
    }
    in.PointerDown(0, 0, 7);  // a button the engine does not track changes nothing but the position
    Frame();
    // Button 1 was pressed a frame earlier and is still held: the press of button 7 neither
    // releases it nor counts as a new one.
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::anyKeyDown());
}

TEST_F(InputTest, FingerGoesThroughEveryPhase) {
    in.FingerDown(4, 10, 10);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 4);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, glm::vec2(10, 10));
    EXPECT_EQ(t.deltaPosition, glm::vec2(0, 0));

    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, glm::vec2(0, 0));

    // Two moves in one frame merge into one step: from (10, 10) by way of (13, 8) to (15, 12)
    // gives a delta of (5, 2), measured from where the last frame ended.
    in.FingerMove(4, 13, 8);
    in.FingerMove(4, 15, 12);
    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, glm::vec2(15, 12));
    EXPECT_EQ(t.deltaPosition, glm::vec2(5, 2)) << "the change over the whole frame";

    // The phase depends on where the finger ends the frame: (15, 12) to (20, 12) and back leaves a
    // zero delta.
    in.FingerMove(4, 20, 12);
    in.FingerMove(4, 15, 12);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary) << "moved away and back within the frame";

    // The release brings its own position, so the last delta is (18 - 15, 16 - 12) = (3, 4), and
    // the phase is Ended even though the finger also moved.
    in.FingerUp(4, 18, 16);
    Frame();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, glm::vec2(18, 16));
    EXPECT_EQ(t.deltaPosition, glm::vec2(3, 4));

    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, CanceledTouchIsListedForOneFrame) {
    in.FingerDown(1, 10, 10);
    Frame();
    in.FingerMove(1, 12, 10);
    // A cancel carries no position, so the touch stays at (12, 10), where the move of the same
    // frame left it, and Canceled wins over Moved.
    in.FingerCancel(1);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(12, 10));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, QuickTapShowsEveryPhaseOverSeparateFrames) {
    // Down and up in one frame, then the same id again (a fast double tap): nothing is skipped.
    in.FingerDown(2, 30, 40);
    in.FingerUp(2, 30, 40);
    in.FingerDown(2, 35, 40);
    in.FingerUp(2, 35, 40);
    const std::vector<Listing> frames = {
        {{2, TouchPhase::Began}}, {{2, TouchPhase::Ended}}, {{2, TouchPhase::Began}}, {{2, TouchPhase::Ended}}, {},
    };
    // All four events were queued before the first frame. Each one waits until the phase before it
    // has been shown, so they take four frames, and the fifth lists nothing.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Frame();
        EXPECT_EQ(Listed(), frames[i]) << "frame " << i + 1;
    }
}

TEST_F(InputTest, HeldBackStepsKeepTheirOrderBehindLaterEvents) {
    in.FingerDown(1, 0, 0);
    in.FingerUp(1, 0, 0);      // waits: the press is seen first
    in.FingerDown(3, 50, 50);  // another finger is not held up
    in.KeyDown(Key::A);        // nor are keys
    Frame();
    EXPECT_EQ(Listed(), (Listing{{1, TouchPhase::Began}, {3, TouchPhase::Began}}));
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    // This move is newer than finger 1's waiting release, yet both take effect in the next frame,
    // because waiting is per finger.
    in.FingerMove(3, 60, 50);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{1, TouchPhase::Ended}, {3, TouchPhase::Moved}}));
    Frame();
    EXPECT_EQ(Listed(), (Listing{{3, TouchPhase::Stationary}}));
}

TEST_F(InputTest, MultiTouchListsFingersInTheOrderTheyWentDown) {
    in.FingerDown(7, 100, 100);
    Frame();
    in.FingerDown(3, 200, 200);
    in.FingerMove(7, 110, 100);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{7, TouchPhase::Moved}, {3, TouchPhase::Began}}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 0));
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(200, 200));

    in.FingerUp(7);
    in.FingerDown(5, 300, 300);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{7, TouchPhase::Ended}, {3, TouchPhase::Stationary}, {5, TouchPhase::Began}}));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(110, 100)) << "lifted where it last was";

    in.FingerDown(7, 1, 1);  // the id comes back as a new touch, last in the list
    Frame();
    // Finger 7 was at index 0 and is now at index 2, so an index does not identify a finger from
    // frame to frame; fingerId does.
    EXPECT_EQ(Listed(), (Listing{{3, TouchPhase::Stationary}, {5, TouchPhase::Stationary}, {7, TouchPhase::Began}}));
}

TEST_F(InputTest, StrayFingerEventsAreIgnored) {
    // None of these ids is down, so no touch may appear, and nothing may linger that would disturb
    // the real press of finger 9 below.
    in.FingerMove(9, 1, 1);
    in.FingerUp(9, 1, 1);
    in.FingerCancel(8);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    in.FingerDown(9, 5, 5);
    in.FingerDown(9, 6, 5);  // a repeated press of a held finger is a move
    Frame();
    // The second press neither adds a touch nor waits for another frame: it moves the touch to (6,
    // 5), which still reads Began as this is its first frame.
    EXPECT_EQ(Listed(), (Listing{{9, TouchPhase::Began}}));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(6, 5));
}

TEST_F(InputTest, PrimaryPointerIsTouchZeroWhileNoFingerIsListed) {
    in.PointerMove(10, 10);  // hovering is no touch
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    in.PointerDown(20, 20);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{0, TouchPhase::Began}}));
    in.PointerMove(25, 20);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{0, TouchPhase::Moved}}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(5, 0));

    // A real finger takes over the list while it is listed, its end frame included.
    in.FingerDown(4, 500, 500);
    // The pointer goes from 25 to 30 while finger 4 hides it. When it is listed again it reads
    // Stationary at (30, 20): the hidden move is not reported late.
    in.PointerMove(30, 20);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{4, TouchPhase::Began}}));
    in.FingerUp(4);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{4, TouchPhase::Ended}}));
    Frame();
    EXPECT_EQ(Listed(), (Listing{{0, TouchPhase::Stationary}}));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(30, 20)) << "the pointer was followed meanwhile";

    in.PointerUp(31, 20);
    Frame();
    EXPECT_EQ(Listed(), (Listing{{0, TouchPhase::Ended}}));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ClickShowsTouchZeroBeganThenEnded) {
    in.Click(40, 50);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The button reports the whole click in this frame; the touch made from it shows the press now
    // and keeps the release for the next.
    EXPECT_EQ(Listed(), (Listing{{0, TouchPhase::Began}}));
    Frame();
    EXPECT_EQ(Listed(), (Listing{{0, TouchPhase::Ended}}));
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "the button's release was reported in its own frame";
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, GetTouchOutOfRangeIsNoTouch) {
    in.FingerDown(1, 1, 1);
    Frame();
    // With one touch listed only index 0 is valid; 1 is just past the end. A fingerId of -1 is how
    // a caller can tell that there was no such touch.
    for (int i : {-1, 1, 5}) EXPECT_EQ(Input::GetTouch(i).fingerId, -1);
    EXPECT_EQ(Input::touches().size(), 1u);
}

// The same three flags as ButtonFrame, for a key.
struct KeyFrame {
    bool down, up, held;
};

// Like ExpectButton, this reads the current frame without advancing it; the key's name and the
// given moment label a failure.
void ExpectKey(Key key, const char* when, KeyFrame want) {
    SCOPED_TRACE(std::string(engine::KeyName(key)) + " " + when);
    EXPECT_EQ(Input::GetKeyDown(key), want.down);
    EXPECT_EQ(Input::GetKeyUp(key), want.up);
    EXPECT_EQ(Input::GetKey(key), want.held);
}

TEST_F(InputTest, KeysGoDownAreHeldAndGoUp) {
    in.KeyDown(Key::Left);
    Frame();
    ExpectKey(Key::Left, "pressed", {true, false, true});
    ExpectKey(Key::Right, "untouched", {false, false, false});
    EXPECT_TRUE(Input::anyKey());
    EXPECT_TRUE(Input::anyKeyDown());
    in.KeyDown(Key::Left);  // the system's key repeat
    Frame();
    // A second KeyDown for a held key makes no new edge, so an action bound to GetKeyDown does not
    // fire again on key repeat.
    ExpectKey(Key::Left, "repeated", {false, false, true});
    EXPECT_FALSE(Input::anyKeyDown());
    in.KeyUp(Key::Left);
    Frame();
    ExpectKey(Key::Left, "released", {false, true, false});
    in.KeyUp(Key::Left);  // a stray release
    Frame();
    ExpectKey(Key::Left, "after", {false, false, false});
    EXPECT_FALSE(Input::anyKey());

    in.KeyPress(Key::Return);
    Frame();
    ExpectKey(Key::Return, "tapped", {true, true, false});
}

// Escape reads as held while Back or Escape is down, and its edges come from that combined state.
// The link goes one way: Escape never sets Back.
TEST_F(InputTest, BackIsAlsoEscape) {
    in.KeyDown(Key::Back);
    Frame();
    ExpectKey(Key::Back, "back pressed", {true, false, true});
    ExpectKey(Key::Escape, "back pressed", {true, false, true});

    // Escape stays held while either key is; it is not pressed again by the second key.
    in.KeyDown(Key::Escape);
    Frame();
    ExpectKey(Key::Escape, "both held", {false, false, true});
    in.KeyUp(Key::Back);
    Frame();
    ExpectKey(Key::Back, "back released", {false, true, false});
    // Back's own release shows at once, but Escape gets its up edge only when the second of the
    // two keys is let go.
    ExpectKey(Key::Escape, "back released", {false, false, true});
    in.KeyUp(Key::Escape);
    Frame();
    ExpectKey(Key::Escape, "escape released", {false, true, false});

    // Escape alone is not Back.
    in.KeyDown(Key::Escape);
    Frame();
    ExpectKey(Key::Back, "escape pressed", {false, false, false});
}

TEST_F(InputTest, KeyNamesRoundTripAndIgnoreCase) {
    // Count is a bound and not a key: its name is "None", which KeyFromName refuses, so the loop
    // stops before it.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        const std::string name(engine::KeyName(key));
        EXPECT_EQ(engine::KeyFromName(name), key) << name;
    }
    EXPECT_EQ(engine::KeyFromName("space"), Key::Space);
    EXPECT_EQ(engine::KeyFromName("LEFTSHIFT"), Key::LeftShift);
    EXPECT_EQ(engine::KeyFromName("Enter"), Key::Return);
    EXPECT_EQ(engine::KeyFromName("esc"), Key::Escape);
    EXPECT_EQ(engine::KeyFromName("Alpha7"), Key::Alpha7);
    EXPECT_EQ(engine::KeyFromName("F12"), Key::F12);
    // A name must match in full apart from case: a longer word, a leading space or a function key
    // past F12 gives no key.
    for (const char* bad : {"", "None", "Spacebar", "F13", " Space"}) EXPECT_FALSE(engine::KeyFromName(bad)) << bad;
    EXPECT_EQ(engine::KeyName(Key::Count), "None");
}

TEST_F(InputTest, ResetForgetsStateAndQueuedEvents) {
    in.PointerDown(1, 2);
    in.FingerDown(1, 3, 4);
    in.KeyDown(Key::Space);
    Frame();
    in.KeyDown(Key::Up);  // queued, not yet seen
    Input::Reset();
    // Reset acts at once; no Frame() is needed before the queries read cleared values.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), glm::vec3(0.f));
    // Had the queued press of Up survived the reset, it would show in this frame.
    Frame();
    EXPECT_FALSE(Input::GetKey(Key::Up));
}

TEST_F(InputTest, DestroyedScriptedSourceReleasesWhatItHeld) {
    // A source apart from the fixture's, so that it can be destroyed in the middle of the test.
    auto other = std::make_unique<ScriptedInput>();
    other->PointerDown(5, 5);
    other->PointerDown(5, 5, 2);
    other->FingerDown(6, 1, 1);
    other->KeyDown(Key::Down);
    Frame();
    ASSERT_TRUE(Input::GetMouseButton(0));
    // Without these releases the buttons, the finger and the key would stay held for good, as
    // nobody is left to let them go. They arrive as ordinary events, seen at the next frame.
    other.reset();
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(2));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetKeyUp(Key::Down));
    EXPECT_EQ(Listed(), (Listing{{6, TouchPhase::Ended}}));
}

// Pushes a KeyDown for W at each poll and never a release, so only the first poll makes a press
// edge. No test code registers it; being an InputSource is enough.
class CountingSource final : public engine::InputSource {
public:
    void Poll() override {
        ++polls;
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::KeyDown;
        e.key = Key::W;
        Push(e);
    }
    int polls = 0;
};

TEST_F(InputTest, SourcesArePolledEachFrameAndTheirPushesCountAtOnce) {
    int polls = 0;
    {
        CountingSource source;
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(Key::W)) << "events pushed while polling belong to this frame";
        Frame();
        // Copied out because the source is gone once this block ends.
        polls = source.polls;
    }
    Frame();  // a destroyed source is no longer polled
    EXPECT_EQ(polls, 2);
}

// Behaviours read one frame's state throughout the frame, as the game sees it.
class ClickCounter final : public engine::Behaviour {
public:
    // Edges are counted apart from held frames: a press held for three frames adds one to downs
    // and three to heldFrames.
    void Update() override {
        if (Input::GetMouseButtonDown(0)) ++downs;
        if (Input::GetMouseButton(0)) ++heldFrames;
    }
    int downs = 0;
    int heldFrames = 0;
};

TEST_F(InputTest, WorldFrameSeesEachPressOnce) {
    engine::World world;
    // Ties BeginFrame to the Input phase, so each Step refreshes input once and Update reads that
    // frame's state.
    world.AddHook(engine::FramePhase::Input, [] { Input::BeginFrame(); });
    auto* counter = engine::GameObject::Create("Counter")->AddComponent<ClickCounter>();
    in.PointerDown(1, 1);
    for (int i = 0; i < 3; ++i) world.Step(1.f / 60);
    in.PointerUp(1, 1);
    // The fourth step applies the release before Update runs, so heldFrames stays at 3.
    world.Step(1.f / 60);
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(counter->heldFrames, 3);
}

}  // namespace

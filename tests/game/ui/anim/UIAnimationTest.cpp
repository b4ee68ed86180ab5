/*
 * Checks a panel's show and hide sequences: groups of pieces that slide or fade in after staggered
 * delays and leave in reverse order. Slide and Fader make the pieces, Group appends them to the
 * animation's list of steps, and ShowAnimation or CloseAnimation plays that list while
 * SecondsUntil steps frames on the unscaled clock. The expected times are sums of the delays and
 * durations given in each test. Interrupted, paused and out-of-step calls are covered as well, and
 * the last test captures and applies the pieces' two states without playing anything.
 */
#include "game/ui/anim/UIAnimation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "game/ui/anim/UIAnimationElement.h"

using engine::GameObject;
using engine::Time;
using game::AnimType;
using game::OrderExcute;
using game::UIAnimation;
using game::UIAnimationElement;

namespace {

// Tolerances are counted in frames because SecondsUntil can see a change only at the end of one.
constexpr float kFrame = 1.f / 60.f;

class UIAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        _root = GameObject::Create("UI");
        _root->AddComponent<engine::UIRoot>();
        _panel = GameObject::Create("Panel", &_root->transform());
        _animation = _panel->AddComponent<UIAnimation>();
    }
    void TearDown() override { Time::SetTimeScale(1.f); }

    // A piece sliding in from (-500, y) to (0, y).
    UIAnimationElement* Slide(const std::string& name, float in, float out, float y = 0.f) {
        GameObject* go = GameObject::Create(name, &_panel->transform());
        go->AddComponent<engine::UIWidget>();
        auto* e = go->AddComponent<UIAnimationElement>();
        e->_Type = AnimType::MoveTo;
        e->_Duration = in;
        // The entrance takes _Duration and the exit _DurationOut, so a piece can leave faster than
        // it came.
        e->_DurationOut = out;
        e->_FromPos = {-500.f, y, 0.f};
        e->_ToPos = {0.f, y, 0.f};
        return e;
    }
    // A piece fading in to full opacity.
    UIAnimationElement* Fader(const std::string& name, float in, float out) {
        GameObject* go = GameObject::Create(name, &_panel->transform());
        go->AddComponent<engine::UIWidget>();
        auto* e = go->AddComponent<UIAnimationElement>();
        e->_Type = AnimType::Fade;
        e->_Duration = in;
        e->_DurationOut = out;
        // For a fade the x of these two vectors carries the opacity, here from 0 to 1.
        e->_FromPos = {0.f, 0.f, 0.f};
        e->_ToPos = {1.f, 0.f, 0.f};
        return e;
    }
    // Appends one step to the sequence. Its delay is waited before its pieces start and comes on
    // top of the delays of the steps before it, so the order of Group calls is the order of entry;
    // hiding walks the steps backwards.
    void Group(float delay, std::initializer_list<UIAnimationElement*> elements) {
        OrderExcute step;
        step.DelayDuration = delay;
        for (auto* e : elements) step.ListElem.emplace_back(e);
        _animation->_ListExcute.push_back(std::move(step));
    }

    // Real seconds from now until `condition` holds (checked after each frame), or nothing within `limit`.
    std::optional<float> SecondsUntil(const std::function<bool()>& condition, float limit = 3.f) {
        const double start = Time::unscaledTime();
        // At least one frame is stepped before the first check, and the unscaled clock keeps the
        // loop finite when the time scale is 0.
        while (Time::unscaledTime() - start < limit) {
            _rt.StepFrames(1);
            if (condition()) return static_cast<float>(Time::unscaledTime() - start);
        }
        return std::nullopt;
    }

    // Needs a UIWidget on the piece's object, which Slide and Fader both add.
    static float Alpha(const UIAnimationElement* e) { return e->GetComponent<engine::UIWidget>()->alpha(); }

    engine::Runtime _rt;
    GameObject* _root = nullptr;
    GameObject* _panel = nullptr;
    UIAnimation* _animation = nullptr;
};

TEST_F(UIAnimationTest, ShowStartsEachGroupAfterTheDelaysBeforeItAndEndsAfterTheSlowestPiece) {
    UIAnimationElement* first = Slide("First", 0.3f, 0.2f);
    UIAnimationElement* second = Slide("Second", 0.5f, 0.2f, 100.f);
    Group(0.1f, {first});
    Group(0.2f, {second});
    _rt.StepFrames(1);

    bool done = false;
    const double start = Time::unscaledTime();
    float secondStarted = -1.f;
    _animation->ShowAnimation([&] { done = true; });
    EXPECT_FALSE(_animation->IsHide);
    // No frame has run since the call: ShowAnimation itself has to switch the pieces off, or they
    // would be visible until their turn.
    EXPECT_FALSE(first->gameObject().activeSelf()) << "every piece starts hidden";
    EXPECT_FALSE(second->gameObject().activeSelf());

    const auto doneAfter = SecondsUntil([&] {
        if (secondStarted < 0.f && second->gameObject().activeSelf()) secondStarted = static_cast<float>(Time::unscaledTime() - start);
        return done;
    });
    ASSERT_TRUE(doneAfter);
    // 0.1 + 0.2 = 0.3 s: the second group waits for both delays, not for the first slide, which
    // ends at 0.1 + 0.3 = 0.4 s.
    EXPECT_NEAR(secondStarted, 0.3f, 1.5f * kFrame);
    // The second piece ends at 0.3 + 0.5 = 0.8 s, later than the first at 0.4 s, so it decides
    // when the callback comes.
    EXPECT_NEAR(*doneAfter, 0.8f, 1.5f * kFrame);
    EXPECT_FLOAT_EQ(first->transform().localPosition().x, 0.f);
    EXPECT_FLOAT_EQ(second->transform().localPosition().x, 0.f);
    EXPECT_FLOAT_EQ(second->transform().localPosition().y, 100.f);
}

TEST_F(UIAnimationTest, HideTakesTheLastGroupFirstAndEndsAfterAllDelaysAndTheSlowestExit) {
    UIAnimationElement* first = Slide("First", 0.3f, 0.4f);
    UIAnimationElement* second = Fader("Second", 0.5f, 0.2f);
    Group(0.1f, {first});
    Group(0.2f, {second});
    _animation->ShowAnimation();
    ASSERT_TRUE(SecondsUntil([&] { return !_animation->IsAnimating(); }));

    bool done = false;
    const double start = Time::unscaledTime();
    float firstLeft = -1.f;
    _animation->CloseAnimation([&] { done = true; });
    EXPECT_TRUE(_animation->IsHide);
    // The second group is on its way out at once; the first stays put for the second group's delay.
    _rt.StepFrames(1);
    EXPECT_LT(Alpha(second), 1.f);
    EXPECT_FLOAT_EQ(first->transform().localPosition().x, 0.f);

    const auto doneAfter = SecondsUntil([&] {
        if (firstLeft < 0.f && first->transform().localPosition().x < 0.f) firstLeft = static_cast<float>(Time::unscaledTime() - start);
        return done;
    });
    ASSERT_TRUE(doneAfter);
    // The wait is the second group's own delay. The extra frame of tolerance allows for the slide
    // having to move before its x drops below 0.
    EXPECT_NEAR(firstLeft, 0.2f, 2.5f * kFrame);
    // Both delays are counted before the slowest exit, 0.7 s in total. The first slide is itself
    // out at about 0.2 + 0.4 = 0.6 s, so the callback comes after the last movement.
    EXPECT_NEAR(*doneAfter, 0.2f + 0.1f + 0.4f, 1.5f * kFrame);
    // Both pieces went out and switched themselves off in their hidden state.
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(first->transform().localPosition().x, -500.f);
    EXPECT_FALSE(second->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Alpha(second), 0.f);
}

TEST_F(UIAnimationTest, ACallOutOfStepWithThePanelDoesNothingAndCallsNothingBack) {
    UIAnimationElement* piece = Slide("Piece", 0.3f, 0.2f);
    // 40 is neither the hidden x of -500 nor the shown x of 0, so a stray write by CloseAnimation
    // would be noticed.
    piece->transform().SetLocalPosition({40.f, 0.f, 0.f});
    Group(0.f, {piece});

    bool called = false;
    _animation->CloseAnimation([&] { called = true; });  // never shown
    // An empty result is the pass here: a full second goes by without the callback.
    EXPECT_FALSE(SecondsUntil([&] { return called; }, 1.f));
    EXPECT_TRUE(piece->gameObject().activeSelf()) << "a panel never shown keeps its pieces as they are";
    EXPECT_FLOAT_EQ(piece->transform().localPosition().x, 40.f);

    _animation->ShowAnimation();
    ASSERT_TRUE(SecondsUntil([&] { return !_animation->IsAnimating(); }));
    _animation->ShowAnimation([&] { called = true; });  // already shown
    EXPECT_FALSE(SecondsUntil([&] { return called; }, 1.f));
}

TEST_F(UIAnimationTest, PanelsBuildAndGoWhileTheGameIsPaused) {
    UIAnimationElement* slide = Slide("Slide", 0.3f, 0.2f);
    UIAnimationElement* fade = Fader("Fade", 0.25f, 0.2f);
    Group(0.1f, {slide});
    Group(0.1f, {fade});
    Time::SetTimeScale(0.f);

    bool shown = false;
    _animation->ShowAnimation([&] { shown = true; });
    // On scaled time the sequence would stand still at scale 0, and the 3 s limit would run out
    // without the callback.
    ASSERT_TRUE(SecondsUntil([&] { return shown; }));
    EXPECT_FLOAT_EQ(slide->transform().localPosition().x, 0.f);
    EXPECT_FLOAT_EQ(Alpha(fade), 1.f);

    bool hidden = false;
    _animation->CloseAnimation([&] { hidden = true; });
    ASSERT_TRUE(SecondsUntil([&] { return hidden; }));
    EXPECT_FALSE(slide->gameObject().activeSelf());
    EXPECT_FALSE(fade->gameObject().activeSelf());
}

TEST_F(UIAnimationTest, ShownAgainWhileGoingOutThePiecesComeBackAndStay) {
    UIAnimationElement* slide = Slide("Slide", 0.3f, 0.4f);
    UIAnimationElement* fade = Fader("Fade", 0.3f, 0.4f);
    Group(0.f, {slide});
    Group(0.3f, {fade});
    _animation->ShowAnimation();
    ASSERT_TRUE(SecondsUntil([&] { return !_animation->IsAnimating(); }));

    bool closed = false;
    // This exit starts the fade at 0 s and the slide at 0.3 s, and would report at 0.3 + 0.4 = 0.7
    // s. Six frames are 0.1 s, so the show below replaces it well before that.
    _animation->CloseAnimation([&] { closed = true; });
    _rt.StepFrames(6);  // the fade is half way out, the slide has not begun
    bool shown = false;
    _animation->ShowAnimation([&] { shown = true; });
    ASSERT_TRUE(SecondsUntil([&] { return shown; }));
    // The new show took about 0.3 + 0.3 = 0.6 s and this adds another second, so an exit still
    // running would have hidden the pieces and called back by now.
    _rt.StepFrames(60);  // long past the old exit's end
    EXPECT_FALSE(closed) << "the replaced exit never reports";
    EXPECT_TRUE(slide->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(slide->transform().localPosition().x, 0.f);
    EXPECT_TRUE(fade->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Alpha(fade), 1.f);
}

TEST_F(UIAnimationTest, SwitchingThePanelOffStopsItsSequenceForGood) {
    UIAnimationElement* piece = Slide("Piece", 0.3f, 0.2f);
    Group(0.2f, {piece});
    bool done = false;
    _animation->ShowAnimation([&] { done = true; });
    // Three frames are 0.05 s, well inside the 0.2 s delay, so the piece has not started when the
    // panel goes off.
    _rt.StepFrames(3);
    _panel->SetActive(false);
    _rt.StepFrames(60);
    // Switching the panel on again must not resume the cut sequence; the following second of
    // frames would reveal it if it did.
    _panel->SetActive(true);
    _rt.StepFrames(60);
    EXPECT_FALSE(done);
    EXPECT_FALSE(piece->gameObject().activeSelf()) << "the group after the delay never came in";
}

TEST_F(UIAnimationTest, AuthoringCapturesAndAppliesBothStates) {
    UIAnimationElement* slide = Slide("Slide", 0.3f, 0.2f);
    slide->transform().SetLocalPosition({12.f, 34.f, 0.f});
    // Reset reads the present position into _ToPos. The next position goes to _FromPos through
    // SetFromValue, so the two states stay apart and AssignToValue can bring back (12, 34).
    slide->Reset();
    EXPECT_EQ(slide->_ToPos, glm::vec3(12.f, 34.f, 0.f));
    slide->transform().SetLocalPosition({-7.f, 1.f, 0.f});
    slide->SetFromValue();
    EXPECT_EQ(slide->_FromPos, glm::vec3(-7.f, 1.f, 0.f));
    slide->AssignToValue();
    EXPECT_EQ(slide->transform().localPosition(), glm::vec3(12.f, 34.f, 0.f));

    UIAnimationElement* fade = Fader("Fade", 0.3f, 0.2f);
    fade->GetComponent<engine::UIWidget>()->SetAlpha(0.4f);
    // For a fade the same calls work on the widget's alpha: SetToValue stores 0.4 in _ToPos.x, and
    // AssignFromValue writes back the 0 that Fader put in _FromPos.x.
    fade->SetToValue();
    EXPECT_FLOAT_EQ(fade->_ToPos.x, 0.4f);
    fade->AssignFromValue();
    EXPECT_FLOAT_EQ(Alpha(fade), 0.f);
}

}  // namespace

/*
 * Plays a popup's entrance and exit frame by frame in a Runtime and checks timing, end values and
 * what an interruption leaves behind. MakePopup builds the popup switched off and wires its parts,
 * SetActive(true) starts the entrance, and SecondsUntil steps frames until a condition holds. The
 * tests then read the body's scale, the backdrop's alpha and the active flags. The time scale is
 * global and outlives a single test, so TearDown puts it back to 1.
 */
#include "game/ui/anim/PopupAnimation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

using engine::GameObject;
using engine::Time;
using game::PopupAnimation;

namespace {

// One frame at 60 frames a second, about 0.0167 s. Timing tolerances are multiples of it because a
// change is noticed only after a whole frame has been stepped.
constexpr float kFrame = 1.f / 60.f;

// The members are public because the interruption cases reach them through a PopupAnimationTest
// reference; a test class derived from the fixture could not do that with protected members.
class PopupAnimationTest : public ::testing::Test {
public:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        _root = GameObject::Create("UI");
        _root->AddComponent<engine::UIRoot>();
    }
    void TearDown() override { Time::SetTimeScale(1.f); }

    // A popup on its own panel: a backdrop at `backdropAlpha` (none when negative) and a body at `scale`,
    // built switched off so that switching it on plays the entrance.
    PopupAnimation* MakePopup(float backdropAlpha, glm::vec3 scale = glm::vec3(1.f)) {
        _popup = GameObject::Create("Popup", &_root->transform());
        _popup->SetActive(false);
        _panel = _popup->AddComponent<engine::UIPanel>();
        if (backdropAlpha >= 0.f) {
            GameObject* backdrop = GameObject::Create("Black", &_popup->transform());
            _backdrop = backdrop->AddComponent<engine::UISprite>();
            _backdrop->SetAlpha(backdropAlpha);
        }
        _body = GameObject::Create("Body", &_popup->transform());
        _body->AddComponent<engine::UISprite>();
        _body->transform().SetLocalScale(scale);
        auto* popup = _popup->AddComponent<PopupAnimation>();
        // Taken from the field, not the parameter: a _backdrop left from an earlier popup would be
        // wired into this one, so a test that builds several clears the field in between.
        popup->_BlackFrame = _backdrop ? &_backdrop->gameObject() : nullptr;
        popup->_Content = &_body->transform();
        return popup;
    }

    // Steps first and checks afterwards, so a condition that already holds still costs one frame.
    // The clock is unscaled, so the loop ends even at time scale 0; when `limit` seconds pass
    // without success the result is empty, which fails an ASSERT_TRUE.
    std::optional<float> SecondsUntil(const std::function<bool()>& condition, float limit = 3.f) {
        const double start = Time::unscaledTime();
        while (Time::unscaledTime() - start < limit) {
            _rt.StepFrames(1);
            if (condition()) return static_cast<float>(Time::unscaledTime() - start);
        }
        return std::nullopt;
    }
    float BodyScale() const { return _body->transform().localScale().x; }

    engine::Runtime _rt;
    GameObject* _root = nullptr;
    GameObject* _popup = nullptr;
    engine::UIPanel* _panel = nullptr;
    engine::UISprite* _backdrop = nullptr;
    GameObject* _body = nullptr;
};

TEST_F(PopupAnimationTest, WithoutABackdropTheBodyPopsAtOnce) {
    PopupAnimation* popup = MakePopup(-1.f, glm::vec3(2.f));
    _popup->SetActive(true);
    EXPECT_TRUE(_body->activeSelf());
    // The pop begins at nine tenths of the body's own scale: 0.9 * 2 = 1.8.
    EXPECT_NEAR(BodyScale(), 1.8f, 1e-4f);
    // OutBack overshoots on its way back to the body's own size.
    float largest = 0.f;
    // The condition runs once a frame, so it also samples the peak size on the way.
    ASSERT_TRUE(SecondsUntil([&] {
        largest = std::max(largest, BodyScale());
        return !popup->IsAnimating();
    }));
    EXPECT_GT(largest, 2.f);
    EXPECT_FLOAT_EQ(BodyScale(), 2.f);
}

TEST_F(PopupAnimationTest, TheBackdropFadesInThroughItsOwnWidgetBeforeTheBodyAppears) {
    PopupAnimation* popup = MakePopup(0.6f);
    _popup->SetActive(true);
    EXPECT_FALSE(_body->activeSelf());
    EXPECT_NEAR(_backdrop->alpha(), 0.01f, 1e-4f);

    const auto bodyAfter = SecondsUntil([&] {
        EXPECT_FLOAT_EQ(_panel->alpha, 1.f) << "the popup's own panel never fades with its backdrop";
        return _body->activeSelf();
    });
    ASSERT_TRUE(bodyAfter);
    EXPECT_NEAR(*bodyAfter, PopupAnimation::BackdropInSeconds, 1.5f * kFrame);
    // The fade may still be a frame short of its end here, so the check is loose; the exact 0.6 is
    // demanded once the animation is over.
    EXPECT_NEAR(_backdrop->alpha(), 0.6f, 0.02f);
    ASSERT_TRUE(SecondsUntil([&] { return !popup->IsAnimating(); }));
    EXPECT_FLOAT_EQ(_backdrop->alpha(), 0.6f);
    EXPECT_FLOAT_EQ(BodyScale(), 1.f);
}

TEST_F(PopupAnimationTest, EntranceAndExitRunToTheirEndsWhileTheGameIsPaused) {
    PopupAnimation* popup = MakePopup(0.5f);
    Time::SetTimeScale(0.f);
    _popup->SetActive(true);
    ASSERT_TRUE(SecondsUntil([&] { return !popup->IsAnimating(); }));
    EXPECT_FLOAT_EQ(BodyScale(), 1.f);

    int called = 0;
    popup->DeactivatedAnim([&] { ++called; });
    const auto gone = SecondsUntil([&] { return !_popup->activeSelf(); });
    ASSERT_TRUE(gone);
    // The exit plays its two parts one after the other, so their lengths add up. The wider
    // tolerance leaves room for frame rounding in both.
    EXPECT_NEAR(*gone, PopupAnimation::BodyOutSeconds + PopupAnimation::BackdropOutSeconds, 2.5f * kFrame);
    EXPECT_EQ(called, 1);
    // Ready for the next entrance: the body at its size, the backdrop at its dimming.
    EXPECT_FALSE(_body->activeSelf());
    EXPECT_FLOAT_EQ(BodyScale(), 1.f);
    EXPECT_FLOAT_EQ(_backdrop->alpha(), 0.5f);
}

// However a popup is interrupted, it opens again at its own size over its own dimming.
TEST_F(PopupAnimationTest, AnInterruptedPopupReturnsToItsScaleAndDimming) {
    struct Case {
        const char* name;
        // Must leave the popup switched off, through its exit or directly; the loop asserts this
        // before reopening.
        std::function<void(PopupAnimationTest&, PopupAnimation&)> interrupt;
    };
    const Case cases[] = {
        {"closed during the backdrop fade",
         [](PopupAnimationTest& t, PopupAnimation& p) {
             t._rt.StepFrames(4);
             p.DeactivatedAnim();
             t.SecondsUntil([&] { return !t._popup->activeSelf(); });
         }},
        {"closed during the pop",
         [](PopupAnimationTest& t, PopupAnimation& p) {
             t._rt.StepFrames(13);
             p.DeactivatedAnim();
             t.SecondsUntil([&] { return !t._popup->activeSelf(); });
         }},
        {"switched off during the pop",
         [](PopupAnimationTest& t, PopupAnimation&) {
             t._rt.StepFrames(13);
             t._popup->SetActive(false);
         }},
        {"switched off during the exit",
         [](PopupAnimationTest& t, PopupAnimation& p) {
             t.SecondsUntil([&] { return !p.IsAnimating(); });
             p.DeactivatedAnim();
             t._rt.StepFrames(6);
             t._popup->SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither 1.25 nor 0.7 is a default of 1, so a popup that reopened at a default or at a
        // half-played value would fail below.
        PopupAnimation* popup = MakePopup(0.7f, glm::vec3(1.25f));
        _popup->SetActive(true);
        c.interrupt(*this, *popup);
        ASSERT_FALSE(_popup->activeSelf());
        _rt.StepFrames(40);  // anything left running has had its time

        _popup->SetActive(true);
        ASSERT_TRUE(SecondsUntil([&] { return !popup->IsAnimating(); }));
        EXPECT_TRUE(_body->activeSelf());
        EXPECT_FLOAT_EQ(BodyScale(), 1.25f);
        EXPECT_FLOAT_EQ(_backdrop->alpha(), 0.7f);
        engine::Destroy(_popup);
        _backdrop = nullptr;
        _rt.StepFrames(1);
    }
}

TEST_F(PopupAnimationTest, ShowContentShowsAndHidesTheBodyAtOnce) {
    PopupAnimation* popup = MakePopup(-1.f);
    popup->ShowContent(false);
    // The popup itself is still switched off, so this reads the body's own flag, not whether it
    // can be seen.
    EXPECT_FALSE(_body->activeSelf());
    popup->ShowContent(true);
    EXPECT_TRUE(_body->activeSelf());
}

}  // namespace

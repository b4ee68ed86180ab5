#include "UIFixture.h"
#include "engine/time/Time.h"
#include "engine/ui/SpringPosition.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIMath.h"
#include "engine/ui/UISprite.h"

using namespace engine;
using namespace uitest;

namespace {

// The game is paused in every test here: interface animation runs on real time regardless.
class PausedTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Time::SetTimeScale(0.f);
    }
};

TEST_F(PausedTest, AlphaTweenFadesAWidgetOrAPanelAndFinishesOnce) {
    auto* sprite = Node("Popup")->AddComponent<UISprite>();
    sprite->SetAlpha(0.f);
    int finished = 0, persistent = 0;
    TweenAlpha* fade = TweenAlpha::Begin(sprite->gameObject(), 0.5f, 1.f);
    fade->SetOnFinished([&] { ++finished; });
    fade->finished.Add([&] { ++persistent; });
    Frames(15);  // a quarter of a second
    EXPECT_NEAR(sprite->alpha(), 0.5f, 1e-4f);
    EXPECT_TRUE(fade->isPlaying());
    Frames(16);  // (one frame to spare for rounding)
    EXPECT_FLOAT_EQ(sprite->alpha(), 1.f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(fade->enabled());
    Frames(30);
    EXPECT_EQ(finished, 1);

    // Begin again: the one-shot callback was used up, the persistent event stays.
    TweenAlpha::Begin(sprite->gameObject(), 0.1f, 0.f);
    Frames(7);
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(persistent, 2);

    // On an object with a panel the panel fades, with everything in it (a background widget on the
    // panel's own object too); a duration of 0 sets it at once.
    UIPanel* panel = Panel("Panel", 0);
    auto* background = panel->gameObject().AddComponent<UISprite>();
    auto* inside = Node("Inside", &panel->gameObject())->AddComponent<UISprite>();
    TweenAlpha::Begin(panel->gameObject(), 0.f, 0.25f);
    EXPECT_FLOAT_EQ(panel->alpha, 0.25f);
    EXPECT_FLOAT_EQ(background->alpha(), 1.f);
    EXPECT_FLOAT_EQ(background->finalAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(inside->finalAlpha(), 0.25f);

    // With no duration the value shows at once and the end comes at the next step, so a callback set
    // on what Begin returned still runs, once.
    int instant = 0;
    TweenAlpha::Begin(sprite->gameObject(), 0.f, 0.4f)->SetOnFinished([&] { ++instant; });
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.4f);
    Frames(3);
    EXPECT_EQ(instant, 1);
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.4f);
}

TEST_F(PausedTest, PositionTweenPlaysBothWaysAfterItsDelay) {
    GameObject* piece = Node("Piece", nullptr, 0, 0);
    auto* move = piece->AddComponent<TweenPosition>();
    move->SetEnabled(false);
    move->from = {0, 0, 0};
    move->to = {100, 0, 0};
    move->duration = 0.5f;
    move->delay = 0.25f;
    move->PlayForward();
    Frames(15);  // still waiting
    EXPECT_FLOAT_EQ(piece->transform().localPosition().x, 0.f);
    Frames(15);  // half way
    EXPECT_NEAR(piece->transform().localPosition().x, 50.f, 1e-3f);
    Frames(30);
    EXPECT_FLOAT_EQ(piece->transform().localPosition().x, 100.f);
    move->PlayReverse();
    Frames(15 + 31);
    EXPECT_FLOAT_EQ(piece->transform().localPosition().x, 0.f);
    EXPECT_FLOAT_EQ(move->tweenFactor(), 0.f);

    // ResetToBeginning shows the start of the direction at once.
    move->PlayForward();
    move->transform().SetLocalPosition({40, 0, 0});
    move->ResetToBeginning();
    EXPECT_FLOAT_EQ(piece->transform().localPosition().x, 0.f);
}

TEST_F(PausedTest, ScaleTweenPingPongsAndFollowsItsEase) {
    GameObject* body = Node("Body");
    auto* pulse = body->AddComponent<TweenScale>();
    pulse->from = glm::vec3(1.f);
    pulse->to = glm::vec3(2.f);
    pulse->duration = 0.5f;
    pulse->style = UITweenStyle::PingPong;
    pulse->ease = tween::Ease::InQuad;
    Frames(15);  // played from the scene's start: half way, eased
    EXPECT_NEAR(body->transform().localScale().x, 1.25f, 1e-3f);
    Frames(30);  // to the end and half way back
    EXPECT_NEAR(body->transform().localScale().x, 1.25f, 1e-3f);
    EXPECT_FALSE(pulse->isForward());
    Frames(15);
    EXPECT_NEAR(body->transform().localScale().x, 1.f, 1e-3f);
    EXPECT_TRUE(pulse->enabled());  // never finishes

    // Begin replaces the style: a Once tween to the given scale.
    TweenScale::Begin(*body, 0.2f, glm::vec3(0.7f));
    Frames(13);
    EXPECT_NEAR(body->transform().localScale().x, 0.7f, 1e-4f);
    EXPECT_FALSE(pulse->enabled());
}

TEST_F(PausedTest, ATweenOnGameTimeHoldsWhilePausedAndFollowsTheTimeScale) {
    GameObject* bob = Node("Bob", nullptr, 0, 0);
    TweenPosition* up = TweenPosition::Begin(*bob, 0.5f, {0.f, 100.f, 0.f});
    up->ignoreTimeScale = false;
    Frames(30);
    EXPECT_FLOAT_EQ(bob->transform().localPosition().y, 0.f);
    EXPECT_TRUE(up->isPlaying());

    Time::SetTimeScale(0.5f);
    Frames(30);  // half a second of real time is a quarter of game time: half way
    EXPECT_NEAR(bob->transform().localPosition().y, 50.f, 1e-3f);
    Time::SetTimeScale(1.f);
    Frames(16);
    EXPECT_FLOAT_EQ(bob->transform().localPosition().y, 100.f);
    EXPECT_FALSE(up->isPlaying());
}

TEST_F(PausedTest, SpringPositionReachesItsTargetOnRealTimeOnly) {
    GameObject* knob = Node("Knob", nullptr, 80, 0);
    int done = 0;
    SpringPosition* spring = SpringPosition::Begin(*knob, glm::vec3(0.f), 10.f);
    spring->onFinished = [&] { ++done; };
    Frames(6);  // 0.1 s: exp(-1) of the distance left
    EXPECT_NEAR(knob->transform().localPosition().x, 80.f * std::exp(-1.f), 0.01f);
    Frames(120);
    EXPECT_EQ(knob->transform().localPosition(), glm::vec3(0.f));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(spring->enabled());

    // On game time it waits for the game.
    SpringPosition::Begin(*knob, {50, 0, 0}, 10.f)->ignoreTimeScale = false;
    Frames(30);
    EXPECT_FLOAT_EQ(knob->transform().localPosition().x, 0.f);
    Time::SetTimeScale(1.f);
    Frames(120);
    EXPECT_FLOAT_EQ(knob->transform().localPosition().x, 50.f);
}

TEST(UIMathTest, SpringStepsDoNotDependOnTheFrameRate) {
    const float one = UIMath::SpringLerp(0.f, 100.f, 8.f, 0.1f);
    float many = 0.f;
    for (int i = 0; i < 10; ++i) many = UIMath::SpringLerp(many, 100.f, 8.f, 0.01f);
    EXPECT_NEAR(one, many, 1e-3f);

    // Dampened momentum: the steps add up to what there was, and what is left shrinks.
    glm::vec3 momentum(60.f, 0.f, 0.f);
    glm::vec3 travelled(0.f);
    for (int i = 0; i < 600; ++i) travelled += UIMath::SpringDampen(momentum, 9.f, 1.f / 60.f);
    EXPECT_NEAR(travelled.x, 60.f, 1e-3f);
    EXPECT_LT(momentum.x, 1e-3f);
}

}  // namespace

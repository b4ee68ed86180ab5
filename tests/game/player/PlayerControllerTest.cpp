/*
 * Drives the player's fish through a stage: drop-in, steering, eating, growth, frenzy, inhaling,
 * dashing, poison, death, revive and clear. A test takes the player just built or already landed,
 * acts on it directly or through scripted input, lets frames or seconds pass, then reads
 * transforms, sounds, HUD calls and reflected members. Many durations are checked just before and
 * just after they end. A swipe moves a target point that the fish swims after, while the joystick
 * moves the fish itself. A positive x scale faces left, a negative one right.
 */
#include "tests/game/player/PlayerFixture.h"

#include <cmath>

#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

using namespace player_test;

namespace {

// ---- experience and growth ----

struct ExperienceCase {
    int stage;
    FishSize player, eaten;
    float expected;
};

TEST_F(PlayerControllerTest, ExperienceOfAFishFollowsTheStageFactorAndHalvesForOtherSizes) {
    PlayerController& p = Build();
    // The values follow from 1, 2, 2.2 and 8 for Small, Normal, Big and Monster, times a stage
    // factor, halved when eater and eaten differ in size. The factor is 1 at stages 1 and 8, 0.9
    // at 9 and 16, 0.85 at 17 and 20, 0.75 at 21 and 30, 0.7 at 31 and 36, and 0.6 at 37 and 40.
    // Big eating Monster on stage 9 gives 8 x 0.9 / 2 = 3.6. A size outside the enumeration is
    // worth 0.
    const ExperienceCase cases[] = {
        {1, FishSize::Normal, FishSize::Small, 0.5f},   {1, FishSize::Normal, FishSize::Normal, 2.f},
        {37, FishSize::Normal, FishSize::Small, 0.3f},  {37, FishSize::Normal, FishSize::Normal, 1.2f},
        {8, FishSize::Big, FishSize::Big, 2.2f},        {9, FishSize::Big, FishSize::Monster, 3.6f},
        {16, FishSize::Small, FishSize::Small, 0.9f},   {17, FishSize::Small, FishSize::Normal, 0.85f},
        {20, FishSize::Big, FishSize::Normal, 0.85f},   {21, FishSize::Big, FishSize::Big, 1.65f},
        {30, FishSize::Small, FishSize::Big, 0.825f},   {31, FishSize::Monster, FishSize::Monster, 5.6f},
        {36, FishSize::Small, FishSize::Small, 0.7f},   {40, FishSize::Small, FishSize::Monster, 2.4f},
        {1, FishSize::Small, static_cast<FishSize>(7), 0.f},
    };
    for (const ExperienceCase& c : cases) {
        Set(p, "_currentStage", c.stage);
        p.SetSizeOfFish(c.player);
        EXPECT_NEAR(p.GetExperienceByFish(c.eaten), c.expected, 1e-5f)
            << "stage " << c.stage << " eaten " << static_cast<int>(c.eaten);
    }
}

TEST_F(PlayerControllerTest, PearlsOnStageTwentyGiveFourPointTwoFiveAndSevenPointSixFive) {
    CommonDefine::SetCurrentStage(20);
    PlayerController& p = Landed();
    int pearls = 0;
    p.EataPearl.Add([&] { ++pearls; });
    p.EatPearl(false);
    // With the factor of 0.85 on stage 20, the two pearls come to 5 x 0.85 = 4.25 and 9 x 0.85 =
    // 7.65.
    EXPECT_NEAR(p.GetCurrentExperience(), 4.25f, 1e-5f);
    p.EatPearl(true);
    EXPECT_NEAR(p.GetCurrentExperience(), 4.25f + 7.65f, 1e-5f);
    EXPECT_EQ(pearls, 2);
}

TEST_F(PlayerControllerTest, AJumpPastBothThresholdsGrowsOneStepAndTheNextMealTheOther) {
    PlayerController& p = Landed();
    const glm::vec3 startScale = _fish->transform().localScale();
    std::vector<FishSize> ups;
    p.Uplevel.Add([&](FishSize s) { ups.push_back(s); });

    p.AddExperience(20.f);
    EXPECT_TRUE(ups.empty());
    // The total of 80 is past both 25 and 75, yet one call takes one growth step at most. The
    // second step waits for the next gain, however small, which is the Small fish below.
    p.AddExperience(60.f);
    EXPECT_EQ(p.SizeOfFish(), FishSize::Normal);
    EXPECT_EQ(ups, std::vector<FishSize>{FishSize::Normal});
    EXPECT_EQ(Count(Sounds(), "SE_UpLevel"), 1);

    p.EataFish(FishSize::Small);
    EXPECT_EQ(p.SizeOfFish(), FishSize::Big);
    EXPECT_EQ(ups, (std::vector<FishSize>{FishSize::Normal, FishSize::Big}));
    // The growth is animated, so the scale is read after 0.3 s and not straight after the meal.
    Seconds(0.3f);
    EXPECT_NEAR(_fish->transform().localScale().x, startScale.x * 2.75f, 1e-4f);
    // The measured size follows the grown fish.
    EXPECT_NEAR(p.SizeOffset.x, 2.75f, 1e-3f);
    // No third step, however much more is eaten.
    p.AddExperience(100.f);
    EXPECT_EQ(ups.size(), 2u);
}

TEST_F(PlayerControllerTest, EachThresholdIsReachedAtItsExactValue) {
    PlayerController& p = Landed();
    p.AddExperience(24.99f);
    EXPECT_EQ(p.SizeOfFish(), FishSize::Small);
    p.AddExperience(0.01f);  // exactly 25
    EXPECT_EQ(p.SizeOfFish(), FishSize::Normal);
    p.AddExperience(49.99f);
    EXPECT_EQ(p.SizeOfFish(), FishSize::Normal);
    // The sums so far carry rounding errors, so the last portion is computed from the stored
    // value. Adding a fixed 0.01 might end a hair below 75 and miss the threshold.
    p.AddExperience(75.f - p.GetCurrentExperience());  // exactly 75
    ASSERT_FLOAT_EQ(p.GetCurrentExperience(), 75.f);
    EXPECT_EQ(p.SizeOfFish(), FishSize::Big);
}

TEST_F(PlayerControllerTest, AFishThatMayNotGrowKeepsItsSizeAndStillClearsTheStage) {
    PlayerController& p = Build();
    Set(p, "_shouldGrowUp", false);
    Frames(1);
    // Covers the drop-in of 1.5 s and the 0.9 s after it in which the body is still off.
    Seconds(2.5f);
    int cleared = 0;
    // Adds the flag itself, so a lost game would leave the count at 0.
    _gm->OnGameEnd.Add([&](bool won) { cleared += won; });
    // 199 is far past both growth thresholds, so the unchanged size comes from the flag alone. The
    // stage is cleared at 200.
    p.AddExperience(199.f);
    EXPECT_EQ(p.SizeOfFish(), FishSize::Small);
    EXPECT_EQ(cleared, 0);
    p.AddExperience(1.f);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(p.SizeOfFish(), FishSize::Small);
}

TEST_F(PlayerControllerTest, AFishStartingBigIsScaledAtOnceAndStillTakesTheNormalStepAt25) {
    PlayerController& p = Build();
    // Set before the first frame, so the start-up itself applies the scale of 2.75 and raises
    // Uplevel, with no animation to wait for.
    p.SetSizeOfFish(FishSize::Big);
    std::vector<FishSize> ups;
    p.Uplevel.Add([&](FishSize s) { ups.push_back(s); });
    Frames(1);
    EXPECT_EQ(ups, std::vector<FishSize>{FishSize::Big});
    EXPECT_NEAR(_fish->transform().localScale().x, 2.75f, 1e-5f);
    Seconds(2.5f);
    p.AddExperience(25.f);
    // The threshold looks at the experience and not at the size already reached: passing 25 sets
    // Normal even on a Big fish, and the scale goes back to 1.
    EXPECT_EQ(p.SizeOfFish(), FishSize::Normal);
    Seconds(0.3f);
    EXPECT_NEAR(_fish->transform().localScale().x, 1.f, 1e-5f);
}

TEST_F(PlayerControllerTest, AfterAGrowthStepTheFishFacesTheWayItIsSteeredElseLeft) {
    struct Case {
        ControlType control;
        glm::vec2 input;  // the joystick's, or where the swipe leads (relative to the fish)
        bool poisoned;
        bool facesRight;
    };
    const Case cases[] = {
        {ControlType::JoySticks, {0.8f, 0.f}, false, true},  {ControlType::JoySticks, {-0.8f, 0.f}, false, false},
        {ControlType::JoySticks, {0.f, 1.f}, false, false},  // straight up: left, whatever it faced
        {ControlType::JoySticks, {0.8f, 0.f}, true, false},  // poisoned, steering right swims left
        {ControlType::Swipe, {0.f, 0.f}, false, false},      // not steered: left
        {ControlType::Swipe, {2.f, 1.f}, false, true},       // swiped rightward: on the way it swims
    };
    for (const Case& c : cases) {
        // A new world for each case, since poison, size and experience would carry over. The
        // control type is chosen after the restart and before the player is built.
        Restart();
        CommonDefine::SetControlType(c.control);
        game::UIJoyStick& js = Joystick({0.f, 0.f});
        PlayerController& p = Landed();
        if (c.poisoned) p.GetPoision();
        glm::vec3 s = _fish->transform().localScale();
        s.x = -std::abs(s.x);  // facing right before the growth
        _fish->transform().SetLocalScale(s);
        if (c.control == ControlType::JoySticks) {
            js.joyStickPosX = c.input.x;
            js.joyStickPosY = c.input.y;
        } else {
            // For a swipe the steering direction is the way from the fish to its target, so (2, 1)
            // leads right and (0, 0) leads nowhere.
            p.DesiredPlayerPosition = FishAt() + glm::vec3(c.input, 0.f);
        }
        // Held by the dash so the steering itself does not turn the fish meanwhile.
        p.IsDashing = true;
        p.AddExperience(25.f);
        Seconds(0.3f);
        const float x = _fish->transform().localScale().x;
        // Being poisoned turns the 0.8 into a way to the left, so that case ends with a positive
        // scale although the stick points right.
        EXPECT_EQ(x < 0.f, c.facesRight) << "input " << c.input.x << "," << c.input.y << " poisoned " << c.poisoned;
        EXPECT_NEAR(std::abs(x), 1.f, 1e-5f);
    }
}

TEST_F(PlayerControllerTest, AFishLeftFacingLeftByItsGrowthTurnsAtTheNextSteeringRight) {
    CommonDefine::SetControlType(ControlType::JoySticks);
    game::UIJoyStick& js = Joystick({0.8f, 0.f});
    PlayerController& p = Landed();
    Frames(2);
    ASSERT_LT(_fish->transform().localScale().x, 0.f);  // swimming right
    js.joyStickPosX = 0.f;
    js.joyStickPosY = 1.f;  // straight up while it grows: left
    // The growth turns the fish without any steering to the left. A turn decided only by comparing
    // the new input with the last one could take it for still facing right and leave it swimming
    // backwards.
    p.AddExperience(25.f);
    Seconds(0.3f);
    ASSERT_GT(_fish->transform().localScale().x, 0.f);
    js.joyStickPosX = 0.8f;
    js.joyStickPosY = 0.f;
    Frames(1);
    EXPECT_LT(_fish->transform().localScale().x, 0.f) << "steered right again, it turns right";
}

// ---- frenzy ----

TEST_F(PlayerControllerTest, TwelveQuickMealsReachTheTopWithBothFanfaresOnce) {
    PlayerController& p = Landed();
    ASSERT_EQ(p.GetFrenzyTextLevel(), -1);  // hungry since the landing
    p.EatStarFish();
    ASSERT_EQ(p.GetFrenzyTextLevel(), 0);
    std::vector<std::string> sounds;
    // The first meal lifted the level from -1 to 0, so meal i brings it to i, and the thirteenth
    // tries the cap of 12. Sounds are read after every meal and prefixed with the level, which
    // ties each fanfare to the level that set it off.
    for (int i = 1; i <= 13; ++i) {
        p.EatStarFish();
        for (const std::string& s : Sounds()) sounds.push_back(std::to_string(p.GetFrenzyTextLevel()) + " " + s);
    }
    EXPECT_EQ(p.GetFrenzyTextLevel(), 12);
    EXPECT_EQ(Count(sounds, "6 SE_MadnessEating"), 1);
    EXPECT_EQ(Count(sounds, "11 SE_MadnessDouble"), 1);
    // Only the two fanfares (and no eat sound of the starfish itself here).
    int fanfares = 0;
    for (const std::string& s : sounds) fanfares += s.find("Madness") != std::string::npos;
    EXPECT_EQ(fanfares, 2);
    // The thirteenth meal leaves the level at 12 and must not report it to the HUD again.
    EXPECT_EQ(Count(_hud->calls, "Frenzy 2 12"), 1);
    EXPECT_EQ(Count(_hud->calls, "Frenzy 1 6"), 1);
}

TEST_F(PlayerControllerTest, TheFirstFanfareIsRearmedOnlyByTheSecondOrByLevelZero) {
    PlayerController& p = Landed();
    for (int i = 0; i < 7; ++i) p.EatStarFish();  // from the resting -1 to 6
    EXPECT_EQ(Count(Sounds(), "SE_MadnessEating"), 1);

    // The level falls by one every 0.65 s without a meal, so 0.66 s is one step and no more.
    Seconds(0.66f);  // one step of decay
    EXPECT_EQ(p.GetFrenzyTextLevel(), 5);
    p.EatStarFish();
    EXPECT_EQ(p.GetFrenzyTextLevel(), 6);
    // Sounds hands over what was played since it was last read, so 0 here means that climbing from
    // 5 to 6 again was silent.
    EXPECT_EQ(Count(Sounds(), "SE_MadnessEating"), 0);

    // All the way down to 0 and on to the resting level -1.
    Seconds(0.65f * 8.f);
    EXPECT_EQ(p.GetFrenzyTextLevel(), -1);
    for (int i = 0; i < 7; ++i) p.EatStarFish();
    EXPECT_EQ(p.GetFrenzyTextLevel(), 6);
    EXPECT_EQ(Count(Sounds(), "SE_MadnessEating"), 1);

    // Up to 11 (second fanfare rearms the first), down to 5, back to 6: the first plays again.
    for (int i = 0; i < 5; ++i) p.EatStarFish();
    EXPECT_EQ(Count(Sounds(), "SE_MadnessDouble"), 1);
    // Stops as soon as the level is 5, because a fall to 0 would rearm the first fanfare by itself
    // and prove nothing. The way down takes about six steps of 0.65 s; the bound of 400 frames
    // makes a level that stays up fail at the assertion below and not loop forever.
    for (int i = 0; i < 400 && p.GetFrenzyTextLevel() > 5; ++i) Frames(1);
    ASSERT_EQ(p.GetFrenzyTextLevel(), 5);
    p.EatStarFish();
    EXPECT_EQ(Count(Sounds(), "SE_MadnessEating"), 1);
}

TEST_F(PlayerControllerTest, EatingPoisonousFishGivesExperienceAndTheEventButNoScore) {
    PlayerController& p = Landed();
    std::vector<FishSize> eaten;
    p.EatFish.Add([&](FishSize s) { eaten.push_back(s); });
    GameObject& good = MakeFish(FishSize::Small, {5.f, 5.f, 0.f});
    GameObject& bad = MakeFish(FishSize::Small, {6.f, 5.f, 0.f}, true);
    GameObject& big = MakeFish(FishSize::Normal, {7.f, 5.f, 0.f});
    Frames(1);

    // Hands the collider to the mouth directly, so the order of the meals is fixed and no physics
    // overlap is needed.
    _mouth->Touch(*good.GetComponent<engine::CircleCollider2D>());
    EXPECT_EQ(_gm->GetScore(), 10);
    EXPECT_TRUE(good.GetComponent<game::Fish>()->IsDead());
    _mouth->Touch(*bad.GetComponent<engine::CircleCollider2D>());
    EXPECT_EQ(_gm->GetScore(), 10);
    EXPECT_EQ(FactorSpeed(), -1.f);
    // The player is still Small, so the Normal fish is refused: it stays alive and raises no
    // event.
    _mouth->Touch(*big.GetComponent<engine::CircleCollider2D>());
    EXPECT_FALSE(big.GetComponent<game::Fish>()->IsDead());
    EXPECT_EQ(eaten, (std::vector<FishSize>{FishSize::Small, FishSize::Small}));
    // Both Small fish count 1 each, the poisonous one included, while the score stayed at 10.
    EXPECT_NEAR(p.GetCurrentExperience(), 2.f, 1e-5f);

    // A dead fish is not eaten twice; a stunned player eats nothing.
    _mouth->Touch(*good.GetComponent<engine::CircleCollider2D>());
    GameObject& later = MakeFish(FishSize::Small, {8.f, 5.f, 0.f});
    Frames(1);
    // The fish is new and of an edible size, so only the stun can keep it alive.
    p.IsStun = true;
    _mouth->Touch(*later.GetComponent<engine::CircleCollider2D>());
    EXPECT_EQ(eaten.size(), 2u);
    EXPECT_FALSE(later.GetComponent<game::Fish>()->IsDead());
}

// ---- the inhale ability ----

TEST_F(PlayerControllerTest, AbilityUseIsRefusedForSkinOneAndWithoutHalfACharge) {
    PlayerController& p = Landed();
    ASSERT_EQ(_gm->Effects(), static_cast<game::IStageEffects*>(_effects.get()));
    // The charge is full, so the refusal comes from the skin index alone. Further down the index
    // is 2 and the charge is just short of half, which leaves the charge as the only reason.
    p.CountAbilityTime = 5.f;
    p.CheckUseAbility();
    ASSERT_EQ(_effects->texts.size(), 1u);
    EXPECT_EQ(_effects->texts[0].text, "Can't use Ability");
    EXPECT_EQ(_effects->texts[0].color, (Color{1.f, 0.f, 0.f, 1.f}));
    EXPECT_FLOAT_EQ(_effects->texts[0].scale, 0.75f);
    EXPECT_FALSE(_inhale->gameObject().activeSelf());

    Set(p, "_playerIndex", 2);
    p.CountAbilityTime = 2.49f;
    p.CheckUseAbility();
    ASSERT_EQ(_effects->texts.size(), 2u);
    EXPECT_EQ(_effects->texts[1].text, "Not enough power");
    EXPECT_EQ(_effects->texts[1].color, (Color{1.f, 0.92156863f, 0.015686275f, 1.f}));
    EXPECT_FALSE(_inhale->gameObject().activeSelf());
    // A refused use spends nothing.
    EXPECT_FLOAT_EQ(p.CountAbilityTime, 2.49f);

    // Exactly half the bar is enough.
    p.CountAbilityTime = 2.5f;
    p.CheckUseAbility();
    EXPECT_EQ(_effects->texts.size(), 2u);
    EXPECT_TRUE(_inhale->gameObject().activeSelf());
}

TEST_F(PlayerControllerTest, ADeathMidInhaleSpendsTheRestOfTheCharge) {
    PlayerController& p = Landed();
    Set(p, "_playerIndex", 2);
    p.CountAbilityTime = 5.f;
    p.CheckUseAbility();
    Seconds(0.3f);
    // A full charge of 5 lasts 1.3 s, so 0.3 s uses about 1.15 and leaves some 3.85 for the bite
    // to take away.
    ASSERT_GT(p.CountAbilityTime, 2.f);
    p.DeadInto({0.f, 0.f, 0.f}, 0.12f);
    Seconds(2.f);
    ASSERT_FALSE(_fish->activeSelf());
    // The fish is switched off 4 x 0.12 = 0.48 s after the bite, long before the inhale would have
    // run down by itself. The rest is still spent, and the revive below must not find the zone
    // switched on.
    EXPECT_FLOAT_EQ(p.CountAbilityTime, 0.f);
    _gm->RevivePlayer();
    EXPECT_FALSE(_inhale->gameObject().activeSelf());
}

TEST_F(PlayerControllerTest, TheChargeFillsInFiveSecondsAndAFullBarInhalesForOnePointThreeSeconds) {
    PlayerController& p = Landed();
    Set(p, "_playerIndex", 2);
    p.CountAbilityTime = 0.f;
    Seconds(2.f);
    EXPECT_NEAR(p.CountAbilityTime, 2.f, 0.03f);
    ASSERT_FALSE(_hud->ability.empty());
    // The charge grows by 1 a second up to 5, and the HUD gets the filled share: 2 / 5 = 0.4.
    EXPECT_NEAR(_hud->ability.back(), 0.4f, 0.01f);
    Seconds(3.1f);
    EXPECT_GE(p.CountAbilityTime, 5.f);
    // The filling may overshoot 5 by the last frame's share, and no more.
    EXPECT_LT(p.CountAbilityTime, 5.f + kFrame * 1.01f);

    EXPECT_TRUE(p.CanSuck());
    Trace::Clear();
    const float full = p.CountAbilityTime;
    p.CheckUseAbility();
    EXPECT_TRUE(_inhale->gameObject().activeSelf());
    EXPECT_EQ(Count(Sounds(), "SE_SuckSound"), 1);
    // Already inhaling: a second use is refused without a word.
    EXPECT_FALSE(p.CanSuck());
    EXPECT_EQ(_effects->texts.size(), 0u);
    // The inhale time is scaled by the measured charge, which may lie a frame above 5. The checks
    // fall 0.1 s before and 0.1 s after the expected end.
    Seconds(full / 5.f * 1.3f - 0.1f);
    EXPECT_TRUE(_inhale->gameObject().activeSelf());
    EXPECT_GT(p.CountAbilityTime, 0.f);
    Seconds(0.2f);
    EXPECT_FALSE(_inhale->gameObject().activeSelf());
    // The refill of 1 a second has had at most about 0.1 s since the inhale ended.
    EXPECT_LT(p.CountAbilityTime, 0.1f);
}

TEST_F(PlayerControllerTest, ADoubleTapUsesTheAbilityOnlyAtTimeScaleOne) {
    PlayerController& p = Landed();
    // Press and lift get a frame each, so the second press comes two frames after the first, well
    // within the 0.2 s allowed for a double tap.
    auto doubleTap = [&] {
        _input.PointerDown(600.f, 300.f);
        Frames(1);
        _input.PointerUp(600.f, 300.f);
        Frames(1);
        _input.PointerDown(600.f, 300.f);
        Frames(1);
        _input.PointerUp(600.f, 300.f);
        Frames(1);
    };
    engine::Time::SetTimeScale(0.f);
    doubleTap();
    EXPECT_TRUE(_effects->texts.empty());
    EXPECT_FALSE(p.IsTapping);

    engine::Time::SetTimeScale(1.f);
    doubleTap();
    // The default skin may not inhale, so the refusal text is the sign that the double tap reached
    // the ability.
    ASSERT_EQ(_effects->texts.size(), 1u);
    EXPECT_EQ(_effects->texts[0].text, "Can't use Ability");
    // Two taps further apart than 0.2 s are two single taps.
    Seconds(0.3f);
    EXPECT_FALSE(p.IsTapping);
    _input.PointerDown(600.f, 300.f);
    Frames(1);
    _input.PointerUp(600.f, 300.f);
    Seconds(0.25f);
    _input.PointerDown(600.f, 300.f);
    Frames(1);
    EXPECT_EQ(_effects->texts.size(), 1u);
}

TEST_F(PlayerControllerTest, TheInhaleZonePullsFishAndStarfishButNotPearls) {
    Landed();
    auto info = engine::TypeRegistry::Find("Item");
    ASSERT_TRUE(info.ok());
    // Builds an item through its registered type, with the type found by name and the kind of item
    // set by the kind's name. That name also becomes the object's name; the tag is "Item" for both
    // kinds.
    auto pickup = [&](const char* type, glm::vec3 at) -> GameObject& {
        GameObject* g = GameObject::Create(type);
        g->tag = "Item";
        g->transform().SetPosition(at);
        engine::Component* c = g->AddComponent((*info)->Create());
        auto r = (*info)->SetMember(*c, "TypeOfItem", type);
        EXPECT_TRUE(r) << r.message();
        return *g;
    };
    // Switched on directly and not through CheckUseAbility, so neither the skin nor the charge
    // matters here.
    _inhale->gameObject().SetActive(true);
    const glm::vec3 zone = _inhale->transform().position();
    // Big around a Small player: the mouth would refuse this fish, but the zone pulls it all the
    // same.
    GameObject& fish = MakeFish(FishSize::Big, zone + glm::vec3(0.f, 1.f, 0.f));
    GameObject& star = pickup("StarFish", zone + glm::vec3(1.f, 0.f, 0.f));
    GameObject& pearl = pickup("Pearl", zone + glm::vec3(-1.f, 0.f, 0.f));
    GameObject* other = GameObject::Create("Rock");
    other->transform().SetPosition(zone + glm::vec3(0.f, -1.f, 0.f));
    for (GameObject* g : {&star, &pearl, other}) g->AddComponent<engine::CircleCollider2D>()->radius = 0.2f;
    Frames(1);
    // That frame's physics step already pulled the fish and the starfish once; the pearl stayed.
    EXPECT_NEAR(fish.transform().position().y, zone.y + 1.f - 0.15f, 1e-5f);
    EXPECT_NEAR(pearl.transform().position().x, zone.x - 1.f, 1e-6f);
    // Puts the two pulled objects back one unit from the centre, so that the single call below is
    // measured from a known distance.
    fish.transform().SetPosition(zone + glm::vec3(0.f, 1.f, 0.f));
    star.transform().SetPosition(zone + glm::vec3(1.f, 0.f, 0.f));

    // One call moves a body by 7.5 x 0.1 = 0.75 toward the centre of the zone, which leaves 0.25
    // of the unit between them. The pearl and the untagged rock stay where they are.
    for (GameObject* g : {&fish, &star, &pearl, other}) _inhale->Pull(*g->GetComponent<engine::CircleCollider2D>(), 0.1f);
    EXPECT_NEAR(fish.transform().position().y, zone.y + 1.f - 0.75f, 1e-5f);
    EXPECT_NEAR(star.transform().position().x, zone.x + 1.f - 0.75f, 1e-5f);
    EXPECT_NEAR(pearl.transform().position().x, zone.x - 1.f, 1e-6f);
    EXPECT_NEAR(other->transform().position().y, zone.y - 1.f, 1e-6f);

    // Inside the zone, every physics step pulls by 7.5 x 0.02.
    const float before = fish.transform().position().y;
    Frames(3);
    const float pulled = before - fish.transform().position().y;
    EXPECT_GT(pulled, 0.1f);
    // How many physics steps fall into three frames is left open; the distance only has to be a
    // whole number of 0.15 steps.
    EXPECT_NEAR(pulled, std::round(pulled / 0.15f) * 0.15f, 1e-3f);
}

// ---- swipe steering ----

class SwipeTest : public PlayerControllerTest {
protected:
    // Landed at the origin, touch begun at the screen centre.
    void Begin(glm::vec2 at = {667.f, 375.f}) {
        // The landing comes first, because the fish does not update while it is dropping in.
        Landed();
        _input.PointerDown(at.x, at.y);
        Frames(1);
    }
    bool Touching() const { return Get(*_player, "_isTouchedBegan").get<bool>(); }
};

TEST_F(SwipeTest, ATouchInTheTopBandOrOnAWidgetStartsNoSwipe) {
    // The band begins at 0.81 x 750 = 607.5 pixels; the two presses lie one pixel to either side
    // of it.
    Begin({667.f, 0.81f * 750.f + 1.f});
    EXPECT_FALSE(Touching());
    _input.PointerUp(667.f, 700.f);
    Frames(1);
    _input.PointerDown(667.f, 0.81f * 750.f - 1.f);
    Frames(1);
    EXPECT_TRUE(Touching());
    _input.PointerUp(667.f, 300.f);
    Frames(1);
    EXPECT_FALSE(Touching());

    // A press that some widget took: the selected object is not the fall-through one.
    GameObject* widget = GameObject::Create("Backdrop");
    engine::UICamera::SetFallThrough(widget);
    _input.PointerDown(667.f, 300.f);
    Frames(1);
    EXPECT_FALSE(Touching());
}

TEST_F(SwipeTest, ASlowSwipeMovesTheTargetSixTimesTheTravelAndAFastOneAtMostThree) {
    Begin();
    const glm::vec3 start = _player->DesiredPlayerPosition;
    EXPECT_NEAR(start.x, 0.f, 1e-5f);
    _input.PointerMove(662.f, 375.f);  // 5 px left = 1/15 unit
    Frames(1);
    EXPECT_NEAR(_player->DesiredPlayerPosition.x, start.x - 6.f / 15.f, 1e-4f);
    EXPECT_LT(FishAt().x, 0.f);  // already swimming toward it
    const float target = _player->DesiredPlayerPosition.x;
    // 200 pixels are 2.67 units, and six times that would be 16. A single frame moves the target
    // by 3 at most.
    _input.PointerMove(462.f, 375.f);  // 200 px in one frame
    Frames(1);
    EXPECT_NEAR(_player->DesiredPlayerPosition.x, target - 3.f, 1e-4f);
    // Still facing left: no turn.
    EXPECT_GT(_fish->transform().localScale().x, 0.f);
}

TEST_F(SwipeTest, ReversingFlipsAtOnceAndHalvesTheWayToTheTarget) {
    Begin();
    // 100 pixels are 1.33 units, which six times over is held at 3. The target is then some three
    // units to the left, and the fish has swum toward it for just one frame.
    _input.PointerMove(567.f, 375.f);  // far to the left first
    Frames(1);
    const glm::vec3 fish = FishAt();
    const float ahead = _player->DesiredPlayerPosition.x - fish.x;
    ASSERT_LT(ahead, -2.f);
    _input.PointerMove(570.f, 375.f);  // 3 px back = 0.04 unit, beyond 0.039
    Frames(1);
    EXPECT_LT(_fish->transform().localScale().x, 0.f);  // faces right now
    // Pulled in to half the distance, then the finger's travel added (6 x 0.04, the new way).
    const float pulled = std::min(std::abs(ahead + 6.f * 0.04f) * 0.5f, 6.f);
    EXPECT_NEAR(_player->DesiredPlayerPosition.x, fish.x - pulled, 2e-3f);
    // The member keeps the finger's travel in world units, 3 / 75 = 0.04, and not just its sign.
    EXPECT_NEAR(Get(*_player, "_lastJoystickX").get<float>(), 0.04f, 1e-5f);
}

TEST_F(SwipeTest, TheFishSwimsAtThreeUnitsOfDistanceTimesSpeedTimesPointThreeThreeNineAtMost) {
    Begin();
    // A target far to the left: five fast frames of 3 units each.
    for (int i = 1; i <= 5; ++i) {
        // The pointer ends at x -333, left of the screen; what counts is its travel from one frame
        // to the next. Each frame adds the full 3 units, 15 in all.
        _input.PointerMove(667.f - 200.f * static_cast<float>(i), 375.f);
        Frames(1);
    }
    // The finger rests from here: only the fish moves.
    const auto stepOf = [](float distance) { return std::min(distance, 3.f) * 9.f * 0.339f * kFrame; };
    for (int i = 0; i < 3; ++i) {
        const float before = FishAt().x;
        const float distance = before - _player->DesiredPlayerPosition.x;
        // Below three units the step shrinks with the distance, so the full-speed check is valid
        // only while the target is farther away.
        ASSERT_GT(distance, 3.f);
        Frames(1);
        EXPECT_NEAR(before - FishAt().x, stepOf(distance), 1e-4f);
    }
    // Close to the target the step shrinks with the distance.
    _player->DesiredPlayerPosition = FishAt() - glm::vec3(1.f, 0.f, 0.f);
    // At one unit the step is a third of the full one: 1 x 9 x 0.339 times the frame time.
    const float before = FishAt().x;
    Frames(1);
    EXPECT_NEAR(before - FishAt().x, stepOf(1.f), 1e-4f);
}

TEST_F(SwipeTest, AReversalPullsAFarTargetInToSixUnitsAtMost) {
    Begin();
    for (int i = 1; i <= 5; ++i) {
        _input.PointerMove(667.f - 200.f * static_cast<float>(i), 375.f);
        Frames(1);
    }
    const glm::vec3 fish = FishAt();
    // The way back adds 6 x 0.04 = 0.24 before the halving, so 12.5 units still leave (12.5 -
    // 0.24) / 2 = 6.13, enough to reach the cap of 6.
    ASSERT_LT(_player->DesiredPlayerPosition.x - fish.x, -12.5f);
    _input.PointerMove(667.f - 1000.f + 3.f, 375.f);  // 3 px back
    Frames(1);
    // Half the way would be more than six units: the target comes to six units from the fish.
    EXPECT_NEAR(_player->DesiredPlayerPosition.x, fish.x - 6.f, 2e-3f);
}

TEST_F(SwipeTest, TheFishStaysInsideThePlayAreaAndTheUpperBoundWinsWhenTheyCross) {
    Begin();
    PlayerController& p = *_player;
    // Half the size is taken off each side of the area: -1 + 2 = 1 and 1 - 2 = -1. The upper bound
    // is applied last, so both coordinates end at -1.
    p.SizeOffset = {4.f, 4.f, 0.f};
    p.LimitHorizontal = {-1.f, 1.f};  // lower 1, upper -1
    p.LimitVertical = {-1.f, 1.f};
    Frames(1);
    EXPECT_NEAR(FishAt().x, -1.f, 1e-5f);
    EXPECT_NEAR(FishAt().y, -1.f, 1e-5f);

    p.SizeOffset = {2.f, 1.f, 0.f};
    // The factor scales the size before it is halved. In x, 2 x 1 / 2 = 1 holds the fish at -5 + 1
    // = -4; in y, 1 x 0.5 / 2 = 0.25 holds it at 5 - 0.25 = 4.75.
    p.SizeOffsetFactor = {1.f, 0.5f};
    p.LimitHorizontal = {-5.f, 5.f};
    p.LimitVertical = {-5.f, 5.f};
    p.DesiredPlayerPosition = {-50.f, 50.f, 0.f};
    Seconds(10.f);
    EXPECT_NEAR(FishAt().x, -4.f, 1e-4f);
    EXPECT_NEAR(FishAt().y, 4.75f, 1e-4f);
}

TEST_F(SwipeTest, TiltIsClampedToThirteenDegreesAndLevelsOutByThirtyPercent) {
    Begin();
    // The finger is lifted so that no steering adds to the tilt set by hand. Each frame then
    // clamps the angle and keeps 70 % of it: 10 becomes 7, and -13 becomes -9.1.
    _input.PointerUp(667.f, 375.f);
    Frames(1);
    _fish->transform().SetLocalEulerZ(10.f);
    Frames(1);
    EXPECT_NEAR(_fish->transform().localEulerZ(), 7.f, 1e-4f);
    _fish->transform().SetLocalEulerZ(200.f);  // -160: clamped to -13
    Frames(1);
    EXPECT_NEAR(_fish->transform().localEulerZ(), -9.1f, 1e-4f);
}

// ---- joystick steering ----

TEST_F(PlayerControllerTest, TheJoystickMovesOnlyWithAHorizontalInput) {
    CommonDefine::SetControlType(ControlType::JoySticks);
    game::UIJoyStick& js = Joystick({0.f, 1.f});
    Landed();
    EXPECT_TRUE(js.gameObject().activeSelf());
    const glm::vec3 start = FishAt();
    Frames(10);
    EXPECT_EQ(FishAt(), start);
    // Straight up still tilts: facing left, 5 x 1 turns the nose down by 5 before the damping.
    EXPECT_LT(_fish->transform().localEulerZ(), 0.f);

    js.joyStickPosX = 0.6f;
    js.joyStickPosY = 0.8f;
    Frames(1);
    EXPECT_LT(_fish->transform().localScale().x, 0.f);  // turned right
    // Each axis moves by its own input times 9 units a second, without the target point and the
    // distance factor of the swipe.
    EXPECT_NEAR(FishAt().x - start.x, 0.6f * kFrame * 9.f, 1e-4f);
    EXPECT_NEAR(FishAt().y - start.y, 0.8f * kFrame * 9.f, 1e-4f);

    // Swipe mode switches the joystick off.
    _player->UpdateControl(ControlType::Swipe);
    EXPECT_FALSE(js.gameObject().activeSelf());
    CommonDefine::SetControlType(ControlType::JoySticks);
    // The event must reach the player as well: the earlier switch to Swipe was a direct call, this
    // one goes through the shared event alone.
    CommonDefine::UpdateControl.Raise(ControlType::JoySticks);
    EXPECT_EQ(_player->ControlType, ControlType::JoySticks);
    EXPECT_TRUE(js.gameObject().activeSelf());
}

TEST_F(PlayerControllerTest, AFingerBelowTheTopBandPlacesTheJoystickUnderItAndTheLiftDimsIt) {
    CommonDefine::SetControlType(ControlType::JoySticks);
    // The interface: a root, its camera, the joystick's touch area over the whole screen (one unit per
    // pixel, origin at the middle) and the dash button on the right.
    GameObject* ui = GameObject::Create("UI");
    ui->AddComponent<engine::UIRoot>();
    GameObject::Create("Camera", &ui->transform())->AddComponent<engine::UICamera>();
    GameObject* area = GameObject::Create("JoyStick", &ui->transform());
    auto* areaWidget = area->AddComponent<engine::UISprite>();
    areaWidget->SetDimensions(1334.f, 750.f);
    areaWidget->raycastTarget = true;
    GameObject* dash = GameObject::Create("Dash", &ui->transform());
    auto* dashWidget = dash->AddComponent<engine::UISprite>();
    dashWidget->SetDimensions(10.f, 10.f);
    dash->transform().SetLocalPosition({500.f, -300.f, 0.f});
    _joystick = area->AddComponent<game::UIJoyStick>();
    _joystick->ButtonDash = dashWidget;
    // The interface is complete before the player is built and lands, so the player can find the
    // joystick from its start.
    Landed();
    const float topBand = 0.81f * 750.f;
    const glm::vec3 rest = area->transform().localPosition();

    // A finger in the top band (the HUD's bar) places nothing.
    _input.PointerDown(900.f, topBand + 1.f);
    Frames(1);
    // The area was hit and selected, so it is the height of the touch, not a missed widget, that
    // keeps the joystick in place.
    EXPECT_EQ(engine::UICamera::selectedObject(), area);
    EXPECT_EQ(area->transform().localPosition(), rest);
    EXPECT_FALSE(_joystick->IsActive());
    EXPECT_FALSE(Get(*_player, "_isTouchedBegan").get<bool>());
    _input.PointerUp(900.f, topBand + 1.f);
    Frames(1);

    // Just below it, on the right: the joystick goes under the finger, lights, and the dash button
    // goes to the left.
    _input.PointerDown(900.f, topBand - 1.f);
    Frames(1);
    const glm::vec3 placed = area->transform().localPosition();
    // Pixels are counted from the screen's corner and the interface from its middle: (900 - 667,
    // 606.5 - 375) = (233, 231.5).
    EXPECT_NEAR(placed.x, 900.f - 667.f, 1e-3f);
    EXPECT_NEAR(placed.y, topBand - 1.f - 375.f, 1e-3f);
    EXPECT_EQ(placed.z, 0.f);
    EXPECT_TRUE(_joystick->IsActive());
    EXPECT_NEAR(areaWidget->alpha(), 0.49019608f, 1e-6f);
    EXPECT_LT(dash->transform().localPosition().x, 0.f);
    EXPECT_TRUE(Get(*_player, "_isTouchedBegan").get<bool>());

    // The lift dims the joystick and ends the touch.
    _input.PointerUp(900.f, topBand - 1.f);
    Frames(1);
    EXPECT_NEAR(areaWidget->alpha(), 0.3f, 1e-6f);
    EXPECT_FALSE(Get(*_player, "_isTouchedBegan").get<bool>());

    // A finger that some other widget took does not move the joystick.
    auto* cover = GameObject::Create("Cover", &ui->transform())->AddComponent<engine::UISprite>();
    cover->SetDimensions(1334.f, 750.f);
    // The greater depth puts the cover over the joystick's area, so the cover takes the press.
    cover->depth = 5;
    cover->raycastTarget = true;
    _input.PointerDown(200.f, 200.f);
    Frames(1);
    EXPECT_EQ(area->transform().localPosition(), placed);
    EXPECT_FALSE(Get(*_player, "_isTouchedBegan").get<bool>());
}

TEST_F(PlayerControllerTest, PoisonInvertsTheJoystickButTheFishFacesTheWayItMoves) {
    CommonDefine::SetControlType(ControlType::JoySticks);
    game::UIJoyStick& js = Joystick({0.f, 0.f});
    Landed();
    _player->GetPoision();
    const glm::vec3 start = FishAt();
    js.joyStickPosX = 1.f;
    Frames(1);
    // The full input of 1 is turned around: one frame at 9 units a second, to the left.
    EXPECT_NEAR(FishAt().x - start.x, -kFrame * 9.f, 1e-4f);
    EXPECT_GT(_fish->transform().localScale().x, 0.f);  // moving left, facing left
}

// ---- dash ----

TEST_F(PlayerControllerTest, ADashWithoutInputGoesTheWayTheFishFacesBySizeAndBackwardsWhenPoisoned) {
    struct Case {
        FishSize size;
        bool poisoned;
        float expectedX;
    };
    // The length goes by size: 4.5 for Small, 5.5 for Normal, 6 for Big and 4.5 again for Monster.
    // Unsteered, the fish faces left, hence the minus signs, and poison turns the way around.
    for (const Case c : {Case{FishSize::Small, false, -4.5f}, Case{FishSize::Normal, false, -5.5f},
                         Case{FishSize::Big, false, -6.f}, Case{FishSize::Monster, false, -4.5f},
                         Case{FishSize::Small, true, 4.5f}}) {
        Restart();
        PlayerController& p = Landed();
        p.SetSizeOfFish(c.size);
        if (c.poisoned) p.GetPoision();
        const glm::vec3 facing = {-_fish->transform().localScale().x, 0.f, 0.f};
        Trace::Clear();
        _input.KeyPress(engine::Key::Space);
        Frames(1);
        EXPECT_TRUE(p.IsDashing);
        EXPECT_EQ(Count(Sounds(), "SE_PlayerDash"), 1);
        // The sounds were read just above, so the count of 0 at the end of the loop shows that
        // this refused dash played nothing.
        p.MakePlayerDash();  // refused while dashing
        Seconds(0.31f);
        EXPECT_FALSE(p.IsDashing);
        EXPECT_NEAR(FishAt().x, c.expectedX, 1e-4f) << static_cast<int>(c.size);
        // The target is left one unit from the end of the dash, on the side the fish faced before
        // it. A Small fish ends at -4.5 with the target at -5.5; poisoned, it ends at 4.5 with the
        // target at 3.5.
        EXPECT_NEAR(p.DesiredPlayerPosition.x, c.expectedX + facing.x, 1e-4f);
        EXPECT_EQ(Count(Sounds(), "SE_PlayerDash"), 0);
    }
}

TEST_F(PlayerControllerTest, ADashStopsAtThePlayAreaAndTheDeadCannotDash) {
    PlayerController& p = Landed();
    p.LimitHorizontal = {-2.f, 20.f};
    p.SizeOffset = {1.f, 0.5f, 0.f};
    p.MakePlayerDash();
    Seconds(0.35f);
    // The bound is -2 plus half the width, -1.5; a free dash would have gone on to -4.5.
    EXPECT_NEAR(FishAt().x, -1.5f, 1e-4f);
    p.DeadInto({0.f, 0.f, 0.f}, 0.12f);
    p.MakePlayerDash();
    EXPECT_FALSE(p.IsDashing);
}

TEST_F(PlayerControllerTest, ADashLastsPointThreeSecondsAndItsButtonLightsHalfASecondAfter) {
    CommonDefine::SetControlType(ControlType::JoySticks);
    game::UIJoyStick& js = Joystick({1.f, 0.f});
    auto* button = GameObject::Create("ButtonDash")->AddComponent<engine::UIWidget>();
    js.ButtonDash = button;
    PlayerController& p = Landed();
    p.MakePlayerDash();
    EXPECT_TRUE(p.IsDashing);
    // The steps bracket two moments: 0.28 s and 0.32 s lie around the dash's end at 0.3 s, 0.77 s
    // and 0.82 s around the button's return at 0.8 s.
    Seconds(0.28f);
    EXPECT_TRUE(p.IsDashing);
    Seconds(0.04f);
    EXPECT_FALSE(p.IsDashing);
    Seconds(0.45f);  // 0.77 s
    EXPECT_FLOAT_EQ(button->alpha(), game::UIJoyStick::DashWaitAlpha);
    Seconds(0.05f);  // 0.82 s
    EXPECT_FLOAT_EQ(button->alpha(), game::UIJoyStick::DashReadyAlpha);
}

TEST_F(PlayerControllerTest, ADeathMidDashLeavesTheDashButtonLitAfterTheRevive) {
    CommonDefine::SetControlType(ControlType::JoySticks);
    game::UIJoyStick& js = Joystick({1.f, 0.f});
    auto* button = GameObject::Create("ButtonDash")->AddComponent<engine::UIWidget>();
    js.ButtonDash = button;
    PlayerController& p = Landed();
    p.MakePlayerDash();
    EXPECT_FLOAT_EQ(button->alpha(), game::UIJoyStick::DashWaitAlpha);
    Seconds(0.1f);
    // The fish is switched off 0.48 s after the bite, about 0.58 s after the dash began and so
    // before the button was due to light at 0.8 s. The button must be lit all the same once the
    // player is revived.
    p.DeadInto({0.f, 0.f, 0.f}, 0.12f);
    Seconds(1.f);
    _gm->RevivePlayer();
    EXPECT_FALSE(p.IsDashing);
    EXPECT_FLOAT_EQ(button->alpha(), game::UIJoyStick::DashReadyAlpha);
}

// ---- drop-in ----

TEST_F(PlayerControllerTest, TheDropInTakesOnePointFiveSecondsThenTheBodyStaysSafeForPointNine) {
    PlayerController& p = Build();
    int appeared = 0;
    p.PlayerDidAppear.Add([&] { ++appeared; });
    Frames(1);
    EXPECT_FALSE(p.ShouldUpdate());
    // The fish starts 15 units up and has fallen a little way in this first frame.
    EXPECT_GT(FishAt().y, 10.f);
    EXPECT_LT(FishAt().y, 15.f);
    EXPECT_FALSE(_body->enabled());
    EXPECT_FALSE(_mouthCollider->enabled());
    EXPECT_EQ(Count(Sounds(), "SE_JumpToWater"), 1);
    EXPECT_FALSE(_shield->activeSelf());
    // The badge left the fish for the fish's parent, switched off.
    EXPECT_EQ(p.YummySprite->parentObject(), _stage.get());
    EXPECT_EQ(p.ListYummyFishs.size(), 4u);

    Seconds(1.45f);
    EXPECT_FALSE(_gm->IsPlayingGame);
    Seconds(0.1f);
    EXPECT_TRUE(_gm->IsPlayingGame);
    EXPECT_TRUE(p.ShouldUpdate());
    EXPECT_EQ(appeared, 1);
    EXPECT_NEAR(glm::length(FishAt()), 0.f, 1e-4f);
    EXPECT_EQ(Count(_hud->calls, "CheckShowTutorial"), 1);
    // The mouth comes back with the landing and the body only later, so for 0.9 s the fish can eat
    // while its body collider is still off.
    EXPECT_TRUE(_mouthCollider->enabled());
    EXPECT_FALSE(_body->enabled());
    // The badge shows the fish's own size.
    EXPECT_TRUE(p.YummySprite->activeSelf());
    EXPECT_TRUE(p.ListYummyFishs[0]->activeSelf());
    EXPECT_FALSE(p.ListYummyFishs[1]->activeSelf());

    Seconds(0.78f);  // 2.35 s from the start
    EXPECT_FALSE(_body->enabled());
    Seconds(0.1f);
    EXPECT_TRUE(_body->enabled());
    Seconds(3.f);
    EXPECT_FALSE(p.YummySprite->activeSelf());
}

// ---- death, continue, clear ----

TEST_F(PlayerControllerTest, ABiteShrinksTheFishIntoTheMouthAndSwitchesItOffAfterFourTimesTheDuration) {
    PlayerController& p = Landed();
    // A child of the fish by this name has to be gone once the bite has run.
    GameObject::Create("HitParticle", &_fish->transform());
    int dead = 0;
    p.PlayerDead.Add([&] { ++dead; });
    p.DeadInto({3.f, 2.f, 0.f}, 0.12f);
    EXPECT_TRUE(p.IsDead());
    EXPECT_EQ(dead, 1);
    p.DeadInto({3.f, 2.f, 0.f}, 0.12f);  // already dead
    EXPECT_EQ(dead, 1);
    // The shrinking takes the duration itself, 0.12 s, and the switch-off four times as long, 0.48
    // s. The checks at 0.46 s and 0.50 s lie on either side of it.
    Seconds(0.13f);
    EXPECT_NEAR(glm::length(_fish->transform().localScale()), 0.f, 1e-5f);
    EXPECT_NEAR(FishAt().x, 3.f, 1e-4f);
    EXPECT_EQ(_fish->transform().Find("HitParticle"), nullptr);
    Seconds(0.33f);  // 0.46 s
    EXPECT_TRUE(_fish->activeSelf());
    Seconds(0.04f);  // 0.50 s
    EXPECT_FALSE(_fish->activeSelf());
    EXPECT_EQ(Count(_hud->calls, "ShowGameOver 1"), 1);
}

TEST_F(PlayerControllerTest, AShieldTakesOneHitAndTheNextKills) {
    PlayerController& p = Landed();
    // The shield needs both parts, a second life and the active shield object. The first hit takes
    // both away.
    p.PlayerLive = 2;
    _shield->SetActive(true);
    p.DeadInto({0.f, 0.f, 0.f}, 0.2f);
    EXPECT_FALSE(p.IsDead());
    EXPECT_FALSE(_shield->activeSelf());
    EXPECT_EQ(p.PlayerLive, 1);
    p.DeadInto({0.f, 0.f, 0.f}, 0.2f);
    EXPECT_TRUE(p.IsDead());
    // The hit lasts 0.2 s, so the fish goes off after 0.8 s; the checks fall at 0.75 s and 0.85 s.
    Seconds(0.75f);
    EXPECT_TRUE(_fish->activeSelf());
    Seconds(0.1f);
    EXPECT_FALSE(_fish->activeSelf());
}

TEST_F(PlayerControllerTest, ReviveGoesBackToTheLastThresholdKeepsTheSizeAndDropsInAgain) {
    struct Case {
        float experience, expected;
    };
    // A threshold reached exactly counts as passed.
    for (const Case c : {Case{10.f, 0.f}, Case{24.9f, 0.f}, Case{25.f, 25.f}, Case{74.9f, 25.f}, Case{75.f, 75.f},
                         Case{80.f, 75.f}}) {
        Restart();
        PlayerController& p = Landed();
        // Given in one call, so even 75 or 80 takes just one growth step, while the revive still
        // falls back to the 75 threshold. The experience kept and the size kept are independent of
        // each other.
        p.AddExperience(c.experience);
        const FishSize size = p.SizeOfFish();
        Seconds(0.3f);
        // Poisoned before it dies, so the tint, the bar and the inverted steering are there for
        // the revive to clear.
        p.GetPoision();
        p.DeadInto({1.f, 1.f, 0.f}, 0.12f);
        Seconds(1.f);
        ASSERT_FALSE(_fish->activeSelf());

        _gm->RevivePlayer();
        EXPECT_TRUE(_fish->activeSelf());
        // It drops in again from 15 units above its parent's origin.
        EXPECT_EQ(_fish->transform().localPosition(), glm::vec3(0.f, 15.f, 0.f));
        EXPECT_FLOAT_EQ(p.GetCurrentExperience(), c.expected);
        EXPECT_EQ(p.SizeOfFish(), size);
        const float factor = size == FishSize::Big ? 2.75f : 1.f;
        EXPECT_NEAR(std::abs(_fish->transform().localScale().x), factor, 1e-5f);
        EXPECT_EQ(_fish->GetComponent<engine::SpriteRenderer>()->color, (Color{0.9f, 0.8f, 0.7f, 1.f}));
        EXPECT_FALSE(_holder->activeSelf());
        EXPECT_EQ(FactorSpeed(), 1.f);
        // The fish stays marked as dead through the second drop-in and comes alive when it lands
        // after 1.5 s.
        EXPECT_TRUE(p.IsDead());
        Seconds(1.6f);
        EXPECT_FALSE(p.IsDead());
        EXPECT_TRUE(p.ShouldUpdate());
        EXPECT_EQ(Count(_hud->calls, "CheckShowTutorial"), 0);
    }
}

TEST_F(PlayerControllerTest, PoisonTintsInvertsAndShowsTheBarForFourSecondsFromTheLastMeal) {
    PlayerController& p = Landed();
    p.GetPoision();
    EXPECT_EQ(_fish->GetComponent<engine::SpriteRenderer>()->color, (Color{0.5921569f, 0.62352943f, 0.5058824f, 1.f}));
    EXPECT_EQ(FactorSpeed(), -1.f);
    EXPECT_TRUE(_holder->activeSelf());
    EXPECT_NEAR(_holder->transform().position().y, FishAt().y + 0.5f, 1e-5f);
    EXPECT_EQ(_holder->GetComponent<game::FollowTarget>()->Target(), &_fish->transform());
    Seconds(2.f);
    EXPECT_NEAR(_bar->localScale().x, 0.f, 0.6f);
    // Half of the four seconds has passed, so the bar lies somewhere between empty and full.
    EXPECT_LT(_bar->localScale().x, 1.f);
    p.GetPoision();  // a second meal restarts the four seconds
    EXPECT_FLOAT_EQ(_bar->localScale().x, 1.f);
    // This is 5.9 s after the first meal, so only a restart by the second can still hold the
    // effect. At 4.1 s after the second it is over.
    Seconds(3.9f);
    EXPECT_EQ(FactorSpeed(), -1.f);
    Seconds(0.2f);
    EXPECT_EQ(FactorSpeed(), 1.f);
    EXPECT_FALSE(_holder->activeSelf());
    EXPECT_EQ(_fish->GetComponent<engine::SpriteRenderer>()->color, (Color{0.9f, 0.8f, 0.7f, 1.f}));
    EXPECT_EQ(Count(Sounds(), "SE_Player_Poison"), 2);
}

TEST_F(PlayerControllerTest, APufferNeedlePushesThreeUnitsTakesFortyPointsButNeverBelowZero) {
    PlayerController& p = Landed();
    _gm->AddScore(30);
    PlaceFish({0.f, 0.f, 0.f});
    // The push goes along the way from the fish to its target. (0.6, 0.8) has length 1, so three
    // units are 1.8 and 2.4. The score of 30 less 40 stops at 0.
    p.DesiredPlayerPosition = {0.6f, 0.8f, 0.f};
    p.GetPufferFishNeedle(true);
    EXPECT_EQ(_gm->GetScore(), 0);
    EXPECT_FALSE(p.ShouldUpdate());
    // To the left, and the vertical part turned around as well.
    EXPECT_NEAR(p.DesiredPlayerPosition.x, -1.8f, 1e-5f);
    EXPECT_NEAR(p.DesiredPlayerPosition.y, -2.4f, 1e-5f);
    EXPECT_EQ(Count(Sounds(), "SE_Puffer_Bounce"), 1);
    // The fish takes no steering for a second; the checks fall at 0.9 s and 1.05 s.
    Seconds(0.9f);
    EXPECT_FALSE(p.ShouldUpdate());
    Seconds(0.15f);
    EXPECT_TRUE(p.ShouldUpdate());
    EXPECT_NEAR(FishAt().x, -1.8f, 1e-4f);

    // Limited like every movement.
    p.SizeOffset = {2.f, 2.f, 0.f};
    PlaceFish({18.f, 0.f, 0.f});
    // Three units to the right would lead from 18 to 21; the target is held at 19, half the size
    // of 2 inside a bound of 20.
    p.DesiredPlayerPosition = {19.f, 0.f, 0.f};
    p.GetPufferFishNeedle(false);
    EXPECT_NEAR(p.DesiredPlayerPosition.x, 19.f, 1e-5f);
}

TEST_F(PlayerControllerTest, ClearFreezesTheFishAndSwitchesItsCollidersOff) {
    PlayerController& p = Landed();
    _fish->transform().SetLocalEulerZ(8.f);
    p.Clear();
    EXPECT_FALSE(p.ShouldUpdate());
    EXPECT_FALSE(_body->enabled());
    EXPECT_FALSE(_mouthCollider->enabled());
    EXPECT_FLOAT_EQ(_fish->transform().localEulerZ(), 0.f);
}

TEST_F(PlayerControllerTest, WithoutAMermaidTheClearLayoutComesOneSecondLater) {
    PlayerController& p = Landed();
    // The false return tells the caller that no mermaid appears, and the clear layout then follows
    // by itself after a second.
    EXPECT_FALSE(p.ShowMermaid());
    EXPECT_FALSE(p.ShouldUpdate());
    Seconds(0.95f);
    EXPECT_EQ(Count(_hud->calls, "ShowGameClear"), 0);
    Seconds(0.1f);
    EXPECT_EQ(Count(_hud->calls, "ShowGameClear"), 1);
    EXPECT_FALSE(_body->enabled());  // the layout froze the player
}

TEST_F(PlayerControllerTest, ABiteAfterTheStageIsClearedCannotTakeTheClearAway) {
    PlayerController& p = Landed();
    _gm->GameClear();
    Seconds(0.3f);  // in the pause before the clear layout; a leaving fish bites
    p.DeadInto({1.f, 1.f, 0.f}, 0.12f);
    // Long enough for both outcomes: the clear layout a second after the clear and, had the bite
    // counted, the switch-off 0.48 s after it. The life is not taken either.
    Seconds(3.f);
    EXPECT_EQ(Count(_hud->calls, "ShowGameClear"), 1);
    EXPECT_EQ(Count(_hud->calls, "ShowGameOver 1"), 0);
    EXPECT_TRUE(_fish->activeSelf());
    EXPECT_EQ(p.PlayerLive, 1);
}

TEST_F(PlayerControllerTest, TheMermaidIsOffUntilTheClearSwitchesHerOn) {
    PlayerController& p = Landed(true);
    EXPECT_FALSE(_mermaid->activeSelf());
    // With a mermaid the answer is true: the player goes on updating, and 1.5 s later no clear
    // layout has come by itself.
    EXPECT_TRUE(p.ShowMermaid());
    EXPECT_TRUE(_mermaid->activeSelf());
    EXPECT_TRUE(p.ShouldUpdate());
    Seconds(1.5f);
    EXPECT_EQ(Count(_hud->calls, "ShowGameClear"), 0);
}

TEST_F(PlayerControllerTest, EveryNamedMemberIsRegistered) {
    PlayerController& p = Build();
    // Members are looked up by their exact spelling, odd ones included, so renaming a registered
    // member fails here with its name in the message.
    for (const char* name :
         {"JoyStick", "_lastJoystickX", "_lastDirectionY", "LastTouchPos", "DesiredPlayerPosition", "IsTapping",
          "PlayerInHale", "AbilityTime", "CountAbilityTime", "moveSpeed", "MoveSpeed", "_factorSpeed",
          "_MaxSpeedItemFactor", "_shoulUpdate", "ShouldUpdate", "_isDead", "_isTouchedBegan", "_spriteRenderer",
          "_animator", "_playerIndex", "_playerSize", "SizeOfFish", "_nextSize", "_maximumExperience",
          "_currentExperience", "_startupScale", "_normalSize", "_bigSize", "_shouldGrowUp", "IsDashing",
          "_currentStage", "YummySprite", "ListYummyFishs", "_mermaid", "_timeCount", "_currentFrenzyTextLevel",
          "TimeUpdateText", "Max_Frenzy_Text", "_canBonusChompstorm", "_canBonusDoubleFrenzy", "PlayerLive",
          "_ShieldObj", "ControlType", "LimitHorizontal", "LimitVertical", "SizeOffset", "SizeOffsetFactor", "IsStun",
          "_speedUp", "_poisionObj", "_getPoision", "_startColor"})
        EXPECT_TRUE(engine::ClassSlot<PlayerController>::info->GetMember(p, name).ok()) << name;
    EXPECT_EQ(Get(p, "_bigSize").get<float>(), 2.75f);
    EXPECT_EQ(Get(p, "_MaxSpeedItemFactor").get<float>(), 1.3f);
    EXPECT_EQ(Get(p, "ControlType"), "Swipe");
    EXPECT_TRUE(engine::ClassSlot<game::PlayerEatControl>::info->GetMember(*_mouth, "_player").ok());
    // Arguments are passed as a JSON array, and the enumeration value by its name. A Small fish
    // eating a Small one at a factor of 1 gives 1.
    auto r = engine::ClassSlot<PlayerController>::info->Invoke(p, "GetExperienceByFish", json::array({"Small"}));
    ASSERT_TRUE(r) << r.message();
    EXPECT_FLOAT_EQ(r->get<float>(), 1.f);
}

}  // namespace

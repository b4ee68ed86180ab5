// What the player's mouth does with each pickup, and the power-ups and hazards it leads to: stun-all,
// shield, fury, speed-up, jellyfish stings, and the lethal contacts a shield takes.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/scene/Resources.h"
#include "game/sea/FishEatArea.h"
#include "game/sea/Item.h"
#include "game/sea/ItemTrigger.h"
#include "game/stage/IStagePlayerItems.h"
#include "tests/game/player/PlayerFixture.h"

using namespace player_test;
using game::Item;
using game::ItemType;

namespace {

// Adds to the player fixture what pickups need: two resources the player loads by name, and makers
// for items and for fish with a picture. A test lands the fish, makes its items, steps a frame so
// they start, and then calls the mouth or the player directly instead of waiting for a collision.
// Time moves on through Frames and Seconds, and results are read from events, the stage's tallies
// and the trace of sounds and vibrations. Reading the sounds also empties them, so each later read
// covers just what came since.
class PowerUpsTest : public PlayerControllerTest {
protected:
    // The base goes first because the resource files are written into the folder it provides.
    void SetUp() override {
        PlayerControllerTest::SetUp();
        // The shield and the stun burst the player makes from its resources.
        _folder.Write("Resources/Prefaps/Shield.json", R"({"name": "Shield", "transform": {"scale": [0.5, 0.5, 1]}})");
        // A bare named object is enough, since the tests look at its place, its scale and how long
        // it lasts, not at a picture.
        _folder.Write("Resources/Prefaps/StunImg.json", R"({"name": "StunImg"})");
        engine::Resources::SetRoots({_folder.Path()});
    }
    // The resource roots are shared by the whole process, so they are emptied here. Left alone,
    // they would still point at this test's folder when the next test starts.
    void TearDown() override {
        PlayerControllerTest::TearDown();
        engine::Resources::SetRoots({});
    }

    // The type is set after the component is added, and an item has not started when this returns.
    // Tests step a frame before they use it.
    Item& MakeItem(ItemType type, glm::vec3 at, bool visible = true) {
        GameObject* g = GameObject::Create("Item");
        g->tag = "Item";
        g->transform().SetPosition(at);
        if (visible)
            g->AddComponent<engine::SpriteRenderer>()->sprite = std::make_shared<engine::Sprite>("item", "", 40, 40);
        g->AddComponent<engine::CircleCollider2D>()->radius = 0.2f;
        auto* item = g->AddComponent<Item>();
        item->SetTypeOfItem(type);
        return *item;
    }
    // A fish the camera sees (the fury eats only those).
    game::Fish& SeenFish(FishSize size, glm::vec3 at) {
        GameObject* g = GameObject::Create("Fish");
        g->tag = "Fish";
        g->transform().SetPosition(at);
        // The renderer first: the fish finds it when it wakes.
        g->AddComponent<engine::SpriteRenderer>()->sprite = std::make_shared<engine::Sprite>("prey", "", 40, 20);
        g->AddComponent<engine::CircleCollider2D>()->radius = 0.2f;
        auto* fish = g->AddComponent<game::Fish>();
        fish->SetSizeOfFish(size);
        // Held still so that it stays where the test put it. A test that checks freezing must set
        // this back to false first, or the check would pass without the fury doing anything.
        fish->IsStopMoving = true;
        return *fish;
    }
    // Gives the first duration of each recorded vibration, in the order they were asked for.
    // Taking the records also uses them up.
    std::vector<int> Vibrations() const {
        std::vector<int> out;
        for (const json& r : Trace::Take(Trace::kVibrations)) out.push_back(r.at("durationsMs").at(0).get<int>());
        return out;
    }
    // Counts objects by exact name across the whole world. One already marked for destruction is
    // left out, so a removal shows at once, even before the object is really gone.
    static int Named(const std::string& name) {
        int n = 0;
        for (engine::Transform* t : engine::World::Current().FindObjectsOfType<engine::Transform>())
            n += t->gameObject().name == name && !t->gameObject().IsDestroying();
        return n;
    }
    float Experience() const { return _player->GetCurrentExperience(); }
};

// ---- the mouth and the pickups ----

TEST_F(PowerUpsTest, EachPickupIsTakenWithItsOwnSoundsAndVibrations) {
    struct Case {
        ItemType type;
        bool taken;
        std::vector<std::string> sounds;
        std::vector<int> vibrations;  // 20 ms a peek, 40 ms a pop
    };
    // Sounds and vibrations are compared as whole lists, so order and repeats count: a stun bubble
    // pops (40) before it peeks (20), and a starfish plays the same sound twice.
    const Case cases[] = {
        {ItemType::StunItem, true, {"SE_StunBubble"}, {40, 20}},
        {ItemType::SpeedUp, true, {"SE_SpeedStart"}, {20}},
        {ItemType::Fury, true, {"SE_FuryStart"}, {40}},
        {ItemType::Shield, true, {"SE_Eat_Normal"}, {40}},
        {ItemType::StarFish, true, {"SE_Get_Item", "SE_Get_Item"}, {}},
        {ItemType::Pearl, true, {"SE_Get_Item", "SE_Eat_Pearl"}, {20}},
        {ItemType::None, true, {"SE_Get_Item"}, {}},
        {ItemType::Boom, true, {"SE_Get_Item"}, {}},
        // A jellyfish without its sting effect does nothing and stays.
        {ItemType::JellyFish, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh player, so a shield, fury or speed-up from one pickup cannot
        // change what the next one does.
        Restart();
        Landed();
        Item& item = MakeItem(c.type, {5.f, 5.f, 0.f});
        // The item is destroyed during the case. This reference can be asked afterwards whether it
        // is still there, which the plain reference above cannot.
        Ref<Item> ref = &item;
        Frames(1);
        // Drops the sounds and vibrations of the landing, so that those of the touch are left.
        Trace::Clear();
        _mouth->TouchItem(item);
        EXPECT_EQ(item.IsGet, c.taken) << static_cast<int>(c.type);
        std::vector<std::string> sounds = Sounds();
        // The dash sound belongs to the fish's own movement, not to a pickup, so it must not upset
        // the exact comparison.
        std::erase_if(sounds, [](const std::string& s) { return s == "SE_PlayerDash"; });
        EXPECT_EQ(sounds, c.sounds) << static_cast<int>(c.type);
        EXPECT_EQ(Vibrations(), c.vibrations) << static_cast<int>(c.type);
        Seconds(0.15f);
        EXPECT_EQ(!ref, c.taken) << "a taken item is gone 0.12 s later";
    }
}

// A white pearl gives 5 and a black one 9, so the bar reads 5 after the first and 5 + 9 = 14 after
// the second. Had the repeated touch counted, the first reading would be 10.
TEST_F(PowerUpsTest, APearlCountsOnceByItsColourAndABlackOneIsWorthMore) {
    PlayerController& p = Landed();
    int pearls = 0;
    p.EataPearl.Add([&] { ++pearls; });
    Item& white = MakeItem(ItemType::Pearl, {3.f, 0.f, 0.f});
    Item& black = MakeItem(ItemType::Pearl, {3.f, 1.f, 0.f});
    black.IsBlackPearl = true;
    Frames(1);
    // Touched twice in the same step: the second touch finds it taken.
    _mouth->TouchItem(white);
    _mouth->TouchItem(white);
    EXPECT_EQ(pearls, 1);
    EXPECT_EQ(_gm->TotalPearlWhite, 1);
    EXPECT_NEAR(Experience(), 5.f, 1e-5f);
    _mouth->TouchItem(black);
    EXPECT_EQ(_gm->TotalPearlBlack, 1);
    // Still 1: the black pearl has its own tally and must not add to the white one as well.
    EXPECT_EQ(_gm->TotalPearlWhite, 1);
    EXPECT_NEAR(Experience(), 14.f, 1e-5f);
}

TEST_F(PowerUpsTest, AStarfishIsTalliedAndRaisesItsEventAndAStunnedPlayerTakesNothing) {
    PlayerController& p = Landed();
    int stars = 0;
    p.EataStarFish.Add([&] { ++stars; });
    Item& star = MakeItem(ItemType::StarFish, {2.f, 2.f, 0.f});
    Item& other = MakeItem(ItemType::SpeedUp, {2.f, 3.f, 0.f});
    Frames(1);
    _mouth->TouchItem(star);
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(_gm->GetTotalStarfish(), 1);
    EXPECT_FLOAT_EQ(Experience(), 0.f);

    // Both ways into the mouth are tried, the item itself and its collider, since a stun has to
    // block each of them.
    p.IsStun = true;
    _mouth->TouchItem(other);
    _mouth->Touch(*other.GetComponent<engine::CircleCollider2D>());
    EXPECT_FALSE(other.IsGet);
}

// ---- jellyfish ----

TEST_F(PowerUpsTest, AJellyfishStingCarriesThePlayerForOnePointFiveSecondsAndStingsAgainLater) {
    // The stick is held fully to the right, which gives the sting a direction to carry the fish
    // in.
    CommonDefine::SetControlType(ControlType::JoySticks);
    game::UIJoyStick& js = Joystick({1.f, 0.f});
    PlayerController& p = Landed();
    GameObject* sting = GameObject::Create("ParticleSting");
    sting->transform().SetLocalScale({0.5f, 0.5f, 1.f});
    Item& jelly = MakeItem(ItemType::JellyFish, {1.f, 0.f, 0.f});
    Set(jelly, "_particleStun", "ParticleSting");
    // Switched off after the jellyfish has been given it, so that finding it active later proves
    // the sting switched it on.
    sting->SetActive(false);
    // At twice the size, an effect of scale 0.5 must end up at 0.5 x 2 = 1. An effect that ignored
    // the player's scale would stay at 0.5.
    _fish->transform().SetLocalScale({2.f, 2.f, 1.f});
    PlaceFish({0.f, 0.f, 0.f});
    Frames(1);
    Trace::Clear();
    const float from = FishAt().x;

    _mouth->TouchItem(jelly);
    EXPECT_TRUE(p.IsStun);
    EXPECT_FALSE(p.ShouldUpdate());
    // Unlike a pickup, a jellyfish that has stung is not taken, which is why the same one can
    // sting again at the end of this test.
    EXPECT_FALSE(jelly.IsGet);
    EXPECT_EQ(Count(Sounds(), "SE_GetJellyFish"), 1);
    EXPECT_EQ(Vibrations(), std::vector<int>{20});
    // The sting effect rides on the player, its own size times the player's scale.
    engine::Transform* effect = _fish->transform().Find("ParticleSting");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->gameObject().activeSelf());
    EXPECT_EQ(effect->localPosition(), glm::vec3(0.f));
    EXPECT_NEAR(std::abs(effect->lossyScale().x), 0.5f * 2.f, 1e-5f);

    // In the sting nothing more happens: no control, no second sting.
    _mouth->TouchItem(jelly);
    EXPECT_EQ(Count(Sounds(), "SE_GetJellyFish"), 0);
    // Just short of the 1.5 seconds, the fish is still stunned but the carry is nearly done. An
    // even pace over the whole time would give 3 x 1.45 / 1.5 = 2.9 units, outside the tolerance
    // of 0.05.
    Seconds(1.45f);
    EXPECT_TRUE(p.IsStun);
    EXPECT_NEAR(FishAt().x - from, 3.f, 0.05f) << "carried 3 units the way it was steered";
    Seconds(0.1f);
    EXPECT_FALSE(p.IsStun);
    EXPECT_TRUE(p.ShouldUpdate());

    js.joyStickPosX = 0.f;
    _mouth->TouchItem(jelly);
    EXPECT_TRUE(p.IsStun) << "a new touch stings again";
}

// Three units down from -8 would end at -11, past the bottom of the play area, so the fish can
// stop at -9.5 only if the carry is clamped. SizeOffset gives it a height of 1, hence the half
// unit.
TEST_F(PowerUpsTest, AStingNeverCarriesTheFishOutOfThePlayArea) {
    CommonDefine::SetControlType(ControlType::JoySticks);
    Joystick({0.f, -1.f});
    PlayerController& p = Landed();
    p.SizeOffset = {1.f, 1.f, 0.f};
    PlaceFish({0.f, -8.f, 0.f});
    p.GetJellyFishStun();
    Seconds(1.6f);
    EXPECT_NEAR(FishAt().y, -9.5f, 1e-3f);  // the bottom at -10, less half the fish
}

// ---- speed-up and poison ----

TEST_F(PowerUpsTest, ASpeedUpLastsFiveSecondsFromTheLastPickupAndSharesTheFactorWithPoison) {
    PlayerController& p = Landed();
    p.GetSpeedUp();
    EXPECT_FLOAT_EQ(FactorSpeed(), 1.3f);
    Seconds(3.f);
    p.GetSpeedUp();  // the five seconds start again
    // This is 7.9 seconds after the first pickup but 4.9 after the second. If the first one's
    // timer still ran, it would have ended the boost at 5 seconds.
    Seconds(4.9f);
    EXPECT_FLOAT_EQ(FactorSpeed(), 1.3f);
    Trace::Clear();
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(FactorSpeed(), 1.f);
    EXPECT_EQ(Count(Sounds(), "SE_SpeedEnd"), 1);

    // Whichever starts or ends last decides: a speed-up ends the poison's inversion...
    p.GetPoision();
    EXPECT_FLOAT_EQ(FactorSpeed(), -1.f);
    p.GetSpeedUp();
    EXPECT_FLOAT_EQ(FactorSpeed(), 1.3f);
    // ...and the poison's end (4 s after it began) ends the speed-up's boost early.
    Seconds(4.1f);
    EXPECT_FLOAT_EQ(FactorSpeed(), 1.f);
    // Now 5.1 seconds after the last speed-up, so its own end has passed too. It must leave the
    // factor at 1, as the poison's end did.
    Seconds(1.f);
    EXPECT_FLOAT_EQ(FactorSpeed(), 1.f);
}

// ---- shield ----

TEST_F(PowerUpsTest, AShieldFromItsResourceSitsOnTheFishGrownAsTheFishHasGrownAndNeverStacks) {
    PlayerController& p = Landed();
    // With its ready-made shield taken away, the player has to make one from the resource. The
    // fixture's own shield stays under the fish, switched off, and the search below must step over
    // it.
    Set(p, "_ShieldObj", nullptr);
    _shield->SetActive(false);
    p.AddExperience(80.f);  // Normal (x1 here), then Big (x2.75)
    p.EataFish(FishSize::Small);
    Seconds(0.3f);
    ASSERT_NEAR(p.GetOffsetScale(), 2.75f, 1e-4f);

    auto* items = _gm->PlayerItems();
    // The player is cast to the interface before comparing, because a base class pointer may hold
    // another address than the object itself.
    ASSERT_EQ(items, static_cast<game::IStagePlayerItems*>(&p));
    items->GetShield();
    // A shield is kept as a second life: 2 means one lethal contact can be taken. Another shield
    // sets the count to 2 again instead of adding to it.
    EXPECT_EQ(p.PlayerLive, 2);
    engine::Transform* shield = nullptr;
    for (const auto& child : _fish->children())
        if (child->name == "Shield" && child.get() != _shield.get()) shield = &child->transform();
    ASSERT_NE(shield, nullptr);
    EXPECT_TRUE(shield->gameObject().activeSelf());
    EXPECT_NEAR(shield->localPosition().x, 0.28f, 1e-5f);
    EXPECT_NEAR(shield->localPosition().y, -0.193f, 1e-5f);
    // Its own size, times the fish's growth.
    EXPECT_NEAR(std::abs(shield->lossyScale().x), 0.5f * 2.75f, 1e-4f);

    p.GetShield();
    EXPECT_EQ(Named("Shield"), 1) << "a second shield only renews the count";
    EXPECT_EQ(p.PlayerLive, 2);

    // Broken by a bite, switched on again by the next shield.
    p.DeadInto({0.f, 0.f, 0.f}, 0.12f);
    // The broken shield is switched off, not destroyed, so this pointer stays good and the next
    // shield can use the same object again.
    EXPECT_FALSE(shield->gameObject().activeSelf());
    EXPECT_FALSE(p.IsDead());
    p.GetShield();
    EXPECT_TRUE(shield->gameObject().activeSelf());
    EXPECT_EQ(p.PlayerLive, 2);
}

// Two lethal contacts at once must each be counted: the first takes the shield and the second
// kills. If breaking the shield also swallowed the other contact, the fish would live.
TEST_F(PowerUpsTest, ABiteAndAMineInOneStepWhileShieldedBreakTheShieldThenKill) {
    PlayerController& p = Landed();
    p.PlayerLive = 2;
    _shield->SetActive(true);
    PlaceFish({6.f, 6.f, 0.f});
    _body->radius = 0.5f;
    Frames(2);

    // A shark with its mouth on the fish and a mine against it, arriving in the same physics step.
    GameObject& shark = MakeFish(FishSize::Monster, {20.f, 20.f, 0.f});
    GameObject* mouth = GameObject::Create("EatArea", &shark.transform());
    mouth->AddComponent<engine::CircleCollider2D>()->radius = 0.4f;
    mouth->AddComponent<game::FishEatArea>()->SetOwner(shark.GetComponent<game::Fish>());
    Item& mine = MakeItem(ItemType::Boom, {20.f, 22.f, 0.f});
    mine.gameObject().AddComponent<game::ItemTrigger>();
    Frames(2);  // both started, far away
    int deaths = 0;
    p.PlayerDead.Add([&] { ++deaths; });
    // The fish is at (6, 6) with radius 0.5. The shark's mouth, radius 0.4, and the mine, radius
    // 0.2, each land 0.3 from its centre on opposite sides, so both overlap it from the start.
    shark.transform().SetPosition({6.3f, 6.f, 0.f});
    mouth->transform().SetPosition({6.3f, 6.f, 0.f});
    mine.transform().SetPosition({5.7f, 6.f, 0.f});
    // A few frames are allowed for the physics to report the contacts, and the loop stops at the
    // death so that nothing later is mixed in.
    for (int i = 0; i < 3 && !p.IsDead(); ++i) Frames(1);
    EXPECT_TRUE(p.IsDead());
    // The death is announced once, although two things hit the fish.
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(_shield->activeSelf());
    EXPECT_LE(p.PlayerLive, 0);
}

// ---- stun-all ----

TEST_F(PowerUpsTest, AStunBubbleStunsEveryFishAndBlowsUpEveryMine) {
    PlayerController& p = Landed();
    GameObject* stars = GameObject::Create("ParticleStun");
    GameObject* blast = GameObject::Create("Blast");
    game::Fish& near = SeenFish(FishSize::Big, {3.f, 0.f, 0.f});
    // Made without a picture and 60 units away, to show that the stun, unlike the fury, does not
    // ask whether a fish can be seen.
    game::Fish& far = *MakeFish(FishSize::Small, {60.f, 0.f, 0.f}).GetComponent<game::Fish>();
    GameObject* sea = GameObject::Create("Sea");
    Item& mineA = MakeItem(ItemType::Boom, {4.f, 4.f, 0.f});
    // One mine has a parent and the other has none, so the test can tell that a blast is put under
    // its own mine's parent.
    mineA.transform().SetParent(&sea->transform(), true);
    Ref<Item> a = &mineA, b = &MakeItem(ItemType::Boom, {-40.f, 4.f, 0.f});
    Item& bubble = MakeItem(ItemType::StunItem, {0.5f, 0.f, 0.f});
    Set(bubble, "_particleStun", "ParticleStun");
    Set(bubble, "_effectExplosion", "Blast");
    stars->SetActive(false);
    blast->SetActive(false);
    Frames(1);
    Trace::Clear();

    _mouth->TouchItem(bubble);
    EXPECT_TRUE(near.IsStun());
    EXPECT_TRUE(far.IsStun()) << "seen or not";
    EXPECT_NE(near.transform().Find("ParticleStun"), nullptr);
    EXPECT_TRUE(near.transform().Find("ParticleStun")->gameObject().activeSelf());
    EXPECT_FALSE(a.IsAlive());
    EXPECT_FALSE(b.IsAlive());
    EXPECT_EQ(Named("Blast"), 2);
    bool underSea = false;
    for (const auto& child : sea->children()) underSea = underSea || child->name == "Blast";
    EXPECT_TRUE(underSea) << "each explosion is made beside its mine";
    const std::vector<std::string> sounds = Sounds();
    // Two mines go up but the explosion is heard once: the sound belongs to the stun, not to each
    // mine.
    EXPECT_EQ(Count(sounds, "SE_Mine_Explode"), 1);
    EXPECT_EQ(Count(sounds, "SE_StunBubble"), 1);
    Seconds(4.1f);
    EXPECT_FALSE(near.IsStun());
    (void)p;
}

// The first call finds no fish, which must not end the work before the mines are reached. The
// second has a fish but a null particle, and then the fish is left alone. Neither call is given an
// explosion effect, yet the mines still go.
TEST_F(PowerUpsTest, WithoutFishAStunStillBlowsUpEveryMineAndWithoutItsParticleStunsNoFish) {
    PlayerController& p = Landed();
    Ref<Item> a = &MakeItem(ItemType::Boom, {4.f, 4.f, 0.f}), b = &MakeItem(ItemType::Boom, {-4.f, 4.f, 0.f});
    Frames(1);
    Trace::Clear();
    p.GetItemStunAll(nullptr, nullptr, false);
    EXPECT_FALSE(a.IsAlive());
    EXPECT_FALSE(b.IsAlive());
    EXPECT_EQ(Count(Sounds(), "SE_Mine_Explode"), 1);

    game::Fish& fish = SeenFish(FishSize::Small, {2.f, 0.f, 0.f});
    Frames(1);
    p.GetItemStunAll(nullptr, nullptr, false);
    EXPECT_FALSE(fish.IsStun());
    EXPECT_EQ(Count(Sounds(), "SE_Mine_Explode"), 0) << "no mine, no blast";
}

TEST_F(PowerUpsTest, TheStunButtonsBurstRisesAndGrowsOverTheFishForHalfASecond) {
    PlayerController& p = Landed();
    PlaceFish({2.f, 1.f, 0.f});
    // The last argument asks for the burst over the fish; the calls made with false in the test
    // above are those of a stun without it.
    _gm->PlayerItems()->GetItemStunAll(nullptr, nullptr, true);
    ASSERT_EQ(Named("StunImg"), 1);
    engine::Transform* img = nullptr;
    for (const auto& child : _stage->children())
        if (child->name == "StunImg") img = &child->transform();
    ASSERT_NE(img, nullptr) << "beside the fish, under the fish's parent";
    EXPECT_NEAR(glm::distance(img->position(), glm::vec3(2.f, 1.f, 0.f)), 0.f, 1e-5f);
    // Close to the end of the half second, the burst is practically at its full height and size
    // and still there. A tenth of a second later it must be gone.
    Seconds(0.45f);
    EXPECT_NEAR(img->localPosition().y, 2.f, 0.05f);
    EXPECT_NEAR(img->localScale().x, 2.5f, 0.05f);
    Seconds(0.1f);
    EXPECT_EQ(Named("StunImg"), 0);
    (void)p;
}

// ---- fury ----

TEST_F(PowerUpsTest, AFuryEatsEverySeenFishItMayTakesStarfishAndPearlsThenAddsTheExperience) {
    PlayerController& p = Landed();
    std::vector<FishSize> eaten;
    int stars = 0, pearls = 0;
    p.EatFish.Add([&](FishSize s) { eaten.push_back(s); });
    p.EataStarFish.Add([&] { ++stars; });
    p.EataPearl.Add([&] { ++pearls; });
    game::Fish& a = SeenFish(FishSize::Small, {3.f, 2.f, 0.f});
    game::Fish& b = SeenFish(FishSize::Small, {-3.f, 2.f, 0.f});
    game::Fish& big = SeenFish(FishSize::Normal, {4.f, -2.f, 0.f});
    // Small enough to eat but without a picture, so being unseen is the one thing that can spare
    // it.
    game::Fish& hidden = *MakeFish(FishSize::Small, {5.f, 3.f, 0.f}).GetComponent<game::Fish>();
    Ref<game::Fish> aRef = &a, bRef = &b;
    Ref<Item> star = &MakeItem(ItemType::StarFish, {1.f, 3.f, 0.f});
    Item& pearl = MakeItem(ItemType::Pearl, {-1.f, 3.f, 0.f});
    Ref<Item> pearlRef = &pearl;
    Ref<Item> mine = &MakeItem(ItemType::Boom, {2.f, -3.f, 0.f});
    Ref<Item> jelly = &MakeItem(ItemType::JellyFish, {-2.f, -3.f, 0.f});
    // Fish from SeenFish start out stopped, so this lets the big one move again. Otherwise its
    // freezing at the start of the fury could not be told from how it was made.
    hidden.IsStopMoving = false;
    big.IsStopMoving = false;
    Frames(1);
    // The fury hides the fish by making its colour fully clear. The colour is kept here to check
    // that exactly this one comes back.
    const engine::Color look = _fish->GetComponent<engine::SpriteRenderer>()->color;

    p.GetFurryBubble();
    EXPECT_FALSE(p.ShouldUpdate());
    Frames(1);
    EXPECT_FALSE(_mouthCollider->gameObject().activeSelf()) << "the ghost eats, not the mouth";
    EXPECT_EQ(_fish->GetComponent<engine::SpriteRenderer>()->color, (Color{0.f, 0.f, 0.f, 0.f}));
    EXPECT_EQ(Named("Player (fury)"), 1);
    EXPECT_TRUE(big.IsStopMoving);
    EXPECT_TRUE(hidden.IsStopMoving) << "every fish is frozen, seen or not";

    // Two fish and two prizes at 0.1 s each (the mine goes without a wait), then 0.11 s to come back.
    Seconds(0.45f);
    EXPECT_FALSE(p.ShouldUpdate());
    EXPECT_FLOAT_EQ(Experience(), 0.f) << "held back to the end";
    EXPECT_FALSE(mine.IsAlive());
    Seconds(0.1f);
    EXPECT_TRUE(p.ShouldUpdate());
    EXPECT_EQ(eaten, (std::vector<FishSize>{FishSize::Small, FishSize::Small}));
    EXPECT_FALSE(aRef.IsAlive());
    EXPECT_FALSE(bRef.IsAlive());
    EXPECT_FALSE(big.IsDead()) << "a bigger fish is skipped";
    EXPECT_FALSE(hidden.IsDead()) << "so is one no camera sees";
    EXPECT_FALSE(star.IsAlive());
    EXPECT_FALSE(pearlRef.IsAlive());
    EXPECT_EQ(stars, 2) << "a pearl in the fury counts as a starfish";
    EXPECT_EQ(pearls, 0);
    EXPECT_TRUE(jelly.IsAlive());
    EXPECT_FLOAT_EQ(Experience(), 2.f) << "two Small fish at 1 each, the pearl worth nothing";
    EXPECT_EQ(_gm->GetScore(), 20);
    EXPECT_FALSE(big.IsStopMoving);
    EXPECT_FALSE(hidden.IsStopMoving);
    EXPECT_EQ(_fish->GetComponent<engine::SpriteRenderer>()->color, look);
    EXPECT_EQ(Named("Player (fury)"), 0);
    EXPECT_TRUE(_mouthCollider->gameObject().activeSelf());
    const std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(Count(sounds, "SE_FuryStart"), 1);
    EXPECT_EQ(Count(sounds, "SE_FuryEnd"), 1);
}

// With no meals there is just the return of 0.11 s, so the fury still runs at 0.1 s and has ended
// by 0.15 s.
TEST_F(PowerUpsTest, AFuryWithNothingToEatTakesPointOneOneSecondsAndGivesNothing) {
    PlayerController& p = Landed();
    _gm->PlayerItems()->GetFurryBubble();
    Seconds(0.1f);
    EXPECT_FALSE(p.ShouldUpdate());
    Seconds(0.05f);
    EXPECT_TRUE(p.ShouldUpdate());
    EXPECT_FLOAT_EQ(Experience(), 0.f);
}

TEST_F(PowerUpsTest, AFuryThatFillsTheBarGrowsAndClearsOnlyAtItsEnd) {
    PlayerController& p = Landed();
    Set(p, "_maximumExperience", 3.f);
    int cleared = 0;
    // Adds 1 for a win and 0 for a loss, so a stage that ended badly would not pass as cleared.
    _gm->OnGameEnd.Add([&](bool won) { cleared += won; });
    for (int i = 0; i < 4; ++i) SeenFish(FishSize::Small, {static_cast<float>(i) - 2.f, 2.f, 0.f});
    Frames(1);
    p.GetFurryBubble();
    Seconds(0.35f);
    EXPECT_EQ(cleared, 0);
    Seconds(0.2f);
    EXPECT_EQ(cleared, 1);
}

// Five fish would keep the fury going for about 0.61 s, so a death at 0.15 s falls in the middle
// of it. The player must undo the freeze, the ghost and the hidden colour there and then, since
// the normal end is not reached.
TEST_F(PowerUpsTest, ADeathInTheFuryGivesTheSeaBackAndTheNextLifeItsMouth) {
    PlayerController& p = Landed();
    for (int i = 0; i < 5; ++i) SeenFish(FishSize::Small, {static_cast<float>(i), 2.f, 0.f});
    game::Fish& big = SeenFish(FishSize::Big, {-3.f, -2.f, 0.f});
    Frames(1);
    const engine::Color look = _fish->GetComponent<engine::SpriteRenderer>()->color;
    std::vector<FishSize> eaten;
    p.EatFish.Add([&](FishSize s) { eaten.push_back(s); });
    p.GetFurryBubble();
    Seconds(0.15f);
    p.DeadInto({0.f, 0.f, 0.f}, 0.12f);
    EXPECT_FALSE(p.IsInFury());
    EXPECT_FALSE(big.IsStopMoving);
    EXPECT_EQ(Named("Player (fury)"), 0);
    EXPECT_EQ(_fish->GetComponent<engine::SpriteRenderer>()->color, look);
    Seconds(1.f);
    // The experience held back for the end of the fury is lost with the death, even for fish
    // already eaten.
    EXPECT_FLOAT_EQ(Experience(), 0.f);
    // Counted before the revival, so that a leftover of the old fury eating in the next life would
    // show as a larger number.
    const std::size_t eatenBefore = eaten.size();
    _gm->RevivePlayer();
    Seconds(2.5f);
    EXPECT_TRUE(_mouthCollider->gameObject().activeSelf());
    EXPECT_TRUE(p.ShouldUpdate());
    EXPECT_EQ(eaten.size(), eatenBefore) << "the cut-short fury eats no more";
}

// The second fury starts while the fish is already clear. If it took that colour as the one to
// restore, the fish would stay invisible for good.
TEST_F(PowerUpsTest, ASecondFuryWhileOneRunsDoesNotHideTheFishForGood) {
    PlayerController& p = Landed();
    const engine::Color look = _fish->GetComponent<engine::SpriteRenderer>()->color;
    SeenFish(FishSize::Small, {2.f, 2.f, 0.f});
    Frames(1);
    p.GetFurryBubble();
    Frames(2);
    p.GetFurryBubble();
    Seconds(1.f);
    EXPECT_TRUE(p.ShouldUpdate());
    EXPECT_EQ(_fish->GetComponent<engine::SpriteRenderer>()->color, look);
    EXPECT_EQ(Named("Player (fury)"), 0);
}

}  // namespace

/*
 * Steps a headless stage frame by frame to check what follows when a fish's trigger areas touch
 * other fish or the player: eating, biting, fleeing and puffing up. The tests freeze their fish
 * with Still, hang a mouth or a safe area on one, and put the other party inside or outside by
 * distance, so a changed state, score or life count comes from the contact. Contacts are found
 * while the runtime steps, so positions and flags have to be set before Run and read after it.
 * Pairs that share a stage but must not meet stand several units apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/tween/Tweens.h"
#include "tests/game/sea/FishFixture.h"

using engine::GameObject;
using engine::Ref;
using fish_test::FishOptions;
using fish_test::FishStage;
using fish_test::Set;
using game::Fish;
using game::FishEatArea;
using game::FishSafeArea;
using game::FishSize;
using game::PlayerController;
using Reaction = game::FishSafeArea::Reaction;

namespace {

class FishAreasTest : public FishStage {
protected:
    // A fish that stays where it is put, so that only the contacts change anything.
    Fish* Still(const std::string& name, FishSize size, glm::vec3 position, glm::vec2 velocity = {1.f, 0.5f}) {
        FishOptions o;
        o.size = size;
        o.position = position;
        Fish* fish = CruisingFish(name, velocity, o);
        fish->IsStopMoving = true;
        // The cruising course has to be set apart from the velocity: CruisingFish leaves it at the
        // random draw made during setup, and a fleeing fish computes its run from it, so without
        // this line the expected run would vary.
        Set(*fish, "_desiredDirectionMove", {velocity.x, velocity.y});
        return fish;
    }
};

// ---- eating fish ----

TEST_F(FishAreasTest, AMouthEatsAStrictlySmallerFishThenRearmsAfterThreeSecondsForTheNextOneStillInside) {
    // Bodies are circles of radius 0.3 and the mouth reaches 1 unit, so First and Same, both 0.5
    // away, are inside from the start; size alone decides which is eaten.
    Fish* owner = Still("Shark", FishSize::Big, {0.f, 0.f, 0.f});
    FishEatArea* mouth = AddEatArea(*owner, 1.f);
    Fish* first = Still("First", FishSize::Small, {0.5f, 0.f, 0.f});
    // The handle is taken while the fish lives, because the eaten fish is destroyed later in the
    // test and the raw pointer must not be used after that.
    Ref<GameObject> firstObject = &first->gameObject();
    Fish* same = Still("Same", FishSize::Big, {0.f, 0.5f, 0.f});
    std::vector<std::pair<Fish*, bool>> deaths;
    first->FishDead.Add([&](Fish* f, bool byPlayer) { deaths.emplace_back(f, byPlayer); });
    rt->StepFrames(1);

    Run(0.1f);
    ASSERT_TRUE(first->IsDead());
    EXPECT_EQ(deaths, (std::vector<std::pair<Fish*, bool>>{{first, false}}));
    EXPECT_EQ(State(*owner), "Eat_07");
    EXPECT_FALSE(mouth->CanEat());
    EXPECT_FALSE(same->IsDead()) << "a fish of the same size class is not eaten";
    EXPECT_FALSE(owner->IsDead());

    // A second small fish swims in while the mouth is disarmed: it is eaten on re-arming, still inside.
    Fish* second = Still("Second", FishSize::Normal, {-0.5f, 0.f, 0.f});
    // The clock stands at about 2.7 s after this run and 3.2 s after the next, one on each side of
    // the three-second wait.
    Run(2.6f);
    EXPECT_FALSE(second->IsDead());
    Run(0.5f);
    EXPECT_TRUE(second->IsDead());
    EXPECT_FALSE(same->IsDead());
    Run(0.5f);
    EXPECT_FALSE(firstObject.IsAlive()) << "shrunk into the mouth and removed";
}

TEST_F(FishAreasTest, AStunnedMouthStillEatsFishButNothingIsEatenWhileTheStageIsNotPlaying) {
    Fish* stunned = Still("Stunned", FishSize::Normal, {0.f, 0.f, 0.f});
    AddEatArea(*stunned, 1.f);
    Fish* prey = Still("Prey", FishSize::Small, {0.4f, 0.f, 0.f});
    stunned->GetStun();
    Run(0.1f);
    EXPECT_TRUE(prey->IsDead());

    stage->IsPlayingGame = false;
    Fish* idle = Still("Idle", FishSize::Big, {6.f, 0.f, 0.f});
    AddEatArea(*idle, 1.f);
    Fish* safe = Still("Safe", FishSize::Small, {6.4f, 0.f, 0.f});
    Run(0.2f);
    EXPECT_FALSE(safe->IsDead());
    stage->IsPlayingGame = true;
    Run(0.1f);
    EXPECT_TRUE(safe->IsDead()) << "still inside when the stage starts: eaten";

    // A mouth whose owner is leaving the stage eats nothing.
    Fish* leaving = Still("Leaving", FishSize::Big, {-6.f, 0.f, 0.f});
    AddEatArea(*leaving, 1.f);
    leaving->GoOutSide();
    // GoOutSide marks the fish dead and starts a swim off the stage. Killing that tween leaves the
    // mouth in place over the next fish, so that fish survives because of the owner's state and
    // not because the mouth has gone.
    engine::tween::Kill(leaving);
    Fish* lucky = Still("Lucky", FishSize::Small, {-6.4f, 0.f, 0.f});
    Run(0.2f);
    EXPECT_FALSE(lucky->IsDead());
}

// ---- biting the player ----

struct BiteCase {
    FishSize owner;
    FishSize player;
    bool bitten;
};

TEST_F(FishAreasTest, AMouthBitesOnlyAStrictlySmallerPlayer) {
    const std::vector<BiteCase> cases = {{FishSize::Normal, FishSize::Small, true},
                                         {FishSize::Monster, FishSize::Big, true},
                                         {FishSize::Normal, FishSize::Normal, false},
                                         {FishSize::Small, FishSize::Big, false}};
    for (const BiteCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.owner) * 10 + static_cast<int>(c.player));
        Fish* owner = Still("Owner", c.owner, {0.f, 0.f, 0.f});
        FishEatArea* mouth = AddEatArea(*owner, 1.f);
        PlayerController* player = MakePlayer(c.player, {0.5f, 0.f, 0.f});
        Run(0.1f);
        EXPECT_EQ(player->IsDead(), c.bitten);
        EXPECT_EQ(player->PlayerLive, c.bitten ? 0 : 1);
        if (c.bitten) {
            EXPECT_EQ(State(*owner), "Eat_07");
            EXPECT_TRUE(mouth->CanEat()) << "biting the player neither needs nor disarms the mouth";
        }
        // Both are removed and a frame is run before the next case, because the next pair is built
        // on the same spot and must not touch leftover areas.
        engine::World::Current().Destroy(&owner->gameObject());
        engine::World::Current().Destroy(&player->gameObject());
        rt->StepFrames(1);
    }
}

TEST_F(FishAreasTest, APuffedOrStunnedFishBitesTheSmallerPlayerOnlyOnceItRecoversWithThePlayerStillInside) {
    Fish* stunned = Still("Stunned", FishSize::Big, {0.f, 0.f, 0.f});
    AddEatArea(*stunned, 1.f);
    PlayerController* player = MakePlayer(FishSize::Small, {0.5f, 0.f, 0.f});
    stunned->GetStun();
    // A stun lasts four seconds: this run stops at 3.8 s, the next at 4.2 s. The player does not
    // move, so the bite must come from a contact that began during the stun.
    Run(3.8f);
    EXPECT_FALSE(player->IsDead());
    Run(0.4f);
    EXPECT_TRUE(player->IsDead()) << "woke up with the player in its mouth";

    // The bitten player's death has ended the stage; play on.
    Run(1.f);
    stage->IsPlayingGame = true;
    stage->IsGameEnd = false;
    Fish* puffed = Still("Puffed", FishSize::Big, {6.f, 0.f, 0.f});
    AddEatArea(*puffed, 1.f);
    PlayerController* other = MakePlayer(FishSize::Small, {6.5f, 0.f, 0.f});
    puffed->Defense();
    Run(0.5f);
    EXPECT_FALSE(other->IsDead());
    puffed->NormalState();
    Run(0.1f);
    EXPECT_TRUE(other->IsDead());
}

TEST_F(FishAreasTest, AShieldedPlayerIsBittenOncePerContact) {
    Fish* owner = Still("Owner", FishSize::Big, {0.f, 0.f, 0.f});
    AddEatArea(*owner, 1.f);
    PlayerController* player = MakePlayer(FishSize::Normal, {5.f, 0.f, 0.f});
    // Two lives mean one bite can be survived: 2 to 1 on the first contact, then 1 to 0 on the
    // second.
    player->PlayerLive = 2;
    Run(0.1f);
    player->transform().SetPosition({0.5f, 0.f, 0.f});
    Run(1.f);
    EXPECT_EQ(player->PlayerLive, 1) << "the shield takes the bite; staying inside is not a second one";
    EXPECT_FALSE(player->IsDead());
    // The player has to be outside for some frames so that the contact ends; otherwise the return
    // would count as the same touch.
    player->transform().SetPosition({5.f, 0.f, 0.f});
    Run(0.1f);
    player->transform().SetPosition({0.5f, 0.f, 0.f});
    Run(0.1f);
    EXPECT_TRUE(player->IsDead()) << "coming back is a new bite";
}

TEST_F(FishAreasTest, ASecondMouthOnADyingPlayerStillSnapsAndIsHeardButKillsNoMore) {
    Fish* first = Still("First", FishSize::Big, {0.f, 0.f, 0.f});
    AddEatArea(*first, 1.f);
    PlayerController* player = MakePlayer(FishSize::Small, {0.5f, 0.f, 0.f});
    int deaths = 0;
    player->PlayerDead.Add([&] { ++deaths; });
    Run(0.05f);
    ASSERT_TRUE(player->IsDead());
    const int livesAfterTheBite = player->PlayerLive;
    // Drops the sound of the first bite, so that the count below holds the second mouth's snap
    // alone.
    engine::Trace::Clear();

    // Set at x = 1, this mouth covers the player at 0.5. Both fish are Big, so neither eats the
    // other although their mouths reach that far.
    Fish* second = Still("Second", FishSize::Big, {1.f, 0.f, 0.f});
    AddEatArea(*second, 1.f);
    Run(0.05f);
    EXPECT_EQ(State(*second), "Eat_07");
    int eatSounds = 0;
    for (const nlohmann::json& r : engine::Trace::Take(engine::Trace::kSounds))
        eatSounds += r.at("name") == "SE_Eat_Normal";
    EXPECT_EQ(eatSounds, 1) << "one snap per contact, heard once";
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(player->PlayerLive, livesAfterTheBite);
}

// ---- running away ----

TEST_F(FishAreasTest, ARunnerFleesAPlayerAtLeastAsBigAndIgnoresASmallerOne) {
    struct Case {
        FishSize player;
        glm::vec3 at;
        glm::vec2 expected;
    };
    // Cruising course (1, 0.5): the run is three times it, away in x, toward the player in y.
    const std::vector<Case> cases = {{FishSize::Normal, {1.f, 0.5f, 0.f}, {-3.f, 1.5f}},
                                     {FishSize::Big, {-1.f, -0.5f, 0.f}, {3.f, -1.5f}},
                                     {FishSize::Small, {1.f, 0.5f, 0.f}, {1.f, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        Fish* fish = Still("Runner", FishSize::Normal, {0.f, 0.f, 0.f});
        // The players stand about 1.12 units away, well inside the radius of 2, so the Small one
        // is ignored for its size and not for its distance.
        AddSafeArea(*fish, Reaction::Run, 2.f);
        PlayerController* player = MakePlayer(c.player, c.at);
        Run(0.1f);
        EXPECT_EQ(fish->DirectionMove(), c.expected);
        engine::World::Current().Destroy(&fish->gameObject());
        engine::World::Current().Destroy(&player->gameObject());
        rt->StepFrames(1);
    }
}

// ---- the puffer fish ----

TEST_F(FishAreasTest, APufferPuffsUpForThreeAndAQuarterSecondsAndPricksAPlayerTouchingThePuffOnce) {
    Fish* puffer = Still("Puffer", FishSize::Normal, {0.f, 0.f, 0.f}, {2.f, 1.f});
    FishSafeArea* area = AddSafeArea(*puffer, Reaction::Defense, 1.f);
    auto* circle = area->GetComponent<engine::CircleCollider2D>();
    auto* outline = area->GetComponent<engine::PolygonCollider2D>();
    rt->StepFrames(1);
    EXPECT_FALSE(outline->enabled()) << "the puffed outline is off until the fish puffs up";
    // The score needs something to lose: one needle takes 40 points, 100 to 60.
    stage->AddScore(100);

    // Near enough for the detection circle, clear of the puffed outline.
    PlayerController* player = MakePlayer(FishSize::Normal, {1.05f, 0.f, 0.f});
    player->LimitHorizontal = stage->LimitHorizontal;
    player->LimitVertical = stage->LimitVertical;
    // The player's near edge is at 1.05 - 0.3 = 0.75: within the circle of radius 1, outside the
    // outline, which ends at 0.5. Moved to 0.6 later, the edge is at 0.3 and touches the outline.
    Run(0.1f);
    EXPECT_TRUE(puffer->IsOnDefenseState);
    EXPECT_TRUE(area->IsOnDefenseState());
    EXPECT_EQ(State(*puffer), "Defense_07");
    EXPECT_EQ(puffer->DirectionMove(), glm::vec2(1.f, 0.5f));
    EXPECT_FALSE(circle->enabled());
    EXPECT_TRUE(outline->enabled());
    EXPECT_EQ(stage->GetScore(), 100) << "the puff itself does not hurt";

    // Touching the puff on its right: one needle, which pushes the player away to the right.
    player->transform().SetPosition({0.6f, 0.f, 0.f});
    Run(0.1f);
    EXPECT_EQ(stage->GetScore(), 60);
    Run(1.f);
    EXPECT_EQ(stage->GetScore(), 60) << "one needle per touch";
    EXPECT_GT(player->transform().position().x, 1.5f);

    Run(1.75f);  // 2.95 s into the defense
    EXPECT_TRUE(outline->enabled());
    // At 3.05 s the areas swap back and the return animation begins, yet the defense flag holds
    // until about 3.25 s. The player was pushed beyond 1.5, so its edge is past 1.2 and the
    // re-enabled circle does not start a second puff.
    Run(0.1f);
    EXPECT_TRUE(circle->enabled());
    EXPECT_FALSE(outline->enabled());
    EXPECT_EQ(State(*puffer), "BackToNormal_07");
    EXPECT_TRUE(puffer->IsOnDefenseState);
    Run(0.25f);
    EXPECT_FALSE(puffer->IsOnDefenseState);
    EXPECT_FALSE(area->IsOnDefenseState());
    EXPECT_EQ(State(*puffer), "Move_07");
    EXPECT_EQ(puffer->DirectionMove(), glm::vec2(2.f, 1.f));
}

TEST_F(FishAreasTest, ANeedleOnThePuffersLeftPushesThePlayerLeft) {
    Fish* puffer = Still("Puffer", FishSize::Normal, {0.f, 0.f, 0.f});
    AddSafeArea(*puffer, Reaction::Defense, 1.f);
    // Starts inside the reach of both the circle and the outline, since its near edge is at -0.3;
    // the detection has to come first because the outline is off until the puff.
    PlayerController* player = MakePlayer(FishSize::Big, {-0.6f, 0.f, 0.f});
    player->LimitHorizontal = stage->LimitHorizontal;
    player->LimitVertical = stage->LimitVertical;
    player->DesiredPlayerPosition = {1.f, 0.f, 0.f};  // it was swimming into the puffer
    stage->AddScore(100);
    Run(0.2f);  // puffs up, then the outline finds the player
    EXPECT_EQ(stage->GetScore(), 60);
    Run(1.1f);
    EXPECT_LT(player->transform().position().x, -1.5f);
}

TEST_F(FishAreasTest, NeitherASmallerPlayerNorAStunnedPufferStartsTheDefense) {
    Fish* big = Still("BigPuffer", FishSize::Big, {0.f, 0.f, 0.f});
    AddSafeArea(*big, Reaction::Defense, 1.f);
    PlayerController* small = MakePlayer(FishSize::Normal, {0.6f, 0.f, 0.f});
    Fish* stunned = Still("StunnedPuffer", FishSize::Small, {6.f, 0.f, 0.f});
    AddSafeArea(*stunned, Reaction::Defense, 1.f);
    // Same size as the puffer, so size would allow the defense and the stun alone holds it back.
    // The stun ends at 4 s, between the checks at 1 s and 4.2 s.
    MakePlayer(FishSize::Small, {6.6f, 0.f, 0.f});
    stunned->GetStun();
    stage->AddScore(100);
    Run(1.f);
    EXPECT_FALSE(big->IsOnDefenseState);
    EXPECT_FALSE(stunned->IsOnDefenseState);
    EXPECT_EQ(stage->GetScore(), 100);
    EXPECT_FALSE(small->IsDead());
    Run(3.2f);
    EXPECT_TRUE(stunned->IsOnDefenseState) << "awake with the player still close";
}

TEST_F(FishAreasTest, ADyingPlayerStillScaresFishButIsNotPricked) {
    Fish* runner = Still("Runner", FishSize::Small, {0.f, 0.f, 0.f});
    AddSafeArea(*runner, Reaction::Run, 2.f);
    Fish* puffer = Still("Puffer", FishSize::Small, {8.f, 0.f, 0.f});
    AddSafeArea(*puffer, Reaction::Defense, 1.f);
    PlayerController* near = MakePlayer(FishSize::Normal, {1.f, 0.5f, 0.f});
    PlayerController* pricked = MakePlayer(FishSize::Normal, {8.6f, 0.f, 0.f});
    // Sets the flag directly, so the players count as dying but stay where they are, with no bite
    // involved.
    Set(*near, "_isDead", true);
    Set(*pricked, "_isDead", true);
    stage->AddScore(100);
    Run(0.5f);
    EXPECT_EQ(runner->DirectionMove(), glm::vec2(-3.f, 1.5f)) << "it still runs";
    EXPECT_TRUE(puffer->IsOnDefenseState) << "it still puffs up";
    EXPECT_EQ(stage->GetScore(), 100) << "but a dying player is not pricked";
}

TEST_F(FishAreasTest, TheReactionIsSetByName) {
    Fish* fish = Still("Fish", FishSize::Small, {0.f, 0.f, 0.f});
    FishSafeArea* area = AddSafeArea(*fish, Reaction::Run, 1.f);
    Set(*area, "fishReact", "Defense");
    EXPECT_EQ(area->fishReact, Reaction::Defense);
    // The number 0 stands for Run. Starting from Run and passing through Defense makes both writes
    // visible.
    Set(*area, "fishReact", 0);
    EXPECT_EQ(area->fishReact, Reaction::Run);
}

}  // namespace

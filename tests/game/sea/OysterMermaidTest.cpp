// Oysters (their cycle, their pearls, their bite) and the mermaid's crossing.
#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "game/sea/MermaidMove.h"
#include "game/sea/PearlController.h"
#include "tests/game/DrawSeeds.h"
#include "tests/game/sea/ItemFixture.h"

using engine::GameObject;
using engine::Ref;
using game::Item;
using game::ItemType;

using fish_test::Set;

namespace {

// Fixture for the oyster tests. Oyster() builds one oyster in code, State() reads back the
// animation state its shell is in, and the tests move time with Run() and compare what the oyster
// reports with its timetable.
class OysterTest : public fish_test::ItemStage {
protected:
    void SetUp() override {
        ItemStage::SetUp();
        // The clip file is written before Oyster() points an Animator at "Anim/Oyster". Both
        // states have no frames, because the tests look at state names and need no pictures.
        _folder.Write("Resources/Anim/Oyster.json",
                      R"({"default": "Close", "states": [{"name": "Close", "frames": []}, {"name": "Open", "frames": []}]})");
    }
    // An oyster at (4, -3): bite radius 0.6, a white and a black pearl template inside it.
    game::PearlController& Oyster(float closedMin, float closedMax, float percent) {
        GameObject* g = GameObject::Create("Oyster");
        g->transform().SetPosition({4.f, -3.f, 0.f});
        auto* clips = g->AddComponent<engine::Animator>();
        clips->controllerPath = "Anim/Oyster";
        clips->Rebind();
        g->AddComponent<engine::CircleCollider2D>()->radius = 0.6f;
        // Both templates lie about 0.22 from the centre (0.2 across, 0.1 up), inside the 0.6
        // radius. Their place and their 0.7 scale differ from the oyster's, so a pearl that lost
        // either would be noticed.
        for (const char* name : {"White", "Black"}) {
            Item* templ = MakeItem(name, ItemType::Pearl, {4.2f, -2.9f, 0.f}, &g->transform());
            templ->transform().SetLocalScale({0.7f, 0.7f, 1.f});
        }
        auto* oyster = g->AddComponent<game::PearlController>();
        // These paths start with the oyster's own object name, so a new name for it or for its
        // children has to be carried over here.
        Set(*oyster, "_listPrefaps", nlohmann::json::array({"Oyster/White", "Oyster/Black"}));
        // The templates are switched off before the first frame, so an active pearl in a test is
        // one the oyster brought out.
        for (const char* name : {"White", "Black"}) g->transform().Find(name)->gameObject().SetActive(false);
        Set(*oyster, "_timeToOpenMin", closedMin);
        Set(*oyster, "_timeToOpenMax", closedMax);
        Set(*oyster, "_percentHavePearl", percent);
        return *oyster;
    }
    static std::string State(const game::PearlController& o) {
        return o.GetComponent<engine::Animator>()->GetCurrentStateName(0);
    }
};

// With both waits at 2 the shell opens at 2 s, the pearl appears at 2.15 s, the shell shuts at
// 3.15 s (2 / 2 = 1 s later), bites until 3.45 s and opens again at 5.45 s. The checks sit 0.05 to
// 0.1 s beside these moments to allow for frame slip. Changing one phase length moves the later
// checks too.
TEST_F(OysterTest, AnOysterIsShutOpensShowsAPearlForHalfAsLongThenBitesForPointThree) {
    game::PearlController& oyster = Oyster(2.f, 2.f, 100.f);
    rt->StepFrames(1);
    EXPECT_FALSE(oyster.IsBiting());
    Run(1.95f);
    EXPECT_FALSE(oyster.IsOpen());
    EXPECT_EQ(oyster.CurrentItem(), nullptr);
    Run(0.1f);  // 2.05 s: opening
    EXPECT_EQ(State(oyster), "Open");
    EXPECT_EQ(oyster.CurrentItem(), nullptr);
    Run(0.15f);  // 2.2 s: the pearl lies in it
    GameObject* pearl = oyster.CurrentItem();
    ASSERT_NE(pearl, nullptr);
    EXPECT_TRUE(pearl->activeSelf());
    EXPECT_EQ(pearl->transform().parent(), &oyster.transform());
    EXPECT_EQ(pearl->transform().position(), glm::vec3(4.2f, -2.9f, 0.f));
    EXPECT_EQ(pearl->transform().localScale(), glm::vec3(0.7f, 0.7f, 1.f));
    // The Ref turns false once the pearl is destroyed, which a plain pointer could not show.
    Ref<GameObject> pearlRef = pearl;
    Run(0.9f);  // 3.1 s: still open
    EXPECT_TRUE(pearlRef);
    EXPECT_FALSE(oyster.IsBiting());
    Run(0.1f);  // 3.2 s: shut, biting, the pearl gone
    EXPECT_EQ(State(oyster), "Close");
    EXPECT_TRUE(oyster.IsBiting());
    EXPECT_FALSE(pearlRef);
    Run(0.3f);  // 3.5 s
    EXPECT_FALSE(oyster.IsBiting());
    Run(1.9f);  // 5.4 s: shut again for 2 s from 3.45
    EXPECT_EQ(State(oyster), "Close");
    Run(0.1f);
    EXPECT_EQ(State(oyster), "Open");
}

TEST_F(OysterTest, AnOpeningShowsAPearlWhenTheChanceReachesTheDrawAndABlackOneAboveEightyFive) {
    int shown = 0, black = 0, empty = 0;
    // Beside a run of plain seeds, the draws on the edges: a chance draw of 50 and 51 (shown and not at 50
    // in 100) and a colour draw of 85 and 86 (white and black).
    const auto firstWait = [] { engine::Random::Range(1.f, 1.f); };
    // The colour is the third draw, so the seed search must first spend the wait and the chance,
    // with the oyster's ranges and in its order.
    const auto waitAndChance = [] {
        engine::Random::Range(1.f, 1.f);
        engine::Random::Range(0, 100);
    };
    std::vector<std::uint64_t> seeds{
        draw_seeds::SeedGiving(50, 0, 100, firstWait), draw_seeds::SeedGiving(51, 0, 100, firstWait),
        draw_seeds::SeedGiving(85, 0, 100, waitAndChance), draw_seeds::SeedGiving(86, 0, 100, waitAndChance)};
    for (std::uint64_t seed = 1; seed <= 24; ++seed) seeds.push_back(seed);
    // A chance of 100 reaches every draw and -1 reaches none, while 50 splits them. With 4 edge
    // seeds and 24 plain ones, the two outer chances give 28 full and 28 empty openings.
    for (float percent : {50.f, 100.f, -1.f}) {
        for (std::uint64_t seed : seeds) {
            // The oyster's own draws, in its order: the first wait, the pearl's chance, its colour.
            engine::Random::InitState(seed);
            engine::Random::Range(1.f, 1.f);
            const int a = engine::Random::Range(0, 100);
            // A draw equal to the chance still shows a pearl: 50 >= 50 holds, 50 >= 51 does not.
            // The colour is drawn only after a hit, and its test is strict, so 85 gives white and
            // 86 black.
            const bool show = percent >= static_cast<float>(a);
            const bool isBlack = show && engine::Random::Range(0, 100) > 85;

            // The prediction used up the draws, so the generator goes back to the same seed. An
            // extra draw between here and the oyster's first wait would put the two out of step.
            engine::Random::InitState(seed);
            game::PearlController& oyster = Oyster(1.f, 1.f, percent);
            rt->StepFrames(1);
            // 1.2 s lies between the pearl's appearance at 1.15 s and the closing at 1.65 s.
            Run(1.2f);
            GameObject* pearl = oyster.CurrentItem();
            ASSERT_EQ(pearl != nullptr, show) << "percent " << percent << " seed " << seed;
            if (pearl) {
                const Item* item = pearl->GetComponent<Item>();
                EXPECT_EQ(item->IsBlackPearl, isBlack);
                EXPECT_EQ(pearl->name, isBlack ? "Black" : "White");
                ++shown;
                black += isBlack;
            } else {
                ++empty;
            }
            if (percent == 100.f) {
                EXPECT_TRUE(show);
            }
            if (percent < 0.f) {
                EXPECT_FALSE(show);
            }
            // The next oyster has the same name and place, and its template paths begin with that
            // name, so this one is removed and a frame passes first.
            engine::World::Current().Destroy(&oyster.gameObject());
            rt->StepFrames(1);
        }
    }
    EXPECT_GT(black, 0) << "the seeds must show a black pearl";
    EXPECT_GT(empty, 24) << "and empty openings at 50 in 100";
    EXPECT_GT(shown, 24);
}

TEST_F(OysterTest, TheClosingShellBitesThePlayerAndFishUpToBigButOnlyStartlesAMonster) {
    struct Case {
        const char* who;
        game::FishSize size;
        bool dies;
    };
    for (const Case c : {Case{"Player", game::FishSize::Big, true}, Case{"Fish", game::FishSize::Big, true},
                         Case{"Fish", game::FishSize::Small, true}, Case{"Fish", game::FishSize::Monster, false}}) {
        // A chance of -1 keeps the shell empty, so no pearl plays a part in what happens to the
        // victim.
        game::PearlController& oyster = Oyster(1.f, 1.f, -1.f);
        rt->StepFrames(1);
        Run(0.5f);
        // Swimming about in the open oyster is harmless...
        game::PlayerController* player = nullptr;
        game::Fish* fish = nullptr;
        Ref<game::Fish> fishRef;
        const glm::vec3 inMouth{4.f, -3.f, 0.f};
        if (std::string(c.who) == "Player") {
            player = MakePlayer(c.size, inMouth);
        } else {
            fish_test::FishOptions o;
            o.size = c.size;
            o.position = inMouth;
            fish = MakeFish("Fish", o);
            // The fish is held still so that it is within the bite radius when the shell shuts at
            // 1.65 s.
            fish->IsStopMoving = true;
            fishRef = fish;
        }
        Run(1.f);  // 1.5 s: open from 1.15 s to 1.65 s
        EXPECT_FALSE(player ? player->IsDead() : fish->IsDead()) << c.who;
        // The result is dropped on purpose: sounds made so far are taken out, and the count after
        // the bite starts from nothing.
        Sounds();
        Run(0.3f);  // ...until it snaps shut
        // A bitten fish shrinks into the shell and is gone 0.24 s later.
        EXPECT_EQ(player ? player->IsDead() : (!fishRef || fish->IsDead()), c.dies)
            << c.who << " " << static_cast<int>(c.size);
        EXPECT_EQ(CountOf(Sounds(), "SE_OysterBite"), 1) << c.who;
        if (player) {
            Run(0.12f);
            EXPECT_NEAR(glm::distance(player->transform().position(), oyster.transform().position()), 0.f, 1e-3f);
        }
        engine::World::Current().Destroy(&oyster.gameObject());
        if (player) engine::World::Current().Destroy(&player->gameObject());
        if (fishRef) engine::World::Current().Destroy(&fish->gameObject());
        rt->StepFrames(1);
    }
}

TEST_F(OysterTest, OnceTheStageIsOverAnOysterBitesNothing) {
    Oyster(1.f, 1.f, -1.f);
    game::PlayerController* player = MakePlayer(game::FishSize::Small, {4.f, -3.f, 0.f});
    rt->StepFrames(1);
    // The three seconds that follow run past 1.65 s, when a shell with these waits would snap shut
    // on the player.
    stage->IsGameEnd = true;
    Run(3.f);
    EXPECT_FALSE(player->IsDead());
    EXPECT_EQ(CountOf(Sounds(), "SE_OysterBite"), 0);
}

// ---- the mermaid ----

class MermaidTest : public fish_test::ItemStage {
protected:
    // A mermaid under a root `sea`, from (startX, 2) to (toX, 2) at `speed`, her pearl template riding
    // along half a unit below her.
    game::MermaidMove& Mermaid(const std::string& sea, float startX, float toX, float speed, int pearls,
                               float every) {
        // The root's name begins the pearl path set below, and dropped pearls become children of
        // this root, where Pearls() looks for them.
        GameObject* root = GameObject::Create(sea);
        GameObject* g = GameObject::Create("Mermaid", &root->transform());
        g->transform().SetPosition({startX, 2.f, 0.f});
        Item* templ = MakeItem("Pearl", ItemType::Pearl, {startX, 1.5f, 0.f}, &g->transform());
        // The template is transparent and small, so a dropped pearl has to reach alpha 1 and scale
        // 2 by its own effort.
        templ->GetComponent<engine::SpriteRenderer>()->color.a = 0.f;
        templ->transform().SetLocalScale({0.3f, 0.3f, 1.f});
        auto* m = g->AddComponent<game::MermaidMove>();
        Set(*m, "_toPosition", nlohmann::json::array({toX, 2, 0}));
        Set(*m, "_moveSpeed", nlohmann::json::array({speed, 0, 0}));
        Set(*m, "_totalPearl", pearls);
        Set(*m, "_durationSpawnPearl", every);
        Set(*m, "_pearlPrefaps", sea + "/Mermaid/Pearl");
        templ->gameObject().SetActive(false);
        g->SetActive(false);  // off until the clear, as the player keeps her
        return *m;
    }
    static GameObject& Sea(const game::MermaidMove& m) { return m.transform().parent()->gameObject(); }
    static std::vector<GameObject*> Pearls(const GameObject& sea) {
        std::vector<GameObject*> out;
        // Just direct children count. The template has the same name but hangs under the mermaid,
        // so it is left out.
        for (const auto& child : sea.children())
            if (child->name == "Pearl") out.push_back(child.get());
        return out;
    }
};

TEST_F(MermaidTest, TenPearlsOverTwentyUnitsComeOneASecondAfterTheFirstAtTwoSeconds) {
    // The first wait fits the span divided by the pearls, read as seconds: 20 / 10 = 2 here, and
    // 20.5 / 10 = 2.05 in the next test.
    game::MermaidMove& m = Mermaid("Sea", 0.f, 20.f, 2.f, 10, 1.f);
    m.gameObject().SetActive(true);
    rt->StepFrames(1);
    Run(1.95f);
    EXPECT_EQ(Pearls(Sea(m)).size(), 0u);
    Run(0.1f);
    EXPECT_EQ(Pearls(Sea(m)).size(), 1u);
    Run(1.f);
    EXPECT_EQ(Pearls(Sea(m)).size(), 2u);
    // Each interval starts afresh in the frame the last one ran out, so the drops may slip a frame each.
    Run(5.1f);
    // About 8.15 s have passed and drops were due at 2, 3, 4, 5, 6, 7 and 8 s, which makes seven
    // with 0.15 s to spare for slips.
    EXPECT_EQ(Pearls(Sea(m)).size(), 7u);
    EXPECT_TRUE(m.IsSwimming());
}

TEST_F(MermaidTest, OnArrivalTheDropsStopAndTheClearLayoutFollowsOnePointFiveSecondsLater) {
    // 20.5 units at 2 a second: the first pearl at 2.05 s, the ninth near 10.1 s, arrival at 10.25 s.
    game::MermaidMove& m = Mermaid("Sea", 0.f, 20.5f, 2.f, 10, 1.f);
    m.gameObject().SetActive(true);
    rt->StepFrames(1);
    Run(10.2f);
    EXPECT_TRUE(m.IsSwimming());
    // A tenth pearl would be due near 11.1 s, after the arrival, so one of her ten stays
    // undropped.
    EXPECT_EQ(Pearls(Sea(m)).size(), 9u);
    Run(0.1f);
    EXPECT_FALSE(m.IsSwimming());
    // Her last step may carry her slightly past the end point, hence "at least" and not "equal".
    EXPECT_GE(m.transform().position().x, 20.5f);
    EXPECT_TRUE(stage->IsPlayingGame);
    Run(1.35f);  // 11.67 s
    EXPECT_TRUE(stage->IsPlayingGame);
    Run(0.15f);  // 11.82 s
    EXPECT_FALSE(stage->IsPlayingGame) << "the clear layout";
    Run(3.f);
    EXPECT_EQ(Pearls(Sea(m)).size(), 9u) << "she stays where she arrived and drops nothing more";
}

TEST_F(MermaidTest, ADroppedPearlFallsAwayFadingInAndGrowing) {
    // Swimming left, with her end point behind her: the first pearl drops in the first frame.
    game::MermaidMove& m = Mermaid("Sea", -10.f, -20.f, -1.f, 3, 5.f);
    m.gameObject().SetActive(true);
    rt->StepFrames(1);
    ASSERT_EQ(Pearls(Sea(m)).size(), 1u);
    GameObject* pearl = Pearls(Sea(m))[0];
    EXPECT_TRUE(pearl->activeSelf());
    const glm::vec3 start = pearl->transform().position();
    EXPECT_NEAR(glm::distance(start, glm::vec3(-10.f, 1.5f, 0.f)), 0.f, 0.05f);
    Run(0.4f);
    EXPECT_NEAR(pearl->transform().localScale().x, 2.f, 1e-3f);
    EXPECT_NEAR(pearl->GetComponent<engine::SpriteRenderer>()->color.a, 1.f, 1e-3f);
    Run(1.7f);
    // After 0.4 + 1.7 = 2.1 s the fall is over: 3 to the right and 10 down from where the pearl
    // was first seen.
    EXPECT_NEAR(glm::distance(pearl->transform().position(), start + glm::vec3(3.f, -10.f, 0.f)), 0.f, 1e-3f);
    EXPECT_EQ(pearl->GetComponent<Item>()->TypeOfItem(), ItemType::Pearl);
}

TEST_F(MermaidTest, SheWaitsUntilSwitchedOnAndDropsNoMorePearlsThanSheHas) {
    // Two units at speed 1 take 2 s and the drops come 0.1 s apart, so three pearls are out long
    // before she arrives and a fourth would have time to show.
    game::MermaidMove& m = Mermaid("Sea", 0.f, 2.f, 1.f, 3, 0.1f);
    Run(1.f);
    EXPECT_EQ(m.transform().position().x, 0.f);
    m.gameObject().SetActive(true);
    Run(3.f);
    EXPECT_EQ(Pearls(Sea(m)).size(), 3u);
}

}  // namespace

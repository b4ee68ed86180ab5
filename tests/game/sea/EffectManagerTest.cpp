/*
 * Checks the short-lived effects of a stage: flying scores, floating words, monster warnings,
 * pop-ups and particles. The fixture builds a camera, a small HUD and a stage manager, which
 * creates the effects manager from the game's real template; the HUD's templates are then handed
 * over to it. Each test starts an effect, steps frames to chosen moments and looks for live copies
 * by name, under the HUD for texts and marks and under the effects object for pop-ups and
 * particles. Positions go in as world units and come out as interface units at 100 to 1.
 * Singletons, events, preferences, asset roots and the trace are global, so set-up and tear-down
 * both deal with them.
 */
#include "game/sea/EffectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"
#include "tests/engine/ui/UIFixture.h"
#include "tests/game/DrawSeeds.h"

using engine::GameObject;
using game::EffectManager;
using game::FishSize;
using game::GameManager;

namespace {

// The game's own assets: the stage manager creates the effects manager from its real template.
std::filesystem::path AssetsFolder() {
    // Climbs from tests/game/sea/EffectManagerTest.cpp through sea, game and tests to the
    // project's root. Moving this file to another depth needs a matching change in the number of
    // steps.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";
}

constexpr float kFrame = 1.f / 60.f;

// The screen is 1334 x 750 and the main camera shows 7.5 world units of height: one world unit is 100
// interface units, and the world origin is the middle of the screen.
class EffectManagerTest : public uitest::UITest {
protected:
    // Order matters: the singletons are cleared and the asset roots set before the stage manager
    // is added, since adding it makes it look up its effects template at once.
    void SetUp() override {
        UITest::SetUp();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::SetRoots({AssetsFolder()});
        engine::Trace::Clear();

        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0.f, 0.f, -10.f});
        // The orthographic size is half the visible height: 2 x 3.75 = 7.5 world units over 750
        // interface units gives the scale of 100.
        cam->AddComponent<engine::Camera>()->orthographicSize = 3.75f;

        hud = Node("Hud");
        scoreTemplate = Node("ScoreText", hud)->AddComponent<engine::UILabel>();
        scoreTemplate->color = engine::Color{1.f, 1.f, 0.f, 1.f};
        scoreLabel = Node("Score", hud, -500.f, 330.f)->AddComponent<engine::UILabel>();
        scoreLabel->SetText("0");
        warning = Node("Warning", hud, -600.f, 0.f)->AddComponent<engine::UISprite>();
        warning->SetDimensions(80.f, 60.f);
        arrow = Node("Arrow", hud);

        GameObject* stage = GameObject::Create("GameManager");
        // Kept away from the origin so that a position taken relative to the stage cannot pass for
        // a world position.
        stage->transform().SetPosition({2.f, 1.f, 0.f});
        manager = stage->AddComponent<GameManager>();
        // Every landing score writes its number into this label, so the manager needs it before
        // any test adds points.
        manager->LblScore = scoreLabel;
        effects = dynamic_cast<EffectManager*>(manager->Effects());
        ASSERT_NE(effects, nullptr) << "the stage manager did not create the effects manager";
        // From here on these objects serve as templates: effects are copies of them, placed under
        // the same HUD parent.
        effects->SetScoreText(scoreTemplate);
        effects->SetWarningText(warning, arrow);

        spawner = GameObject::Create("MonsterSpawner");
        monster = GameObject::Create("Shark", &spawner->transform());
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Trace::Clear();
        UITest::TearDown();
    }

    // Rounds to whole frames: 0.95 s is 57 frames. Plain truncation could drop a frame whenever
    // the division lands just under a whole number.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    // Live copies named `name` under `parent`, the original `except` left out.
    static std::vector<GameObject*> Copies(GameObject* parent, const std::string& name, const GameObject* except) {
        std::vector<GameObject*> out;
        engine::Transform& t = parent->transform();
        for (std::size_t i = 0; i < t.childCount(); ++i) {
            GameObject& g = t.GetChild(i)->gameObject();
            if (&g != except && g.name == name && !g.IsDestroying()) out.push_back(&g);
        }
        return out;
    }
    std::vector<GameObject*> Texts() const { return Copies(hud, "ScoreText", &scoreTemplate->gameObject()); }
    std::vector<GameObject*> Marks() const { return Copies(hud, "Warning", &warning->gameObject()); }
    // Null both when there is no text and when there are several, so one null check in a test
    // proves that exactly one was created.
    engine::UILabel* OnlyText() const {
        const auto texts = Texts();
        return texts.size() == 1 ? texts[0]->GetComponent<engine::UILabel>() : nullptr;
    }
    GameObject* EffectsObject() const { return &effects->gameObject(); }

    finbite_test::TempFolder _folder;
    GameObject* hud = nullptr;
    engine::UILabel* scoreTemplate = nullptr;
    engine::UILabel* scoreLabel = nullptr;
    engine::UISprite* warning = nullptr;
    GameObject* arrow = nullptr;
    GameManager* manager = nullptr;
    EffectManager* effects = nullptr;
    GameObject* spawner = nullptr;
    GameObject* monster = nullptr;
};

TEST_F(EffectManagerTest, TemplateGivesInactiveParticleAndPopupTemplates) {
    // Loading the template and drawing every pop-up's art reports nothing. (The particle templates are
    // left alone: switching one off would make it remove itself.)
    for (const auto* list : {&effects->_listSmall, &effects->_listNormal, &effects->_listBig})
        for (const auto& t : *list) t->SetActive(true);
    // The pop-ups need frames while switched on, since a missing picture would only be reported
    // once it is used.
    Frames(2);
    for (const auto& line : engine::Debug::TakeLines())
        if (line.level != engine::Debug::Level::Info) ADD_FAILURE() << line.text;
    for (const auto* list : {&effects->_listSmall, &effects->_listNormal, &effects->_listBig})
        for (const auto& t : *list) t->SetActive(false);

    EXPECT_EQ(&effects->transform().parent()->gameObject(), &manager->gameObject());
    for (const auto* list : {&effects->_listSmall, &effects->_listNormal, &effects->_listBig}) {
        ASSERT_FALSE(list->empty());
        for (const auto& t : *list) {
            ASSERT_TRUE(t.IsAlive());
            EXPECT_FALSE(t->activeSelf()) << t->name;
        }
    }
    for (const auto* p : {&effects->_particleEat, &effects->_particlePearl}) {
        ASSERT_TRUE(p->IsAlive());
        EXPECT_FALSE((*p)->activeSelf());
        EXPECT_NE((*p)->GetComponent<engine::ParticleEmitter>(), nullptr);
    }
    // The warning template and the arrow are switched off when handed over.
    EXPECT_FALSE(warning->gameObject().activeSelf());
    EXPECT_FALSE(arrow->activeSelf());
    // This comes from the template's data. The warning-mark test depends on it: it is the number
    // of mark heights kept free at the top of the screen.
    EXPECT_EQ(effects->OffsetY, 3.5f);
}

TEST_F(EffectManagerTest, FlyingScoreShowsSignedTextInItsColourAndFliesToTheLabel) {
    struct Case {
        int score;
        const char* text;
        engine::Color color;
    };
    const engine::Color yellow{1.f, 1.f, 0.f, 1.f};
    // A gain gets a plus sign and the template's yellow, a loss turns red, and zero has no sign
    // and stays yellow.
    for (const Case& c : {Case{15, "+15", yellow}, Case{-40, "-40", {1.f, 0.f, 0.f, 1.f}}, Case{0, "0", yellow}}) {
        SCOPED_TRACE(c.text);
        // The two points use different units: the start is a world position, the target an
        // interface position taken straight from the label. World {1, 0.5, 3} becomes {100, 50,
        // 0}, so depth is dropped.
        effects->AddEffectScoreFrom({1.f, 0.5f, 3.f}, scoreLabel->transform().localPosition(), c.score,
                                    FishSize::Monster);
        engine::UILabel* label = OnlyText();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(label->color, c.color);
        EXPECT_TRUE(label->gameObject().activeSelf());
        const glm::vec3 start = label->transform().localPosition();
        EXPECT_NEAR(start.x, 100.f, 1e-2f);
        EXPECT_NEAR(start.y, 50.f, 1e-2f);
        EXPECT_EQ(start.z, 0.f);
        EXPECT_FLOAT_EQ(label->transform().localScale().x, 0.1f);

        // The text first grows from 0.1 to 1 and rises 50 units, from 50 to 100, without moving
        // sideways.
        Seconds(0.4f);
        EXPECT_FLOAT_EQ(label->transform().localScale().x, 1.f);
        EXPECT_NEAR(label->transform().localPosition().y, 100.f, 1e-2f);
        EXPECT_NEAR(label->transform().localPosition().x, 100.f, 1e-2f);  // the flight starts at 0.5 s

        Seconds(0.95f);  // 1.35 s: nearly at the label, 40 units to its right
        const glm::vec3 near = label->transform().localPosition();
        EXPECT_NEAR(near.x, -460.f, 40.f);
        EXPECT_NEAR(near.y, 330.f, 20.f);
        // The copy lands and removes itself between 1.35 s and 1.45 s after launch.
        Seconds(0.1f);
        EXPECT_TRUE(Texts().empty());
        Frames();
    }
    // The template itself is never shown or moved.
    EXPECT_FALSE(scoreTemplate->gameObject().IsDestroying());
    EXPECT_EQ(scoreTemplate->transform().localPosition(), glm::vec3(0.f));
}

TEST_F(EffectManagerTest, EachFlyingScoreSetsTheLabelToTheScoreCapturedAtLaunch) {
    // A quick chain of meals: the label steps up number by number as each score lands.
    manager->AddScore(10);
    Seconds(0.1f);
    manager->AddScore(10);
    Seconds(0.1f);
    manager->AddScore(10);
    ASSERT_EQ(manager->GetScore(), 30);
    EXPECT_EQ(Texts().size(), 3u);

    // The launches were at 0, 0.1 and 0.2 s, so this is 0.2 + 1.15 = 1.35 s. Each following step
    // of 0.1 s spans one landing, and the label shows 10, 20, 30 although the score has been 30
    // all along: each text carries the total from its own launch.
    Seconds(1.15f);  // 1.35 s after the first
    EXPECT_EQ(scoreLabel->text, "0");
    Seconds(0.1f);
    EXPECT_EQ(scoreLabel->text, "10");
    Seconds(0.1f);
    EXPECT_EQ(scoreLabel->text, "20");
    Seconds(0.1f);
    EXPECT_EQ(scoreLabel->text, "30");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EffectManagerTest, TextEffectToLandsOnItsTargetAndUpdatesTheLabel) {
    manager->AddScore(7);
    // Waits out the text launched by AddScore, so that OnlyText finds a single one below and no
    // late landing overwrites the label.
    Seconds(1.5f);
    // A marker value: as long as it is there, nothing has written to the label.
    scoreLabel->SetText("stale");
    const glm::vec3 to{400.f, 300.f, 0.f};
    // Again a world start with an interface target: {0, -1, 0} begins at y = -100, while {400,
    // 300} is used as it stands.
    effects->AddTextEffectTo({0.f, -1.f, 0.f}, to, "+5", 1.2f);
    engine::UILabel* label = OnlyText();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "+5");
    EXPECT_NEAR(label->transform().localPosition().y, -100.f, 1e-2f);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(label->transform().localScale().x, 1.2f);
    EXPECT_NEAR(label->transform().localPosition().y, -50.f, 1e-2f);
    Seconds(0.55f);  // 0.95 s
    EXPECT_NEAR(label->transform().localPosition().x, to.x, 8.f);
    EXPECT_NEAR(label->transform().localPosition().y, to.y, 8.f);
    EXPECT_EQ(scoreLabel->text, "stale");
    Seconds(0.1f);
    // Landing writes the manager's score, 7, and not the text that flew, "+5".
    EXPECT_EQ(scoreLabel->text, "7");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EffectManagerTest, FloatingWordsRiseInTheirColourAndGoAtHalfASecond) {
    const engine::Color green{0.f, 1.f, 0.f, 1.f};
    effects->AddTextEffect({-1.f, 0.f, 0.f}, "SCHOOL BONUS", green, 0.8f);
    engine::UILabel* label = OnlyText();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "SCHOOL BONUS");
    EXPECT_EQ(label->color, green);
    EXPECT_FLOAT_EQ(label->transform().localScale().x, 0.1f);
    // The words grow from 0.1 to the requested 0.8 and rise by 100 units, with x unchanged.
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(label->transform().localScale().x, 0.8f);
    EXPECT_NEAR(label->transform().localPosition().x, -100.f, 1e-2f);
    EXPECT_NEAR(label->transform().localPosition().y, 100.f, 1e-2f);
    Seconds(0.2f);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(scoreLabel->text, "0");  // words never touch the score label
}

TEST_F(EffectManagerTest, FadingWordsFadeInWhileMovingToTheirEnd) {
    const engine::Color white{1.f, 1.f, 1.f, 1.f};
    // Here both points are world positions, unlike the target of AddTextEffectTo: an end of y =
    // 1.5 means 150 interface units.
    effects->AddTextEffectFadeTo({1.f, 0.f, 0.f}, {1.f, 1.5f, 0.f}, "Yummy", white, 1.5f);
    engine::UILabel* label = OnlyText();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alpha(), 0.f);
    // Unlike the other texts, this one has its full size from the first moment; only its alpha
    // grows.
    EXPECT_FLOAT_EQ(label->transform().localScale().x, 1.5f);
    EXPECT_NEAR(label->transform().localPosition().y, 0.f, 1e-2f);
    Seconds(0.25f);
    EXPECT_GT(label->alpha(), 0.f);
    EXPECT_LT(label->alpha(), 1.f);
    Seconds(0.25f);  // past 0.4875 s
    EXPECT_FLOAT_EQ(label->alpha(), 1.f);
    // The fade is over before the movement: the text is fully opaque while still on its way to
    // 150, and is gone by 0.8 s.
    EXPECT_GT(label->transform().localPosition().y, 0.f);
    Seconds(0.2f);
    EXPECT_NEAR(label->transform().localPosition().y, 150.f, 10.f);
    Seconds(0.1f);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EffectManagerTest, WarningMarkKeepsToTheScreenAndTheArrowPointsAtTheMonster) {
    struct Case {
        glm::vec3 monster;
        float markX, markY;
    };
    // The mark is 80 x 60: it keeps 3.5 heights clear of the top edge and one of the bottom one.
    const Case cases[] = {
        {{-5.f, 100.f, 0.f}, -600.f, 375.f - 3.5f * 60.f},
        {{-5.f, -100.f, 0.f}, -600.f, -375.f + 60.f},
        {{5.f, 1.f, 0.f}, 600.f, 100.f},  // a monster on the right puts the mark on the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monster.y);
        monster->transform().SetLocalPosition(c.monster);
        effects->AddWarningMark(&monster->transform());
        const auto marks = Marks();
        ASSERT_EQ(marks.size(), 1u);
        const glm::vec3 p = marks[0]->transform().localPosition();
        EXPECT_NEAR(p.x, c.markX, 1e-3f);
        EXPECT_NEAR(p.y, c.markY, 1e-3f);
        // The blink begins in its hidden phase, so a new mark exists but cannot be seen, while the
        // arrow shows at once.
        EXPECT_FALSE(marks[0]->activeSelf());

        ASSERT_TRUE(arrow->activeSelf());
        const glm::vec3 a = arrow->transform().localPosition();
        // The arrow sits 52 units further out than the mark, on whichever side the monster is, and
        // 30 above it.
        const float side = c.monster.x > 0.f ? 52.f : -52.f;
        EXPECT_NEAR(a.x, c.markX + side, 1e-3f);
        EXPECT_NEAR(a.y, c.markY + 30.f, 1e-3f);
        const glm::vec2 u{c.monster.x * 100.f, c.monster.y * 100.f};
        const float angle = std::atan2(u.y - a.y, u.x - a.x) * 57.29578f;
        // The same direction can be written as angles a full turn apart, so the difference is
        // reduced to the nearest multiple of 360. In the third case the arrow at {652, 130} looks
        // at {500, 100}: about -168.8 degrees, which equals 191.2.
        EXPECT_NEAR(std::remainder(arrow->transform().localEulerZ() - angle, 360.f), 0.f, 0.05f);
        // Long enough for the mark to finish, so that the next case finds only its own mark.
        Seconds(2.4f);
        EXPECT_TRUE(Marks().empty());
    }
    int played = 0;
    // Each comparison adds 1 when the record names the sound, so the total of 3 means one sound
    // per warning. SetUp cleared the trace, so nothing earlier is counted.
    for (const nlohmann::json& r : engine::Trace::Take(engine::Trace::kSounds))
        played += r.dump().find("SE_MonsterFish") != std::string::npos;
    EXPECT_EQ(played, 3);
}

TEST_F(EffectManagerTest, MarksBlinkAndTheSharedArrowGoesWithTheFirstBlinkEnd) {
    monster->transform().SetLocalPosition({-5.f, 0.f, 0.f});
    effects->AddWarningMark(&monster->transform());
    GameObject* first = Marks().at(0);
    // The raw pointer is good only while the mark lives; after its removal only this reference may
    // be asked.
    const engine::Ref<GameObject> firstRef(first);

    // Seen from 0.2 to 0.4 s, 0.6 to 0.8 s and 1.0 s on.
    const std::pair<float, bool> timeline[] = {{0.1f, false}, {0.3f, true}, {0.5f, false}, {0.7f, true}, {0.9f, false}};
    float now = 0.f;
    for (const auto& [at, shown] : timeline) {
        Seconds(at - now);
        now = at;
        SCOPED_TRACE(at);
        EXPECT_EQ(first->activeSelf(), shown);
    }
    Seconds(1.f - now);  // a second warning 1 s after the first
    effects->AddWarningMark(&monster->transform());
    const auto both = Marks();
    ASSERT_EQ(both.size(), 2u);
    // Picks whichever mark is not the first, so the test does not depend on the order of the
    // children.
    const engine::Ref<GameObject> second(both[0] == first ? both[1] : both[0]);

    Seconds(1.1f);  // 2.1 s
    EXPECT_TRUE(first->activeSelf());
    EXPECT_TRUE(arrow->activeSelf());
    Seconds(0.2f);  // 2.3 s: the first mark is gone and hides the arrow the second one still uses
    // A mark lasts between 2.1 and 2.3 s. The second started at 1 s, so its end falls between 3.1
    // and 3.3 s, as checked below.
    EXPECT_FALSE(firstRef.IsAlive());
    EXPECT_FALSE(arrow->activeSelf());
    ASSERT_TRUE(second.IsAlive());
    EXPECT_TRUE(second->activeSelf());
    Seconds(0.8f);  // 3.1 s
    EXPECT_TRUE(second.IsAlive());
    Seconds(0.2f);  // 3.3 s
    EXPECT_FALSE(second.IsAlive());
}

TEST_F(EffectManagerTest, PopupShowsFortyNineTimesInAHundredAndNeverForAMonster) {
    const glm::vec3 stage = manager->transform().position();
    int shown = 0;
    // Draws of 50 (nothing) and 51 (the pop-up) first: the edge between them is the threshold.
    std::vector<std::uint64_t> seeds{draw_seeds::SeedGiving(50), draw_seeds::SeedGiving(51)};
    for (std::uint64_t seed = 0; seed < 60; ++seed) seeds.push_back(seed);
    for (std::uint64_t seed : seeds) {
        // The seed is set twice: once to predict the draw, once so that AddRandomEffect gets the
        // same one. This works only while the threshold draw is the first random number the method
        // takes. Draws of 51 to 99 show a pop-up, 49 values out of 100.
        engine::Random::InitState(seed);
        const bool expected = engine::Random::Range(0, 100) >= 51;
        engine::Random::InitState(seed);
        effects->AddRandomEffect(FishSize::Normal);
        const std::size_t before = EffectsObject()->transform().childCount();
        std::vector<GameObject*> popups;
        for (std::size_t i = 0; i < before; ++i) {
            GameObject& g = EffectsObject()->transform().GetChild(i)->gameObject();
            // Templates may be children here too but are switched off, so an active child is a
            // pop-up in play.
            if (g.activeSelf() && !g.IsDestroying()) popups.push_back(&g);
        }
        ASSERT_EQ(popups.size(), expected ? 1u : 0u) << "seed " << seed;
        if (expected) {
            ++shown;
            const glm::vec3 p = popups[0]->transform().position();
            // Without a player the pop-up starts at the stage manager's position.
            EXPECT_GE(p.x, stage.x - 0.2f - 1e-4f);
            EXPECT_LE(p.x, stage.x + 0.2f + 1e-4f);
            EXPECT_GE(p.y, stage.y + 0.1f - 1e-4f);
            EXPECT_LE(p.y, stage.y + 0.3f + 1e-4f);
            EXPECT_EQ(popups[0]->transform().localScale(), glm::vec3(0.f));
            Seconds(0.2f);
            EXPECT_GT(popups[0]->transform().localScale().x, 0.5f);
            const engine::Ref<GameObject> popup(popups[0]);
            // Runs to 1.1 s, past the pop-up's end, so the next seed starts with none in play and
            // the count of 0 or 1 holds.
            Seconds(0.9f);
            EXPECT_FALSE(popup.IsAlive());
        }
        // The copy is switched on, never the template, which would otherwise show up as a pop-up
        // that does not go away.
        for (const auto& t : effects->_listNormal) EXPECT_FALSE(t->activeSelf());
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, static_cast<int>(seeds.size()));

    const std::size_t children = EffectsObject()->transform().childCount();
    // At 49 in 100, 200 calls without a single pop-up would be next to impossible by luck, so an
    // unchanged child count shows that monsters are excluded.
    for (int i = 0; i < 200; ++i) effects->AddRandomEffect(FishSize::Monster);
    EXPECT_EQ(EffectsObject()->transform().childCount(), children);

    // A size whose list is empty shows nothing either.
    effects->_listBig.clear();
    // Some of these calls would pass the threshold and have nothing to choose from, so the empty
    // list must be handled before picking an entry.
    for (int i = 0; i < 50; ++i) effects->AddRandomEffect(FishSize::Big);
    EXPECT_EQ(EffectsObject()->transform().childCount(), children);
}

TEST_F(EffectManagerTest, ParticleCopiesPlayAtTheWorldPositionAndRemoveThemselves) {
    struct Case {
        const char* name;
        void (EffectManager::*add)(glm::vec3);
    };
    for (const Case& c : {Case{"ParticleEat", &EffectManager::AddParticleEat},
                          Case{"ParticlePearl", &EffectManager::AddParticlePearl}}) {
        SCOPED_TRACE(c.name);
        // The copy has the same name as its template, so the template is passed to Copies to be
        // left out.
        const GameObject* templ =
            std::string(c.name) == "ParticleEat" ? effects->_particleEat.get() : effects->_particlePearl.get();
        (effects->*c.add)({3.f, -2.f, 0.f});
        const auto copies = Copies(EffectsObject(), c.name, templ);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(copies[0]->activeInHierarchy());
        // The copy hangs below the stage at {2, 1, 0}. Had the position been applied as a local
        // one, it would have ended up shifted by the stage's place.
        EXPECT_EQ(copies[0]->transform().position(), glm::vec3(3.f, -2.f, 0.f));
        // Particles appear only once the emitter has had a frame to run.
        Frames();
        const auto* emitter = copies[0]->GetComponent<engine::ParticleEmitter>();
        ASSERT_NE(emitter, nullptr);
        EXPECT_GT(emitter->particleCount(), 0u);
        EXPECT_FALSE(templ->activeSelf());
        for (const auto& line : engine::Debug::TakeLines())
            if (line.level != engine::Debug::Level::Info) ADD_FAILURE() << line.text;

        const engine::Ref<GameObject> copy(copies[0]);
        Seconds(1.6f);
        EXPECT_FALSE(copy.IsAlive());
    }
}

TEST_F(EffectManagerTest, SceneDataNamesAreRegistered) {
    const engine::ClassInfo* info = engine::TypeRegistry::Find("EffectManager").value();
    // Scene data looks members up by these exact strings, so the spelling of _monsterWaningMark
    // has to stay as registered.
    for (const char* name : {"_listSmall", "_listNormal", "_listBig", "_scoreText", "_monsterWaningMark", "ArrowObj",
                             "_particleEat", "_particlePearl", "OffsetY"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(info->GetMember(*effects, name));
    }
    // The outer array is the argument list and the inner one the single vector argument, {1, 1,
    // 0}.
    ASSERT_TRUE(info->Invoke(*effects, "AddParticleEat", nlohmann::json::array({nlohmann::json::array({1, 1, 0})})));
    EXPECT_EQ(Copies(EffectsObject(), "ParticleEat", effects->_particleEat.get()).size(), 1u);
}

}  // namespace

// Layers decide which colliders may touch: pairs whose layers do not touch are never tested nor
// reported, whatever else overlaps, and a change of layer or of table takes effect at the next step.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "PhysicsFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/Resources.h"
#include "tests/engine/store/TempFolder.h"

using namespace engine;
using physicstest::PhysicsFixture;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr int kBody = 1, kSense = 2, kMouth = 3;

// Senses notice bodies only; mouths meet bodies and other mouths; bodies meet each other.
std::shared_ptr<const PhysicsLayers> SeaLayers() {
    auto table = PhysicsLayers::Parse(R"({
      "layers": { "Body": 1, "Sense": 2, "Mouth": 3 },
      "ignore": [["Sense", ["Sense", "Mouth"]]]
    })");
    EXPECT_TRUE(table.ok()) << table.message();
    return std::make_shared<const PhysicsLayers>(std::move(*table));
}

class LayerFilter : public PhysicsFixture {
protected:
    // Four overlapping circles at the origin, one per layer (and one on Default), each with a probe.
    void SetUp() override {
        physics.SetLayers(SeaLayers());
        for (auto [name, layer] : {std::pair{"Body", kBody},
                                   {"Sense", kSense},
                                   {"Sense2", kSense},
                                   {"Mouth", kMouth},
                                   {"Rock", 0}}) {
            GameObject& g = Object(name, {0, 0});
            g.layer = layer;
            colliders.push_back(&Add<CircleCollider2D>(g));
            std::string id = name;
            id[0] = static_cast<char>(std::tolower(id[0]));
            Probe(g, id);
        }
    }
    Collider2D& C(int i) { return *colliders[static_cast<std::size_t>(i)]; }
    std::vector<Collider2D*> colliders;  // body, sense, sense2, mouth, rock
};

TEST_F(LayerFilter, PairsOnLayersThatDoNotTouchAreNeverTestedNorReported) {
    Frame();
    EXPECT_THAT(TakeLog(),
                ElementsAre("body enter Sense", "sense enter Body", "body enter Sense2", "sense2 enter Body",
                            "body enter Mouth", "mouth enter Body", "body enter Rock", "rock enter Body",
                            "sense enter Rock", "rock enter Sense", "sense2 enter Rock", "rock enter Sense2",
                            "mouth enter Rock", "rock enter Mouth"));
    EXPECT_FALSE(C(1).IsTouching(C(2)));
    EXPECT_FALSE(C(1).IsTouching(C(3)));
    EXPECT_EQ(C(1).touchingCount(), 2);  // the body and the rock
    EXPECT_EQ(C(0).touchingCount(), 4);
    // The ignored pairs (sense-sense2, sense-mouth, sense2-mouth) are not even candidates.
    EXPECT_EQ(physics.candidatePairCount(), 7u);
    EXPECT_EQ(physics.lastStep().narrowTests, 7u);
    EXPECT_EQ(physics.touchingPairCount(), 7u);

    Frame();
    EXPECT_EQ(physics.lastStep().stays, 7u);
    // Queries are not filtered: every area at the point is found.
    EXPECT_EQ(physics.OverlapPoint({0, 0}).size(), 5u);
}

TEST_F(LayerFilter, ChangingAnObjectsLayerEndsAndStartsContactsAtTheNextStep) {
    const std::vector<std::string> rockStays = {"body stay Rock",  "rock stay Body",   "sense stay Rock",
                                                "rock stay Sense", "sense2 stay Rock", "rock stay Sense2",
                                                "mouth stay Rock", "rock stay Mouth"};
    auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), rockStays.begin(), rockStays.end());
        return first;
    };
    Frame();
    TakeLog();
    GameObject& body = C(0).gameObject();
    GameObject& sense = C(1).gameObject();
    GameObject& mouth = C(3).gameObject();
    mouth.layer = kSense;  // the senses ignored it as a mouth already, and a sense meets bodies too
    Frame();
    EXPECT_THAT(TakeLog(),
                ElementsAreArray(with({"body stay Sense", "sense stay Body", "body stay Sense2",
                                       "sense2 stay Body", "body stay Mouth", "mouth stay Body"})));
    body.layer = kSense;
    Frame();
    EXPECT_THAT(TakeLog(),
                ElementsAreArray(with({"body exit Sense", "sense exit Body", "body exit Sense2",
                                       "sense2 exit Body", "body exit Mouth", "mouth exit Body"})));
    body.layer = kBody;
    Frame();
    EXPECT_THAT(TakeLog(),
                ElementsAreArray(with({"body enter Sense", "sense enter Body", "body enter Sense2",
                                       "sense2 enter Body", "body enter Mouth", "mouth enter Body"})));
    // A layer number outside the table touches everything; the contacts it had go on.
    sense.layer = 40;
    Frame();
    auto expected = std::vector<std::string>{"sense enter Sense2", "sense2 enter Sense", "sense enter Mouth",
                                             "mouth enter Sense",  "body stay Sense",    "sense stay Body",
                                             "body stay Sense2",   "sense2 stay Body",   "body stay Mouth",
                                             "mouth stay Body"};
    EXPECT_THAT(TakeLog(), ElementsAreArray(with(expected)));
    EXPECT_EQ(C(1).touchingCount(), 4);
}

TEST_F(LayerFilter, ANewTableTakesEffectAtTheNextStep) {
    Frame();
    TakeLog();
    auto table = std::make_shared<PhysicsLayers>(*SeaLayers());
    table->SetTouches(kSense, kMouth, true);
    table->SetTouches(kBody, 0, false);
    physics.SetLayers(table);
    Frame();
    EXPECT_THAT(TakeLog(),
                ElementsAre("body exit Rock", "rock exit Body", "sense enter Mouth", "mouth enter Sense",
                            "sense2 enter Mouth", "mouth enter Sense2", "body stay Sense", "sense stay Body",
                            "body stay Sense2", "sense2 stay Body", "body stay Mouth", "mouth stay Body",
                            "sense stay Rock", "rock stay Sense", "sense2 stay Rock", "rock stay Sense2",
                            "mouth stay Rock", "rock stay Mouth"));
    EXPECT_TRUE(C(1).IsTouching(C(3)));
    EXPECT_FALSE(C(0).IsTouching(C(4)));
}

// A moving collider meets only what its layer allows, however often it is re-sorted in the broad phase.
TEST_F(LayerFilter, AMovingColliderMeetsOnlyTheLayersItTouches) {
    for (Collider2D* c : colliders) c->transform().SetPosition({15, 0, 0});
    Frame();
    TakeLog();
    GameObject& runner = Object("Runner", {-6, 0});
    runner.layer = kSense;
    Add<CircleCollider2D>(runner).radius = 0.3f;
    Probe(runner, "runner");
    GameObject& target = Object("Target", {0, 0});
    target.layer = kBody;
    Add<BoxCollider2D>(target);
    GameObject& other = Object("Other", {3, 0});
    other.layer = kMouth;
    Add<BoxCollider2D>(other);
    std::vector<std::string> met;
    for (int i = 0; i <= 40; ++i) {
        runner.transform().SetPosition({-6.f + 0.3f * static_cast<float>(i), 0, 0});
        Frame();
        for (const auto& line : TakeLog())
            if (line.find("enter") != std::string::npos) met.push_back(line);
    }
    EXPECT_THAT(met, ElementsAre("runner enter Target"));
}

// Without a table of its own, the world filters by the game's: Physics/Layers.json under the roots.
TEST(LayerFilterProject, FollowsTheResourceFile) {
    Debug::SetEcho(false);
    finbite_test::TempFolder assets;
    assets.Write("Resources/Physics/Layers.json", R"({ "layers": { "A": 5 }, "ignore": [["A", "A"]] })");
    Resources::SetRoots({assets.Path()});
    {
        World world;
        PhysicsWorld2D physics;
        GameObject* a = GameObject::Create("A1");
        a->layer = 5;
        auto* c1 = a->AddComponent<CircleCollider2D>();
        GameObject* b = GameObject::Create("A2");
        b->layer = 5;
        auto* c2 = b->AddComponent<CircleCollider2D>();
        auto* rock = GameObject::Create("Rock")->AddComponent<CircleCollider2D>();
        physics.Step();
        EXPECT_FALSE(c1->IsTouching(*c2));
        EXPECT_TRUE(c1->IsTouching(*rock));
        EXPECT_TRUE(c2->IsTouching(*rock));
    }
    Resources::SetRoots({});
}

}  // namespace

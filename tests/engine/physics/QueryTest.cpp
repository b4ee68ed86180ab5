// Point and circle queries, and the broad phase checked against a plain all-pairs answer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PhysicsFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"

using namespace engine;
using physicstest::PhysicsFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST_F(PhysicsFixture, OverlapQueriesFindEnabledAreasInRegistrationOrder) {
    auto& box = Add<BoxCollider2D>(Object("Box", {0, 0}));
    box.size = {4, 4};
    auto& circle = Add<CircleCollider2D>(Object("Circle", {1, 0}));
    auto& edge = Add<EdgeCollider2D>(Object("Edge", {0, 0}));
    edge.points = {{1, -3}, {1, 3}};
    auto& off = Add<CircleCollider2D>(Object("Off", {1, 0}));
    off.SetEnabled(false);
    auto& far = Add<CircleCollider2D>(Object("Far", {10, 0}));
    physics.SyncTransforms();

    EXPECT_THAT(physics.OverlapPoint({1, 0}), ElementsAre(&box, &circle));  // an edge holds no points
    EXPECT_THAT(physics.OverlapPoint({1.9f, 1.9f}), ElementsAre(&box));
    EXPECT_THAT(physics.OverlapPoint({3, 3}), IsEmpty());
    EXPECT_THAT(physics.OverlapCircle({3, 2.5f}, 0.3f), IsEmpty());
    EXPECT_THAT(physics.OverlapCircle({1.2f, 2.2f}, 0.3f), ElementsAre(&box, &edge));
    EXPECT_THAT(physics.OverlapCircle({10, 0.9f}, 0.5f), ElementsAre(&far));

    // Queries see shapes as of the last sync: a move counts once synced.
    far.transform().SetPosition({0, 0, 0});
    EXPECT_THAT(physics.OverlapPoint({10, 0}), ElementsAre(&far));
    physics.SyncTransforms();
    EXPECT_THAT(physics.OverlapPoint({10, 0}), IsEmpty());
    EXPECT_THAT(physics.OverlapPoint({0, 0}), ElementsAre(&box, &far));
}

// A border around the whole stage is one collider, but each of its segments has its own bounds in the
// broad phase: fish well inside are never even candidates, and one crossing a wall still meets it.
TEST_F(PhysicsFixture, StageBorderEdgesPairOnlyWithWhatIsNearASegment) {
    auto& border = Add<EdgeCollider2D>(Object("Border", {0, 0}));
    border.points = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}, {-50, -50}};
    for (int i = 0; i < 40; ++i) {
        GameObject& fish = Object("Fish", {-30.f + 1.5f * static_cast<float>(i), static_cast<float>(i % 7) * 4.f - 12.f});
        Add<CircleCollider2D>(fish);
    }
    GameObject& stray = Object("Stray", {49.8f, 0});
    auto& strayCircle = Add<CircleCollider2D>(stray);
    Frame();
    EXPECT_TRUE(strayCircle.IsTouching(border));
    EXPECT_EQ(border.touchingCount(), 1);
    EXPECT_EQ(physics.candidatePairCount(), 1u);
}

// Logs contacts as pairs of ids, from both sides' callbacks.
class PairRecorder : public Behaviour {
public:
    int id = 0;
    std::set<std::pair<int, int>>* touching = nullptr;
    int* mismatches = nullptr;
    void OnTriggerEnter2D(Collider2D& other) override {
        if (!touching->insert(Key(other)).second) ++*mismatches;  // entered twice
    }
    void OnTriggerStay2D(Collider2D& other) override {
        if (!touching->count(Key(other))) ++*mismatches;  // stayed without entering
    }
    void OnTriggerExit2D(Collider2D& other) override {
        if (!touching->erase(Key(other))) ++*mismatches;  // left without entering
    }

private:
    std::pair<int, int> Key(Collider2D& other) const {
        return {id, other.gameObject().GetComponent<PairRecorder>()->id};
    }
};

// Many circles moving by small steps and sudden jumps, some switched off and on: after every step the
// contacts reported and counted must be exactly the pairs whose circles overlap.
TEST_F(PhysicsFixture, ContactsMatchAnAllPairsCheckWhileThingsMove) {
    Random::InitState(1234);
    constexpr int kCount = 160;
    std::set<std::pair<int, int>> reported;
    int mismatches = 0;
    std::vector<CircleCollider2D*> circles;
    for (int i = 0; i < kCount; ++i) {
        std::string name = std::to_string(i);
        GameObject& g = Object(name, {Random::Range(0.f, 25.f), Random::Range(0.f, 25.f)});
        auto& c = Add<CircleCollider2D>(g);
        c.radius = Random::Range(0.2f, 1.2f);
        auto* rec = g.AddComponent<PairRecorder>();
        rec->id = i;
        rec->touching = &reported;
        rec->mismatches = &mismatches;
        circles.push_back(&c);
    }
    for (int step = 0; step < 60; ++step) {
        for (int i = 0; i < kCount; ++i) {
            Transform& t = circles[i]->transform();
            const int roll = Random::Range(0, 100);
            if (roll < 70) {
                t.Translate({Random::Range(-0.15f, 0.15f), Random::Range(-0.15f, 0.15f), 0});
            } else if (roll < 73) {
                t.SetPosition({Random::Range(0.f, 25.f), Random::Range(0.f, 25.f), 0});
            } else if (roll < 76) {
                circles[i]->SetEnabled(!circles[i]->enabled());
            }
        }
        Frame();
        std::set<std::pair<int, int>> expected;
        std::vector<int> counts(kCount, 0);
        for (int i = 0; i < kCount; ++i)
            for (int j = 0; j < kCount; ++j) {
                const CircleCollider2D& a = *circles[i];
                const CircleCollider2D& b = *circles[j];
                if (i == j || !a.enabled() || !b.enabled()) continue;
                const glm::vec3 d = a.transform().position() - b.transform().position();
                const float reach = a.radius + b.radius;
                if (d.x * d.x + d.y * d.y < reach * reach * 0.9999f) {
                    expected.insert({i, j});
                    ++counts[i];
                } else if (d.x * d.x + d.y * d.y < reach * reach * 1.0001f) {
                    // Too close to call in floats: take the world's word for this pair.
                    if (a.IsTouching(b)) {
                        expected.insert({i, j});
                        ++counts[i];
                    }
                }
            }
        ASSERT_EQ(reported, expected) << "step " << step;
        for (int i = 0; i < kCount; ++i) ASSERT_EQ(circles[i]->touchingCount(), counts[i]) << "step " << step;
        ASSERT_EQ(physics.touchingPairCount(), expected.size() / 2) << "step " << step;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(physics.lastStep().stays, 0u);
}

}  // namespace

// Enter, stay and exit: when they come, to whom, in what order, and what happens when callbacks or the
// game disable, deactivate or destroy colliders while they touch.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "PhysicsFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"

using namespace engine;
using physicstest::PhysicsFixture;
using physicstest::TriggerProbe;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class TriggerEvents : public PhysicsFixture {
protected:
    // A 2x2 zone at the origin and a small fish overlapping it, each with a logging probe.
    void SetUpZoneAndFish(glm::vec2 fishAt = {0.5f, 0}) {
        zone = &Object("Zone", {0, 0});
        zoneBox = &Add<BoxCollider2D>(*zone);
        zoneBox->size = {2, 2};
        zoneProbe = &Probe(*zone, "zone");
        fish = &Object("Fish", fishAt);
        fishCircle = &Add<CircleCollider2D>(*fish);
        fishCircle->radius = 0.25f;
        fishProbe = &Probe(*fish, "fish");
    }
    GameObject* zone = nullptr;
    BoxCollider2D* zoneBox = nullptr;
    TriggerProbe* zoneProbe = nullptr;
    GameObject* fish = nullptr;
    CircleCollider2D* fishCircle = nullptr;
    TriggerProbe* fishProbe = nullptr;
};

TEST_F(TriggerEvents, MovingThroughATriggerGivesEnterThenStaysThenExit) {
    SetUpZoneAndFish({-3, 0});
    Probe(*zone, "zone2");  // a second behaviour on the same object, after the first
    const std::vector<std::pair<float, std::vector<std::string>>> frames = {
        {-2.f, {}},
        {-1.1f, {"zone enter Fish", "zone2 enter Fish", "fish enter Zone"}},  // no stay on the enter step
        {0.f, {"zone stay Fish", "zone2 stay Fish", "fish stay Zone"}},
        {1.1f, {"zone stay Fish", "zone2 stay Fish", "fish stay Zone"}},
        {2.f, {"zone exit Fish", "zone2 exit Fish", "fish exit Zone"}},
        {3.f, {}},
    };
    Frame();
    EXPECT_THAT(TakeLog(), IsEmpty());
    for (const auto& [x, expected] : frames) {
        fish->transform().SetPosition({x, 0, 0});
        Frame();
        EXPECT_THAT(TakeLog(), ElementsAreArray(expected)) << "fish at x = " << x;
        const int touching = expected.empty() || expected[0].find("exit") != std::string::npos ? 0 : 1;
        EXPECT_EQ(fishCircle->touchingCount(), touching) << "fish at x = " << x;
        EXPECT_EQ(zoneBox->touchingCount(), touching) << "fish at x = " << x;
    }
}

// Behaviours that handle only some kinds of contact: the others are left out once their defaults have
// run, and each kind of each behaviour is judged on its own.
class StaysOnly : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerStay2D(Collider2D& other) override { log->push_back("stays " + other.gameObject().name); }
};
class EntersAndExits : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter2D(Collider2D& other) override { log->push_back("enters " + other.gameObject().name); }
    void OnTriggerExit2D(Collider2D& other) override { log->push_back("exits " + other.gameObject().name); }
};

// A collider's shape is built again only when its object moved or its own settings changed; both must
// still be seen, the settings changed with the object standing still, the object moved by a parent.
TEST_F(TriggerEvents, ShapesFollowChangedSettingsAndMovedParentsOfStillObjects) {
    SetUpZoneAndFish({-3, 0});
    Frame();
    EXPECT_THAT(TakeLog(), IsEmpty());
    const struct {
        const char* change;
        std::function<void()> apply, undo;
    } cases[] = {
        {"circle radius", [&] { fishCircle->radius = 2.5f; }, [&] { fishCircle->radius = 0.25f; }},
        {"circle offset", [&] { fishCircle->offset = {3, 0}; }, [&] { fishCircle->offset = {0, 0}; }},
        {"box size", [&] { zoneBox->size = {7, 2}; }, [&] { zoneBox->size = {2, 2}; }},
        {"box offset", [&] { zoneBox->offset = {-3, 0}; }, [&] { zoneBox->offset = {0, 0}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        Frame();
        EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));
        c.undo();
        Frame();
        EXPECT_THAT(TakeLog(), ElementsAre("zone exit Fish", "fish exit Zone"));
    }

    // The fish under a school that swims: the fish's own transform is untouched.
    GameObject& school = Object("School", {0, 0});
    ASSERT_TRUE(fish->transform().SetParent(&school.transform(), true));
    Frame();
    EXPECT_THAT(TakeLog(), IsEmpty());
    school.transform().SetPosition({3, 0, 0});
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));
}

TEST_F(TriggerEvents, BehavioursHearOnlyTheKindsOfContactTheyHandleEveryTime) {
    SetUpZoneAndFish({-3, 0});
    Add<StaysOnly>(*zone).log = &log;
    Add<EntersAndExits>(*zone).log = &log;
    for (int pass = 0; pass < 2; ++pass) {  // the second time round, every default has run before
        fish->transform().SetPosition({0, 0, 0});
        Frame();
        EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "enters Fish", "fish enter Zone"));
        Frame();
        Frame();
        EXPECT_THAT(TakeLog(), ElementsAre("zone stay Fish", "stays Fish", "fish stay Zone", "zone stay Fish", "stays Fish",
                                           "fish stay Zone"));
        fish->transform().SetPosition({-3, 0, 0});
        Frame();
        EXPECT_THAT(TakeLog(), ElementsAre("zone exit Fish", "exits Fish", "fish exit Zone"));
    }
}

// Each way a collider can stop taking part ends its contact with one exit at the next step (or, for an
// object freed before that step, as it goes), to the other side and to its own object's live behaviours.
struct LeaveCase {
    const char* name;
    std::function<void(World&, GameObject& fish, Collider2D& fishCollider)> act;
    std::vector<std::string> exits;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

const LeaveCase kLeaves[] = {
    {"DisableCollider", [](World&, GameObject&, Collider2D& c) { c.SetEnabled(false); },
     {"zone exit Fish", "fish exit Zone"}},
    {"DeactivateObject", [](World&, GameObject& g, Collider2D&) { g.SetActive(false); }, {"zone exit Fish"}},
    {"DeactivateParentOfObject",
     [](World&, GameObject& g, Collider2D&) {
         GameObject* parent = GameObject::Create("School");
         g.transform().SetParent(&parent->transform());
         parent->SetActive(false);
     },
     {"zone exit Fish"}},
    {"DestroyObject", [](World& w, GameObject& g, Collider2D&) { w.Destroy(&g); }, {"zone exit Fish"}},
    {"DestroyColliderOnly", [](World& w, GameObject&, Collider2D& c) { w.Destroy(&c); },
     {"zone exit Fish", "fish exit Zone"}},
};

class LeavingContact : public TriggerEvents, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingContact, EndsWithOneExitAtTheNextStep) {
    SetUpZoneAndFish();
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));
    GetParam().act(world, *fish, *fishCircle);
    EXPECT_THAT(TakeLog(), IsEmpty()) << "nothing before the step";
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAreArray(GetParam().exits));
    EXPECT_EQ(zoneBox->touchingCount(), 0);
    EXPECT_EQ(physics.touchingPairCount(), 0u);
    Frame();
    EXPECT_THAT(TakeLog(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Physics, LeavingContact, ::testing::ValuesIn(kLeaves),
                         [](const auto& p) { return std::string(p.param.name); });

// Destroyed after the frame's fixed step (in Update, say), the fish is freed before the next step, so
// the zone hears of it while the fish goes, with the fish still readable.
TEST_F(TriggerEvents, ObjectDestroyedAfterTheStepReportsExitAsItGoes) {
    SetUpZoneAndFish();
    Frame();
    TakeLog();
    bool destroyNow = false;
    world.AddHook(FramePhase::Late, [&] {
        if (std::exchange(destroyNow, false)) world.Destroy(fish);
    });
    destroyNow = true;
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone stay Fish", "fish stay Zone", "zone exit Fish"));
    EXPECT_EQ(zoneBox->touchingCount(), 0);
    EXPECT_EQ(physics.colliderCount(), 1u);
    Frame();
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// Callbacks tell who they met by the other side's tag: each side reads the other's object, as it is now
// (a tag changed during the contact shows in the next stay and in the exit).
TEST_F(TriggerEvents, CallbacksReadTheOtherSidesTag) {
    SetUpZoneAndFish();
    zone->tag = "Hazard";
    fish->tag = "Player";
    GameObject& crab = Object("Crab", {-0.5f, 0});
    Add<CircleCollider2D>(crab).radius = 0.25f;
    crab.tag = "Enemy";
    std::vector<std::string> seen;
    const TriggerProbe::Hook note = [&](TriggerProbe& self, Collider2D& other) {
        seen.push_back(self.id + " sees " + other.gameObject().name + ":" + other.gameObject().tag +
                       (other.CompareTag("Player") ? " player" : ""));
    };
    zoneProbe->onEnter = zoneProbe->onStay = zoneProbe->onExit = note;
    fishProbe->onEnter = fishProbe->onStay = note;
    Frame();
    EXPECT_THAT(seen, ElementsAre("zone sees Fish:Player player", "fish sees Zone:Hazard", "zone sees Crab:Enemy"));
    seen.clear();
    fish->tag = "Ghost";
    Frame();
    EXPECT_THAT(seen, ElementsAre("zone sees Fish:Ghost", "fish sees Zone:Hazard", "zone sees Crab:Enemy"));
    seen.clear();
    fish->tag = "Player";
    fish->transform().SetPosition({5, 0, 0});
    Frame();
    EXPECT_THAT(seen, ElementsAre("zone sees Fish:Player player", "zone sees Crab:Enemy"));
}

TEST_F(TriggerEvents, EnabledInsideAVolumeEntersAtTheNextStep) {
    SetUpZoneAndFish();
    fishCircle->SetEnabled(false);
    Frame();
    EXPECT_THAT(TakeLog(), IsEmpty());
    fishCircle->SetEnabled(true);
    EXPECT_THAT(TakeLog(), IsEmpty());
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));

    // A new object made inside the zone, too.
    GameObject& crab = Object("Crab", {0, 0});
    Add<CircleCollider2D>(crab);
    Probe(crab, "crab");
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Crab", "crab enter Zone", "fish enter Crab", "crab enter Fish",
                                       "zone stay Fish", "fish stay Zone"));
}

TEST_F(TriggerEvents, DisablingAndEnablingBetweenStepsChangesNothing) {
    SetUpZoneAndFish();
    Frame();
    TakeLog();
    fishCircle->SetEnabled(false);
    fishCircle->SetEnabled(true);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone stay Fish", "fish stay Zone"));
}

TEST_F(TriggerEvents, CollidersOfOneObjectNeverTouchEachOther) {
    GameObject& body = Object("Body", {0, 0});
    auto& head = Add<CircleCollider2D>(body);
    auto& tail = Add<BoxCollider2D>(body);
    Probe(body, "body");
    GameObject& fin = Object("Fin", {0.3f, 0}, &body.transform());  // a child object is another object
    auto& finCircle = Add<CircleCollider2D>(fin);
    Frame();
    EXPECT_FALSE(head.IsTouching(tail));
    EXPECT_EQ(head.touchingCount(), 1);
    EXPECT_EQ(tail.touchingCount(), 1);
    EXPECT_EQ(finCircle.touchingCount(), 2);
    EXPECT_THAT(TakeLog(), ElementsAre("body enter Fin", "body enter Fin"));  // once per collider of Body
}

// Enter and exit pair up on both sides when the zone's callback destroys the fish it met, and a third
// collider touching the fish meets it as it goes.
TEST_F(TriggerEvents, CallbackDestroyingTheOtherSideIsSafe) {
    SetUpZoneAndFish();
    GameObject& crab = Object("Crab", {0.6f, 0});
    auto& crabCircle = Add<CircleCollider2D>(crab);
    crabCircle.radius = 0.2f;
    Probe(crab, "crab");
    zoneProbe->onEnter = [&](TriggerProbe&, Collider2D& other) {
        if (other.gameObject().name == "Fish") world.Destroy(&other.gameObject());
    };
    Frame();
    // The fish is marked at once: it hears nothing more, and its contacts end as it goes at the frame's end.
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "zone enter Crab", "crab enter Zone", "crab enter Fish",
                                       "zone exit Fish", "crab exit Fish"));
    EXPECT_EQ(physics.touchingPairCount(), 1u);
    EXPECT_EQ(crabCircle.touchingCount(), 1);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone stay Crab", "crab stay Zone"));
}

TEST_F(TriggerEvents, CallbackDestroyingTheOtherSideImmediatelyIsSafe) {
    SetUpZoneAndFish();
    GameObject& crab = Object("Crab", {0.6f, 0});
    auto& crabCircle = Add<CircleCollider2D>(crab);
    crabCircle.radius = 0.2f;
    Probe(crab, "crab");
    Probe(*fish, "fish2");
    zoneProbe->onEnter = [&](TriggerProbe&, Collider2D& other) {
        if (other.gameObject().name == "Fish") world.DestroyImmediate(&other.gameObject());
    };
    Frame();
    const auto lines = TakeLog();
    // The fish is freed inside the zone's callback: its exits go out at once, and nothing reaches or
    // mentions it afterwards.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "zone enter Fish");
    EXPECT_EQ(lines[1], "zone exit Fish");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "crab exit Fish"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "crab enter Fish"), 0);
    for (const auto& l : lines) EXPECT_EQ(l.find("fish"), std::string::npos) << l;
    EXPECT_TRUE(zoneBox->IsTouching(crabCircle));
    EXPECT_EQ(physics.touchingPairCount(), 1u);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone stay Crab", "crab stay Zone"));
}

TEST_F(TriggerEvents, CallbackDisablingEitherSideEndsTheContactAtTheNextStep) {
    SetUpZoneAndFish();
    fishProbe->onEnter = [&](TriggerProbe&, Collider2D& other) { other.SetEnabled(false); };
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone exit Fish", "fish exit Zone"));
    zoneBox->SetEnabled(true);
    fishProbe->onEnter = [&](TriggerProbe& self, Collider2D&) { self.SetEnabled(false); };
    zoneProbe->onEnter = [&](TriggerProbe&, Collider2D&) { fishCircle->SetEnabled(false); };
    Frame();
    // The zone's callback disabled the fish's collider; the fish's probe still hears the enter.
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone exit Fish"));  // the fish's probe disabled itself
}

TEST_F(TriggerEvents, EventsComeExitsFirstThenEntersThenStaysInRegistrationOrder) {
    std::vector<GameObject*> g;
    for (const char* name : {"A", "B", "C", "D"}) {
        g.push_back(&Object(name, {0, 0}));
        Add<CircleCollider2D>(*g.back());
        std::string id = name;
        id[0] = static_cast<char>(std::tolower(id[0]));
        Probe(*g.back(), id);
    }
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("a enter B", "b enter A", "a enter C", "c enter A", "a enter D", "d enter A",
                                       "b enter C", "c enter B", "b enter D", "d enter B", "c enter D", "d enter C"));
    g[1]->transform().SetPosition({5, 0, 0});
    GameObject& e = Object("E", {0, 0});
    Add<CircleCollider2D>(e);
    Probe(e, "e");
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("a exit B", "b exit A", "b exit C", "c exit B", "b exit D", "d exit B",
                                       "a enter E", "e enter A", "c enter E", "e enter C", "d enter E", "e enter D",
                                       "a stay C", "c stay A", "a stay D", "d stay A", "c stay D", "d stay C"));
}

// Deliveries follow the object's behaviours as they are now: disabled ones are skipped, added ones
// heard from, and ones destroyed gone, even when a removal and an addition leave as many components.
TEST_F(TriggerEvents, ReceiversFollowTheObjectsBehaviours) {
    SetUpZoneAndFish();
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));
    zoneProbe->SetEnabled(false);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("fish stay Zone"));
    zoneProbe->SetEnabled(true);
    Probe(*zone, "late");
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone stay Fish", "late stay Fish", "fish stay Zone"));
    world.Destroy(zoneProbe);  // freed at the end of this frame
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("late stay Fish", "fish stay Zone"));
    Probe(*zone, "later");
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("late stay Fish", "later stay Fish", "fish stay Zone"));
    fish->SetActive(false);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("late exit Fish", "later exit Fish"));
}

// Inside a callback: a sibling disabled or freed there hears nothing more of that event, and one added
// there hears the events after it.
TEST_F(TriggerEvents, ReceiversChangedInsideACallbackCountFromTheNextCall) {
    SetUpZoneAndFish();
    auto& zone2 = Probe(*zone, "zone2");
    auto& zone3 = Probe(*zone, "zone3");
    GameObject& crab = Object("Crab", {-0.5f, 0});
    Add<CircleCollider2D>(crab).radius = 0.25f;
    Frame();
    TakeLog();
    bool added = false;
    zoneProbe->onStay = [&](TriggerProbe&, Collider2D&) {
        zone2.SetEnabled(false);
        if (!std::exchange(added, true)) Probe(*zone, "late");
    };
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone stay Fish", "zone3 stay Fish", "fish stay Zone", "zone stay Crab",
                                       "zone3 stay Crab", "late stay Crab"));
    bool freed = false;
    zoneProbe->onStay = [&](TriggerProbe&, Collider2D&) {
        if (!std::exchange(freed, true)) world.DestroyImmediate(&zone3);
    };
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone stay Fish", "late stay Fish", "fish stay Zone", "zone stay Crab",
                                       "late stay Crab"));
}

// Under churn (moving, disabled and re-enabled colliders, pair records freed and reused), each step's
// events come exits, enters, stays, each by the pair's registration orders, the lower side first, and
// every contact runs enter, stays, exit.
TEST_F(TriggerEvents, OrderStaysByRegistrationUnderChurn) {
    constexpr int kCount = 12;
    std::vector<GameObject*> objects;
    std::vector<CircleCollider2D*> circles;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-2.f, 2.f), nudge(-0.4f, 0.4f), chance(0.f, 1.f);
    for (int i = 0; i < kCount; ++i) {
        objects.push_back(&Object("O" + std::to_string(i), {place(rng), place(rng)}));
        circles.push_back(&Add<CircleCollider2D>(*objects.back()));
        circles.back()->radius = 0.6f;
        Probe(*objects.back(), "o" + std::to_string(i));
    }
    std::set<std::pair<int, int>> touching;
    std::size_t events = 0;
    for (int frame = 0; frame < 150; ++frame) {
        for (int i = 0; i < kCount; ++i) {
            const glm::vec3 p = objects[static_cast<std::size_t>(i)]->transform().position();
            objects[static_cast<std::size_t>(i)]->transform().SetPosition(
                {std::clamp(p.x + nudge(rng), -2.f, 2.f), std::clamp(p.y + nudge(rng), -2.f, 2.f), 0.f});
            if (chance(rng) < 0.05f) circles[static_cast<std::size_t>(i)]->SetEnabled(!circles[static_cast<std::size_t>(i)]->enabled());
        }
        Frame();
        const auto lines = TakeLog();
        ASSERT_EQ(lines.size() % 2, 0u) << "frame " << frame;
        std::tuple<int, int, int> last{-1, -1, -1};
        for (std::size_t k = 0; k < lines.size(); k += 2) {
            std::istringstream first(lines[k]), second(lines[k + 1]);
            std::string selfA, kindA, otherA, selfB, kindB, otherB;
            first >> selfA >> kindA >> otherA;
            second >> selfB >> kindB >> otherB;
            const int a = std::stoi(selfA.substr(1)), b = std::stoi(selfB.substr(1));
            ASSERT_EQ(kindA, kindB) << lines[k] << " / " << lines[k + 1];
            ASSERT_EQ(otherA, "O" + std::to_string(b)) << lines[k];
            ASSERT_EQ(otherB, "O" + std::to_string(a)) << lines[k + 1];
            ASSERT_LT(a, b) << "lower side first: " << lines[k];
            const int kind = kindA == "exit" ? 0 : kindA == "enter" ? 1 : 2;
            const std::tuple<int, int, int> now{kind, a, b};
            ASSERT_LT(last, now) << "frame " << frame << ": " << lines[k];
            last = now;
            const bool known = touching.count({a, b}) > 0;
            if (kind == 1) {
                ASSERT_FALSE(known) << lines[k];
                touching.insert({a, b});
            } else {
                ASSERT_TRUE(known) << lines[k];
                if (kind == 0) touching.erase({a, b});
            }
            ++events;
        }
        ASSERT_EQ(touching.size(), physics.touchingPairCount()) << "frame " << frame;
    }
    EXPECT_GT(events, 500u);
}

TEST_F(TriggerEvents, StepFromInsideACallbackIsRefused) {
    SetUpZoneAndFish();
    zoneProbe->onEnter = [&](TriggerProbe&, Collider2D&) { physics.Step(); };
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("zone enter Fish", "fish enter Zone"));
    EXPECT_THAT(Errors(), ElementsAre(::testing::HasSubstr("ignored")));
}

TEST(PhysicsWorldLifetime, AdoptsCollidersEnabledBeforeItExisted) {
    Debug::SetEcho(false);
    World world;
    ASSERT_EQ(PhysicsWorld2D::Current(), nullptr);
    auto* a = GameObject::Create("A")->AddComponent<CircleCollider2D>();
    auto* b = GameObject::Create("B")->AddComponent<CircleCollider2D>();
    GameObject* off = GameObject::Create("Off");
    off->AddComponent<CircleCollider2D>()->SetEnabled(false);
    EXPECT_EQ(a->physicsWorld(), nullptr);
    PhysicsWorld2D physics;
    EXPECT_EQ(PhysicsWorld2D::Current(), &physics);
    EXPECT_EQ(physics.colliderCount(), 2u);
    physics.Step();
    EXPECT_TRUE(a->IsTouching(*b));
}

TEST(PhysicsWorldLifetime, CollidersOutliveTheirPhysicsWorldSafely) {
    Debug::SetEcho(false);
    World world;
    auto physics = std::make_unique<PhysicsWorld2D>();
    GameObject* ga = GameObject::Create("A");
    auto* a = ga->AddComponent<CircleCollider2D>();
    auto* b = GameObject::Create("B")->AddComponent<CircleCollider2D>();
    physics->Step();
    ASSERT_EQ(a->touchingCount(), 1);
    physics.reset();
    EXPECT_EQ(PhysicsWorld2D::Current(), nullptr);
    EXPECT_EQ(a->physicsWorld(), nullptr);
    EXPECT_EQ(a->touchingCount(), 0);
    EXPECT_FALSE(a->IsTouching(*b));
    b->SetEnabled(false);
    world.Destroy(ga);
    world.Step(0.02f);
    // A later world takes them in again when they are next enabled.
    PhysicsWorld2D next;
    b->SetEnabled(true);
    EXPECT_EQ(b->physicsWorld(), &next);
}

}  // namespace

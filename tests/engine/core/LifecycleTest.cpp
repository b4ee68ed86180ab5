/*
 * Runs small object trees through a real world frame by frame and checks which callbacks they get,
 * and in what order. Probes write "id:Callback" lines into a shared log. The table-driven half
 * builds a scene from a scenario, marks every frame in the log and compares the whole transcript.
 * The fixture tests act on the world directly and also check time scaling, references, lookups,
 * reparenting and scene unloading. In both halves the log must be declared before the world, since
 * probes still write to it while the world is torn down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "Probe.h"

using namespace engine;
using enginetest::AddProbe;
using enginetest::Log;
using enginetest::Probe;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Sixty of these steps make one second of unscaled time, which the fixed-update counts below build
// on.
constexpr float kFrame = 1.f / 60.f;

// Drops log lines whose callback name is one of the kinds. The colon is part of the match, so
// "Update" removes "a:Update" but keeps "a:FixedUpdate"; "-- frame" markers have no colon and
// stay.
std::vector<std::string> Without(std::vector<std::string> lines, const std::vector<std::string>& kinds) {
    std::erase_if(lines, [&](const std::string& l) {
        return std::any_of(kinds.begin(), kinds.end(), [&](const std::string& k) { return l.ends_with(":" + k); });
    });
    return lines;
}

struct Scenario {
    const char* name;
    // Builds objects (the world is fresh) and may act between frames through `frame` callbacks.
    std::function<void(World&, Log&)> build;
    int frames;
    std::vector<std::string> expected;  // FixedUpdate and LateUpdate lines are left out
};

// GoogleTest finds this by argument-dependent lookup and prints the scenario's name when a case
// fails, instead of a dump of its bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class LifecycleScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(LifecycleScenario, DeliversCallbacksInOrder) {
    Debug::SetEcho(false);
    Log log;  // outlives the world, whose teardown still logs
    World world;
    // Building happens before the first marker, so callbacks delivered on creation appear ahead of
    // the first "-- frame" in the expected lists.
    GetParam().build(world, log);
    for (int i = 0; i < GetParam().frames; ++i) {
        log.Add("-- frame");
        world.Step(kFrame);
    }
    EXPECT_THAT(Without(log.lines, {"FixedUpdate", "LateUpdate"}), ElementsAreArray(GetParam().expected));
}

const Scenario kScenarios[] = {
    {"LoadedBatchAwakesAllBeforeAnyStart",
     [](World& w, Log& log) {
         // Between BeginLoad and EndLoad no callback is delivered, which is why "built" is the
         // first expected line although the probes were added earlier.
         w.BeginLoad();
         GameObject* a = GameObject::Create("A");
         AddProbe(*a, "a", log);
         GameObject* c = GameObject::Create("C", &a->transform());
         AddProbe(*c, "c", log);
         GameObject* b = GameObject::Create("B");
         // Being inactive when the load ends, B gets no Awake, so no "b:" line is expected at all.
         b->SetActive(false);
         AddProbe(*b, "b", log);
         log.Add("built");
         w.EndLoad();
     },
     2,
     {"built", "a:Awake", "a:OnEnable", "c:Awake", "c:OnEnable", "-- frame", "a:Start", "c:Start", "a:Update",
      "c:Update", "-- frame", "a:Update", "c:Update"}},

    {"InactiveObjectAwakesWhenFirstActivated",
     [](World&, Log& log) {
         GameObject* b = GameObject::Create("B");
         b->SetActive(false);
         Probe* p = AddProbe(*b, "b", log);
         GameObject* driver = GameObject::Create("Driver");
         Probe* d = AddProbe(*driver, "d", log);
         // B wakes in the frame that activates it but starts in the next one. From then on it
         // updates ahead of the driver, having been created first. The HasAwoken check limits the
         // activation to one frame.
         d->onUpdate = [b, p](Probe&) {
             if (!p->HasAwoken()) b->SetActive(true);
         };
     },
     3,
     {"d:Awake", "d:OnEnable", "-- frame", "d:Start", "d:Update", "b:Awake", "b:OnEnable", "-- frame", "b:Start",
      "b:Update", "d:Update", "-- frame", "b:Update", "d:Update"}},

    {"DisabledInAwakeGetsNoEnableNoStartUntilEnabled",
     [](World&, Log& log) {
         GameObject* a = GameObject::Create("A");
         // Assembled by hand because the onAwake hook has to be set before AddComponent, which may
         // deliver Awake at once; a hook set on AddProbe's result would come too late.
         auto p = std::make_unique<Probe>();
         p->id = "a";
         p->log = &log;
         p->onAwake = [](Probe& self) { self.SetEnabled(false); };
         Probe* raw = static_cast<Probe*>(a->AddComponent(std::move(p)));
         GameObject* other = GameObject::Create("O");
         Probe* o = AddProbe(*other, "o", log);
         // The counter is shared with the hook, which goes on running after this build function
         // has returned; capturing a local by reference would dangle.
         auto n = std::make_shared<int>(0);
         o->onUpdate = [raw, n](Probe&) {
             // Enabling in frame 2 gives OnEnable in that frame, while Start and the first Update
             // wait for frame 3.
             if (++*n == 2) raw->SetEnabled(true);
         };
     },
     3,
     {"a:Awake", "o:Awake", "o:OnEnable", "-- frame", "o:Start", "o:Update", "-- frame", "o:Update", "a:OnEnable",
      "-- frame", "a:Start", "a:Update", "o:Update"}},

    {"DestroyedInStartGetsNoUpdateAndItsSiblingNoStart",
     [](World&, Log& log) {
         GameObject* a = GameObject::Create("A");
         Probe* first = AddProbe(*a, "a1", log);
         AddProbe(*a, "a2", log);
         // Destroying the object in a1's Start also cancels a2's pending Start. At teardown both
         // probes get OnDisable before either gets OnDestroy.
         first->onStart = [](Probe& self) { Destroy(&self.gameObject()); };
     },
     2,
     {"a1:Awake", "a1:OnEnable", "a2:Awake", "a2:OnEnable", "-- frame", "a1:Start", "a1:OnDisable", "a2:OnDisable",
      "a1:OnDestroy", "a2:OnDestroy", "-- frame"}},

    {"DeactivationDisablesTheSubtreeAndReactivationDoesNotRestart",
     [](World&, Log& log) {
         GameObject* a = GameObject::Create("A");
         AddProbe(*a, "a", log);
         GameObject* c = GameObject::Create("C", &a->transform());
         AddProbe(*c, "c", log);
         auto n = std::make_shared<int>(0);
         GameObject* driver = GameObject::Create("D");
         Probe* d = AddProbe(*driver, "d", log);
         // Silences the driver from here on. Its Awake and OnEnable were already logged when it
         // was added, so just those two "d:" lines are expected.
         d->log = nullptr;
         // The driver updates last, so in frame 1 A and C have updated before they are disabled,
         // and in frame 2 they are enabled too late to update. Frame 3 shows Update again with no
         // second Start.
         d->onUpdate = [a, n](Probe&) {
             ++*n;
             if (*n == 1) a->SetActive(false);
             if (*n == 2) a->SetActive(true);
         };
     },
     3,
     {"a:Awake", "a:OnEnable", "c:Awake", "c:OnEnable", "d:Awake", "d:OnEnable", "-- frame", "a:Start", "c:Start",
      "a:Update", "c:Update", "a:OnDisable", "c:OnDisable", "-- frame", "a:OnEnable", "c:OnEnable", "-- frame", "a:Update", "c:Update"}},

    {"DisablingALaterBehaviourInUpdateSkipsItsUpdate",
     [](World&, Log& log) {
         GameObject* a = GameObject::Create("A");
         Probe* first = AddProbe(*a, "a", log);
         GameObject* b = GameObject::Create("B");
         Probe* second = AddProbe(*b, "b", log);
         // Both probes have started before the first Update runs, so "b:Start" is logged, but B is
         // disabled before its turn to update comes.
         first->onUpdate = [second](Probe&) { second->SetEnabled(false); };
     },
     1,
     {"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "-- frame", "a:Start", "b:Start", "a:Update", "b:OnDisable"}},

    {"ComponentAddedDuringUpdateStartsNextFrame",
     [](World&, Log& log) {
         GameObject* a = GameObject::Create("A");
         Probe* p = AddProbe(*a, "a", log);
         p->onUpdate = [&log](Probe& self) {
             // Adds a second probe only while there is exactly one; without the size check another
             // would be added on every update.
             if (!self.GetComponents<Probe>().empty() && self.GetComponents<Probe>().size() == 1)
                 AddProbe(self.gameObject(), "n", log);
         };
     },
     2,
     {"a:Awake", "a:OnEnable", "-- frame", "a:Start", "a:Update", "n:Awake", "n:OnEnable", "-- frame", "n:Start",
      "a:Update", "n:Update"}},

    {"DestroyingAComponentLeavesTheObject",
     [](World&, Log& log) {
         GameObject* a = GameObject::Create("A");
         Probe* p1 = AddProbe(*a, "a1", log);
         AddProbe(*a, "a2", log);
         // Destroying just the component spares its object: a2 still starts and updates. a1 gets
         // no Update, and its OnDisable and OnDestroy come after a2's Update in the same frame.
         p1->onStart = [](Probe& self) { Destroy(&self); };
     },
     2,
     {"a1:Awake", "a1:OnEnable", "a2:Awake", "a2:OnEnable", "-- frame", "a1:Start", "a2:Start", "a2:Update",
      "a1:OnDisable", "a1:OnDestroy", "-- frame", "a2:Update"}},

    {"InactiveObjectDestroyedGetsNoCallbacks",
     [](World&, Log& log) {
         GameObject* a = GameObject::Create("A");
         a->SetActive(false);
         AddProbe(*a, "a", log);
         // An object that never awoke gets neither OnDisable nor OnDestroy, which leaves the frame
         // marker alone in the log.
         Destroy(a);
     },
     1,
     {"-- frame"}},
};

// Scenario names become test name suffixes, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, LifecycleScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& param) { return std::string(param.param.name); });

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Debug::SetEcho(false); }
    Log log;  // outlives the world, whose teardown still logs
    World world;
};

TEST_F(LifecycleTest, FixedUpdateRunsOnScaledTimeAndStopsAtTimeScaleZero) {
    GameObject* a = GameObject::Create("A");
    AddProbe(*a, "a", log);
    auto fixedCount = [&] {
        return std::count(log.lines.begin(), log.lines.end(), std::string("a:FixedUpdate"));
    };
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    // One second of scaled time at a fixed step of 0.02 s gives 50 calls.
    EXPECT_EQ(fixedCount(), 50);

    log.Clear();
    Time::SetTimeScale(0.f);
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    EXPECT_EQ(fixedCount(), 0);
    // Update keeps running once per frame at scale zero; only the fixed steps stop.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), std::string("a:Update")), 60);

    log.Clear();
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    // Half speed turns 60 frames into 0.5 s of scaled time, hence 25 fixed steps.
    EXPECT_EQ(fixedCount(), 25);
}

TEST_F(LifecycleTest, DeltaTimeFollowsTheScaleAndIsTheFixedStepInsideFixedUpdate) {
    GameObject* a = GameObject::Create("A");
    Probe* p = AddProbe(*a, "a", log);
    // Negative starting values make the checks fail if a hook never runs.
    float inFixed = -1.f, inUpdate = -1.f;
    p->onFixedUpdate = [&](Probe&) { inFixed = Time::deltaTime(); };
    p->onUpdate = [&](Probe&) { inUpdate = Time::deltaTime(); };
    // At double speed a frame adds about 0.033 s, more than one fixed step, so three frames are
    // enough for FixedUpdate to run.
    Time::SetTimeScale(2.f);
    for (int i = 0; i < 3; ++i) world.Step(kFrame);
    EXPECT_FLOAT_EQ(inFixed, 0.02f);
    EXPECT_FLOAT_EQ(inUpdate, 2.f * kFrame);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), kFrame);
    EXPECT_EQ(Time::frameCount(), 3);
}

TEST_F(LifecycleTest, RefsReadEmptyOnceTheirTargetIsFreed) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    Ref<GameObject> rp = parent, rc = child;
    Ref<Probe> probe = AddProbe(*child, "c", log);
    Ref<Transform> rt = &child->transform();

    Destroy(parent);
    // Until the end of the frame the objects exist, but count as being destroyed.
    EXPECT_TRUE(rp && rc && probe);
    // A Ref tests true while its target still exists; IsAlive already turns false once Destroy has
    // been called.
    EXPECT_FALSE(rp.IsAlive());
    EXPECT_TRUE(probe->IsDestroying());
    world.Step(kFrame);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(probe);
    EXPECT_FALSE(rt);
    EXPECT_EQ(probe.get(), nullptr);
    EXPECT_EQ(world.behaviourCount(), 0u);
}

TEST_F(LifecycleTest, DestroyedObjectsAreGoneFromFindAndTheirSceneAtFrameEnd) {
    GameObject* a = GameObject::Create("A");
    AddProbe(*a, "a", log);
    GameObject* b = GameObject::Create("B");
    AddProbe(*b, "b", log);
    Destroy(a);
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 1u);  // a destroyed object is no longer found
    world.Step(kFrame);
    // Leaving the scene's root list takes until the end of the frame, unlike the lookup above, so
    // this is checked after Step.
    EXPECT_EQ(world.activeScene()->rootCount(), 1u);
    EXPECT_EQ(FindObjectOfType<Probe>()->id, "b");
}

TEST_F(LifecycleTest, FindSkipsInactiveUnlessAsked) {
    GameObject* a = GameObject::Create("A");
    GameObject* c = GameObject::Create("C", &a->transform());
    AddProbe(*c, "c", log);
    // Deactivating the parent is enough to hide C from the lookups, though C's own flag is never
    // touched.
    a->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(FindObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(a->GetComponentInChildren<Probe>(true), nullptr);
    // The upward search starts at C itself and finds its probe even while the hierarchy is
    // inactive.
    EXPECT_EQ(c->GetComponentInParent<Probe>(), c->GetComponent<Probe>());
    EXPECT_EQ(GameObject::Find("A/C"), nullptr);
    a->SetActive(true);
    EXPECT_EQ(GameObject::Find("A/C"), c);
    EXPECT_EQ(GameObject::Find("C"), c);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    GameObject* a = GameObject::Create("A");
    AddProbe(*a, "a", log);
    // Discards the Awake and OnEnable from creation, so the lists below hold just what reparenting
    // causes.
    log.Clear();
    a->transform().SetParent(&hidden->transform());
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_THAT(log.lines, ElementsAre("a:OnDisable"));
    a->transform().SetParent(nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_THAT(log.lines, ElementsAre("a:OnDisable", "a:OnEnable"));
}

TEST_F(LifecycleTest, KeptObjectsSurviveASceneUnload) {
    Scene& first = world.CreateScene("First");
    GameObject* kept = GameObject::Create("Kept");
    AddProbe(*kept, "k", log);
    GameObject* lost = GameObject::Create("Lost");
    AddProbe(*lost, "l", log);
    GameObject* child = GameObject::Create("Child", &lost->transform());
    world.DontDestroyOnLoad(*child);  // refused: only roots can be kept
    world.DontDestroyOnLoad(*kept);
    log.Clear();
    // Unloading delivers OnDisable and OnDestroy within the call, with no Step needed.
    world.UnloadScene(first);
    EXPECT_THAT(log.lines, ElementsAre("l:OnDisable", "l:OnDestroy"));
    EXPECT_EQ(world.activeScene(), nullptr);
    EXPECT_EQ(kept->scene(), &world.keptScene());
    EXPECT_EQ(FindObjectOfType<Probe>()->id, "k");
}

TEST_F(LifecycleTest, OnDestroyMayDestroyOthers) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Probe* pa = AddProbe(*a, "a", log);
    AddProbe(*b, "b", log);
    // B is destroyed while A's teardown is under way, and must still be torn down in that same
    // frame, after A.
    pa->onDestroy = [b](Probe&) { Destroy(b); };
    log.Clear();
    Destroy(a);
    world.Step(kFrame);
    // B is still alive when the frame starts, so its ordinary callbacks are filtered out to leave
    // the teardown order.
    EXPECT_THAT(Without(log.lines, {"FixedUpdate", "LateUpdate", "Update", "Start"}),
                ElementsAre("a:OnDisable", "a:OnDestroy", "b:OnDisable", "b:OnDestroy"));
    EXPECT_EQ(world.activeScene()->rootCount(), 0u);
}

}  // namespace

/*
 * Exercises the scene singleton base through small components placed in a test world, checking
 * what the lookup returns and how often initialisation runs. Adding a component runs its creation
 * step, which looks the component up and so initialises it; later Instance calls find the same
 * object. Results are read back through counters and through the log lines collected by Debug. The
 * log and the singleton registry are static and outlive a test, so the fixture clears them around
 * each one.
 */
#include "game/stage/SceneSingleton.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/stage/BehaviourWithInit.h"
#include "game/stage/SingletonRegistry.h"

namespace {

using engine::Debug;
using engine::GameObject;
using engine::World;

class Hub : public game::SceneSingleton<Hub> {
public:
    // The last test finds "_isInitialized" and "Instance" by these names, so both have to come
    // from this registration.
    static void Reflect(engine::TypeInfo<Hub>& t) { ReflectSceneSingleton(t); }
    int initCount = 0;

protected:
    void Init() override { ++initCount; }
};

// Supplies its own creation step, which replaces the duplicate check.
class QuietHub : public game::SceneSingleton<QuietHub> {
protected:
    // Being empty, this also skips the self lookup that initialises a Hub on creation.
    void Awake() override {}
};

// Asks for its own initialisation from inside it.
class ReentrantInit : public game::BehaviourWithInit {
public:
    int initCount = 0;

protected:
    void Init() override {
        // Counting comes before the nested request, so a second run would show as 2. The guard
        // must already be set when Init starts; set afterwards, this call would recurse without
        // end.
        ++initCount;
        InitIfNeeded();
    }
};

class SceneSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        // Taken after the reset, so lines logged by either step above are gone before a test
        // expects an empty log.
        Debug::TakeLines();
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the registry is reset
    // while the world still exists.
    void TearDown() override { game::SingletonRegistry::ResetAll(); }

    World world;
};

TEST_F(SceneSingletonTest, TheScenesHubIsFoundAndInitialisedOnce) {
    Hub* hub = GameObject::Create("GameManager")->AddComponent<Hub>();
    // The creation step already looked itself up, which initialised it.
    EXPECT_TRUE(hub->IsInitialized());
    // The count is 1 before the test has called Instance itself.
    EXPECT_EQ(hub->initCount, 1);

    EXPECT_EQ(Hub::Instance(), hub);
    EXPECT_EQ(Hub::Instance(), hub);
    EXPECT_EQ(hub->initCount, 1);
    EXPECT_TRUE(Debug::TakeLines().empty());
}

TEST_F(SceneSingletonTest, ScenesWithoutTheHubAnswerNullAndCreateNothing) {
    EXPECT_EQ(Hub::Instance(), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Hub>(true).size(), 0u);
    EXPECT_TRUE(Debug::TakeLines().empty());
}

TEST_F(SceneSingletonTest, AfterASceneChangeTheNewScenesHubIsFoundNotTheDestroyedOne) {
    engine::Scene& first = world.CreateScene("GameScene");
    world.SetActiveScene(&first);
    Hub* old = GameObject::Create("GameManager")->AddComponent<Hub>();
    ASSERT_EQ(Hub::Instance(), old);

    // From here on `old` points to a destroyed object and is not used again. The second scene has
    // the same name, so only the object can tell the two hubs apart.
    world.UnloadScene(first);
    EXPECT_EQ(Hub::Instance(), nullptr);

    world.SetActiveScene(&world.CreateScene("GameScene"));
    Hub* fresh = GameObject::Create("GameManager")->AddComponent<Hub>();
    EXPECT_EQ(Hub::Instance(), fresh);
    EXPECT_EQ(fresh->initCount, 1);
}

TEST_F(SceneSingletonTest, AHubBeingDestroyedCountsAsAbsentWithinTheSameFrame) {
    GameObject* oldHolder = GameObject::Create("Old");
    Hub* old = oldHolder->AddComponent<Hub>();
    ASSERT_EQ(Hub::Instance(), old);
    world.Destroy(oldHolder);

    // No frame is stepped after Destroy, so the old hub is still waiting for removal when this one
    // runs its duplicate check.
    Hub* next = GameObject::Create("New")->AddComponent<Hub>();
    EXPECT_EQ(Hub::Instance(), next);
    EXPECT_TRUE(Debug::TakeLines().empty());  // the dying hub is no duplicate
}

TEST_F(SceneSingletonTest, ASecondHubInTheScenesIsReportedAndBothStay) {
    Hub* first = GameObject::Create("UIGlobal")->AddComponent<Hub>();
    Hub* second = GameObject::Create("UIGlobal (1)")->AddComponent<Hub>();

    const auto lines = Debug::TakeLines();
    // Two hubs give one line: the first is created silently and the second reports. Stopping here
    // on failure also protects the indexing of lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Hub is duplicated");
    EXPECT_EQ(lines[0].level, Debug::Level::Error);
    EXPECT_EQ(Hub::Instance(), first);
    EXPECT_TRUE(second->enabled());
    EXPECT_EQ(world.FindObjectsOfType<Hub>().size(), 2u);
}

TEST_F(SceneSingletonTest, AnOwnCreationStepReplacesTheDuplicateCheck) {
    GameObject::Create("A")->AddComponent<QuietHub>();
    GameObject::Create("B")->AddComponent<QuietHub>();
    EXPECT_TRUE(Debug::TakeLines().empty());
}

TEST_F(SceneSingletonTest, InitRunsAtMostOnceEvenWhenItAsksForItself) {
    ReentrantInit* b = GameObject::Create("Holder")->AddComponent<ReentrantInit>();
    // Unlike Hub, a plain BehaviourWithInit is not initialised by being added; it waits for the
    // first request.
    EXPECT_FALSE(b->IsInitialized());
    b->InitIfNeeded();
    b->InitIfNeeded();
    EXPECT_EQ(b->initCount, 1);
    EXPECT_TRUE(b->IsInitialized());
}

TEST_F(SceneSingletonTest, TheDriverSeesTheInitialisationFlagAndTheAccessorOnTheHub) {
    Hub* hub = GameObject::Create("GameManager")->AddComponent<Hub>();
    auto initialised = engine::GetMember(*hub, "_isInitialized");
    // A failed lookup ends the test here with its message, before value() is read.
    ASSERT_TRUE(initialised) << initialised.error().message();
    EXPECT_EQ(initialised.value(), true);
    auto found = engine::GetMember(*hub, "Instance");
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_FALSE(found.value().is_null());
}

}  // namespace

// The registered name differs from the class name, yet the duplicate message is still expected to
// say "Hub".
FINBITE_REGISTER_COMPONENT_AS(Hub, "SceneSingletonTestHub")

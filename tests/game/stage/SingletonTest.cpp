/*
 * Checks how a Singleton<T> accessor finds, creates, reuses and finally refuses its one component.
 * The accessor keeps static state per type, so the fixture clears it through
 * SingletonRegistry::ResetAll around each test and gives each one a World of its own. Most tests
 * ask for Service::Instance() and compare the pointer, the owning scene and the log text. Reading
 * the log also empties it, so a bare Lines() call drops the output of the set-up before the step
 * under test.
 */
#include "game/stage/Singleton.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/stage/SingletonRegistry.h"

namespace {

using engine::Debug;
using engine::GameObject;
using engine::World;

class Service : public game::Singleton<Service> {
public:
    // Hands reflection over to the base. The driver test reads "applicationIsQuitting" on a
    // Service, although this class declares no such member itself.
    static void Reflect(engine::TypeInfo<Service>& t) { ReflectSingleton(t); }
};

// Asks for itself while it is being created, as a service that wires itself up in Awake would.
class SelfAskingService : public game::Singleton<SelfAskingService> {
public:
    // Runs while the outer Instance() call is still creating the object. Keeping the answer lets
    // the test compare it with what that outer call returns.
    void Awake() override { seenInAwake = Instance(); }
    SelfAskingService* seenInAwake = nullptr;
};

// Drains the debug log and keeps only the text of each line. A second call straight after returns
// an empty vector, which the tests use to show that a request logged nothing.
std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (auto& line : Debug::TakeLines()) out.push_back(std::move(line.text));
    return out;
}

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        // The reset comes before the log is drained, so lines it may write don't reach the test.
        game::SingletonRegistry::ResetAll();
        Debug::TakeLines();
    }
    // Runs while the world member still exists, since a fixture's members are destroyed after
    // TearDown. Whatever the world's own destruction does to the static state is cleared by the
    // next SetUp.
    void TearDown() override { game::SingletonRegistry::ResetAll(); }

    World world;
};

TEST_F(SingletonTest, FirstRequestCreatesAKeptObjectNamedAfterTheTypeAndLaterOnesReuseIt) {
    Service* first = Service::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "Service");
    EXPECT_EQ(first->gameObject().scene(), &world.keptScene());
    // Comparing the whole vector also proves that creation logs this one line and no other.
    EXPECT_EQ(Lines(), std::vector<std::string>{"[Singleton] An instance of Service is needed in the scene, so "
                                                "'Service (GameObject)' was created with DontDestroyOnLoad."});

    EXPECT_EQ(Service::Instance(), first);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(world.FindObjectsOfType<Service>().size(), 1u);
}

TEST_F(SingletonTest, SceneHeldInstanceIsUsedAndNotMadePersistent) {
    GameObject* holder = GameObject::Create("Audio");
    Service* placed = holder->AddComponent<Service>();
    Lines();

    EXPECT_EQ(Service::Instance(), placed);
    // The holder stays in the scene it was made in; being found by the accessor must not move it
    // to the kept scene.
    EXPECT_NE(holder->scene(), &world.keptScene());
    EXPECT_EQ(Lines(), std::vector<std::string>{"[Singleton] Using instance already created: Audio"});
}

TEST_F(SingletonTest, TwoInTheScenesAreReportedAndTheFirstIsUsed) {
    Service* a = GameObject::Create("A")->AddComponent<Service>();
    GameObject::Create("B")->AddComponent<Service>();
    Lines();

    // Both components are alive, and the one added first wins, so the choice depends on the order
    // of creation.
    EXPECT_EQ(Service::Instance(), a);
    EXPECT_EQ(Lines(), std::vector<std::string>{"[Singleton] Something went really wrong  - there should never be "
                                                "more than 1 singleton! Reopening the scene might fix it."});
    EXPECT_EQ(world.FindObjectsOfType<Service>().size(), 2u);  // nothing is destroyed
}

TEST_F(SingletonTest, DestroyingTheKeptServiceEndsItForTheRestOfTheRun) {
    Service* first = Service::Instance();
    ASSERT_NE(first, nullptr);
    world.Destroy(&first->gameObject());
    // One 60 Hz frame after Destroy, so that the object is gone before the checks.
    world.Step(1.f / 60);
    // Drops the destruction message, so that the empty log checked at the end speaks for the
    // refused request alone.
    Lines();

    EXPECT_TRUE(Service::IsApplicationQuitting());
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Service>().size(), 0u);  // nothing was recreated
    EXPECT_TRUE(Lines().empty());
}

TEST_F(SingletonTest, DestructionIsLoggedWithTheObjectName) {
    Service* first = Service::Instance();
    ASSERT_NE(first, nullptr);
    Lines();
    world.Destroy(&first->gameObject());
    world.Step(1.f / 60);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Destroyed singleton: Service"});
}

// The counterpart of destroying the kept object: a service placed in an ordinary scene goes with
// that scene without setting the quitting state, so the next request may create a new one.
TEST_F(SingletonTest, AServiceThatWentWithItsSceneIsRecreatedOnTheNextRequest) {
    engine::Scene& title = world.CreateScene("Title");
    world.SetActiveScene(&title);
    Service* placed = GameObject::Create("Audio")->AddComponent<Service>();
    ASSERT_EQ(Service::Instance(), placed);

    world.UnloadScene(title);
    world.SetActiveScene(&world.CreateScene("SelectScene"));

    EXPECT_FALSE(Service::IsApplicationQuitting());
    Service* again = Service::Instance();
    ASSERT_NE(again, nullptr);
    // The replacement goes to the kept scene even though "SelectScene" is active, because this
    // time the accessor created it itself.
    EXPECT_EQ(again->gameObject().scene(), &world.keptScene());
}

TEST_F(SingletonTest, ResetForgetsTheShutdownSoTheNextRequestCreatesAgain) {
    Service* first = Service::Instance();
    ASSERT_NE(first, nullptr);
    world.Destroy(&first->gameObject());
    world.Step(1.f / 60);
    // Confirms the refusing state first; without it the creation after the reset would prove
    // nothing.
    ASSERT_EQ(Service::Instance(), nullptr);

    game::SingletonRegistry::ResetAll();
    EXPECT_FALSE(Service::IsApplicationQuitting());
    Service* second = Service::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject().scene(), &world.keptScene());
}

TEST_F(SingletonTest, ARequestFromTheServicesOwnAwakeDoesNotDeadlockOrDuplicate) {
    SelfAskingService* service = SelfAskingService::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->seenInAwake, service);
    EXPECT_EQ(world.FindObjectsOfType<SelfAskingService>().size(), 1u);
}

// The threads start together to provoke a race on the first request. If two of them could create,
// the pointers would differ or the object count would exceed one.
TEST_F(SingletonTest, RequestsFromManyThreadsAtOnceCreateOneObject) {
    constexpr int kThreads = 8;
    std::atomic<int> ready = 0;
    // Sized up front, so each thread writes its own slot without a lock and nothing reallocates.
    // The slots are read only after the joins.
    std::vector<Service*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // A spin barrier: each thread counts itself in, then yields until all eight have
            // arrived, so that the Instance() calls overlap.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            seen[static_cast<std::size_t>(i)] = Service::Instance();
        });
    for (auto& t : threads) t.join();

    ASSERT_NE(seen[0], nullptr);
    for (Service* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(world.FindObjectsOfType<Service>().size(), 1u);
}

TEST_F(SingletonTest, TheDriverReadsTheAccessorStateOnTheService) {
    Service* service = Service::Instance();
    ASSERT_NE(service, nullptr);
    auto quitting = engine::GetMember(*service, "applicationIsQuitting");
    ASSERT_TRUE(quitting) << quitting.error().message();
    EXPECT_EQ(quitting.value(), false);
}

// A plain TEST without the fixture, because the fixture's member would bring a World into being.
TEST(SingletonWithoutWorld, AnswersNullInsteadOfCreating) {
    game::SingletonRegistry::ResetAll();
    // The precondition of the case: with a current World the request below could create an object.
    ASSERT_EQ(World::CurrentOrNull(), nullptr);
    EXPECT_EQ(Service::Instance(), nullptr);
}

}  // namespace

// The registered name differs from the class name, yet the object name and the log lines expected
// above still say "Service".
FINBITE_REGISTER_COMPONENT_AS(Service, "SingletonTestService")

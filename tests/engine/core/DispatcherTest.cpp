/*
 * Checks the queue that carries work from other threads to the main thread: Post adds a task from
 * anywhere, RunPending runs what is waiting on the calling thread and returns how many it took,
 * and Clear drops the rest. The first tests drive the queue by hand, and the last lets a Runtime
 * drain it, to pin down where in a frame the tasks run. Failures inside tasks are observed through
 * the Debug trace.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

using engine::Debug;
using engine::MainThreadDispatcher;

namespace {

// The queue is static and outlives a test. Tasks here capture locals by reference, so one left
// behind would touch dead variables if a later test ran it; hence the clearing on both sides.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadDispatcher::Clear();
        Debug::SetEcho(false);
        Debug::SetLogFile("");
        Debug::TakeLines();
    }
    void TearDown() override {
        MainThreadDispatcher::Clear();
        Debug::SetEcho(true);
    }
};

TEST_F(DispatcherTest, RunsPostedWorkInOrderOnTheCallingThread) {
    std::vector<int> ran;
    const auto main = std::this_thread::get_id();
    for (int i = 0; i < 5; ++i)
        MainThreadDispatcher::Post([&ran, i, main] {
            EXPECT_EQ(std::this_thread::get_id(), main);
            ran.push_back(i);
        });
    MainThreadDispatcher::Post({});  // ignored
    // The empty function isn't queued, so the count is 5 and not 6.
    EXPECT_EQ(MainThreadDispatcher::RunPending(), 5);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(MainThreadDispatcher::RunPending(), 0);
}

// Workers post while the main thread keeps draining; nothing is lost and each worker's order holds.
TEST_F(DispatcherTest, PostsFromManyThreadsAllRunInPerThreadOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                MainThreadDispatcher::Post([&seen, t, i] { seen[t].push_back(i); });
            // Raised only after the worker's last post, so once all eight have counted, nothing
            // more can arrive.
            ++finished;
        });
    int total = 0;
    while (finished < kThreads) total += MainThreadDispatcher::RunPending();
    for (auto& w : workers) w.join();
    // The last worker may post and finish between the loop's last drain and its check of the
    // counter. This call collects such leftovers.
    total += MainThreadDispatcher::RunPending();

    EXPECT_EQ(total, kThreads * kPerThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t{kPerThread}) << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << t;
    }
}

// RunPending takes only the tasks present when it starts, so the count is 2 although a third is
// queued meanwhile. A task that keeps posting itself therefore can't hold up the call forever.
TEST_F(DispatcherTest, WorkPostedWhileRunningWaitsForTheNextCall) {
    std::vector<std::string> ran;
    MainThreadDispatcher::Post([&] {
        ran.push_back("first");
        MainThreadDispatcher::Post([&] { ran.push_back("posted by first"); });
    });
    MainThreadDispatcher::Post([&] { ran.push_back("second"); });
    EXPECT_EQ(MainThreadDispatcher::RunPending(), 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(MainThreadDispatcher::RunPending(), 1);
    EXPECT_EQ(ran.back(), "posted by first");
}

TEST_F(DispatcherTest, ClearDropsPendingWork) {
    int runs = 0;
    MainThreadDispatcher::Post([&] { ++runs; });
    MainThreadDispatcher::Clear();
    EXPECT_EQ(MainThreadDispatcher::RunPending(), 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, AThrowingTaskIsLoggedAndTheRestStillRun) {
    int runs = 0;
    MainThreadDispatcher::Post([] { throw std::runtime_error("boom"); });
    MainThreadDispatcher::Post([&] { ++runs; });
    // The throwing task counts as run: 2 taken, though only one reached its increment.
    EXPECT_EQ(MainThreadDispatcher::RunPending(), 2);
    EXPECT_EQ(runs, 1);
    const auto lines = Debug::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Debug::Level::Error);
    EXPECT_NE(lines[0].text.find("boom"), std::string::npos);
}

// Counts its Updates and runs a test's action in them.
class UpdateCounter : public engine::Behaviour {
public:
    int updates = 0;
    std::function<void()> onUpdate;
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate();
    }
};

// Where posted work lands in the runtime's frame: on the main thread, at the dispatch point of the next
// frame (before its Updates), and never earlier, even when the post comes in the middle of a frame.
TEST_F(DispatcherTest, ThreadPostsRunOnTheMainThreadAtTheNextFrame) {
    engine::Runtime rt;
    auto* counter = engine::GameObject::Create("Counter")->AddComponent<UpdateCounter>();
    // Uses up frame 1, so the counter stands at one update before the first post.
    rt.StepFrames(1);

    struct Run {
        std::thread::id thread;
        std::int64_t frame;
        int updatesBefore;
        bool inFrame;
    };
    std::vector<Run> runs;
    auto post = [&] {
        std::thread worker([&] {
            MainThreadDispatcher::Post([&] {
                runs.push_back({std::this_thread::get_id(), engine::Time::frameCount(), counter->updates,
                                rt.world.isStepping()});
            });
        });
        // Joining makes the post complete before post() returns. Otherwise the task could arrive
        // in an earlier or later frame by chance.
        worker.join();
    };
    const auto main = std::this_thread::get_id();

    post();
    EXPECT_TRUE(runs.empty()) << "nothing runs between frames";
    rt.StepFrames(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].thread, main);
    EXPECT_EQ(runs[0].frame, 2);
    EXPECT_EQ(runs[0].updatesBefore, 1) << "before frame 2's Update";
    EXPECT_TRUE(runs[0].inFrame);

    // Posted from frame 3's Update: past this frame's dispatch point, so it waits for frame 4.
    counter->onUpdate = [&] {
        // Limited to frame 3, since a post from each Update would add further runs.
        if (engine::Time::frameCount() == 3) post();
    };
    rt.StepFrames(1);
    EXPECT_EQ(runs.size(), 1u);
    // Covers frames 4 and 5. Frame 4 runs the task after the three Updates of frames 1 to 3, and
    // frame 5 must add nothing.
    rt.StepFrames(2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].thread, main);
    EXPECT_EQ(runs[1].frame, 4);
    EXPECT_EQ(runs[1].updatesBefore, 3);
}

}  // namespace

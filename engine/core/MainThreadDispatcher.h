#pragma once
// MainThreadDispatcher: hands work from other threads (loaders, audio callbacks) to the main thread.
//
// Post() may be called from any thread. The frame loop calls RunPending() once per frame on the main
// thread; it runs, in posting order, the work posted before that call. Work posted while it runs
// (including by the work itself) waits for the next call, so a task that re-posts itself cannot stall
// a frame.

#include <functional>

namespace engine {

class MainThreadDispatcher {
public:
    static void Post(std::function<void()> work);  // an empty function is ignored

    // Runs the pending work on the calling thread; returns how many tasks ran. A task that throws is
    // logged as an error and the rest still run.
    static int RunPending();

    // Drops all pending work without running it (tests, shutdown).
    static void Clear();

    // How many tasks the last RunPending ran (a play recorder writes it down for each frame).
    static int LastRunCount();
    // For a replay: from now on RunPending runs exactly `count` tasks, waiting up to `timeoutSeconds`
    // for other threads to post that many (they answer in real time, which a replay cannot repeat);
    // work beyond them waits for a later call. LastCountMet is false if the time ran out first (what
    // there was then ran). A negative count goes back to running whatever is pending.
    static void SetNextCount(int count, double timeoutSeconds = 10.0);
    static bool LastCountMet();
};

}  // namespace engine

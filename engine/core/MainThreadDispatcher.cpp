/*
 * Keeps one process-wide queue behind a mutex. Post appends to it from any thread, and RunPending
 * takes a batch under the lock and runs it after letting go. SetNextCount switches RunPending from
 * taking whatever is there to waiting on the condition variable for a given number of tasks.
 */
#include "engine/core/MainThreadDispatcher.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"

namespace engine {

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::function<void()>> pending;
    int lastRun = 0;
    int nextCount = -1;  // < 0: whatever is pending
    double timeout = 10.0;
    bool met = true;
};

// Never destroyed: a worker thread may still post while the game shuts down.
Queue& Q() {
    static Queue* q = new Queue;
    return *q;
}

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> work) {
    if (!work) return;
    Queue& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.pending.push_back(std::move(work));
    }
    q.posted.notify_all();
}

// The batch's functions, with what they captured, are destroyed on the calling thread when this
// returns, not as each one finishes.
int MainThreadDispatcher::RunPending() {
    Queue& q = Q();
    std::vector<std::function<void()>> batch;
    {
        std::unique_lock lock(q.mutex);
        if (q.nextCount < 0) {
            batch.swap(q.pending);
        } else {
            const auto want = static_cast<std::size_t>(q.nextCount);
            // The wait releases the mutex, so other threads can post meanwhile. With a count of 3
            // and two tasks there at the timeout, met becomes false and both run. A count of 0 is
            // met at once and runs nothing.
            q.met = q.posted.wait_for(lock, std::chrono::duration<double>(q.timeout),
                                      [&] { return q.pending.size() >= want; });
            const std::size_t n = std::min(want, q.pending.size());
            batch.assign(std::make_move_iterator(q.pending.begin()),
                         std::make_move_iterator(q.pending.begin() + static_cast<std::ptrdiff_t>(n)));
            // Removes the moved-from entries from the front, so the remaining work keeps its
            // posting order.
            q.pending.erase(q.pending.begin(), q.pending.begin() + static_cast<std::ptrdiff_t>(n));
        }
        // Set before the tasks run, so a task that asks for LastRunCount gets the size of its own
        // batch.
        q.lastRun = static_cast<int>(batch.size());
    }
    // Run outside the lock: tasks post freely, and that work lands in the next batch.
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("main-thread task threw: ") + e.what());
        } catch (...) {
            Debug::LogError("main-thread task threw a non-standard exception");
        }
    }
    return static_cast<int>(batch.size());
}

int MainThreadDispatcher::LastRunCount() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.lastRun;
}

// The setting stays in force for every later RunPending until it is changed, not just for the next
// one.
void MainThreadDispatcher::SetNextCount(int count, double timeoutSeconds) {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.nextCount = count;
    q.timeout = timeoutSeconds;
}

bool MainThreadDispatcher::LastCountMet() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.met;
}

void MainThreadDispatcher::Clear() {
    Queue& q = Q();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.pending);
    }
    // Destroyed outside the lock, in case a captured object posts from its destructor.
}

}  // namespace engine

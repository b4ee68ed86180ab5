#include "engine/core/MainThreadDispatcher.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"

namespace engine {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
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
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(work));
}

int MainThreadDispatcher::RunPending() {
    Queue& q = Q();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.pending);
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

/*
 * Runs one job at a time for callers that block until it finishes. _job is the hand-over slot:
 * RunAndWait fills it with a pointer to the caller's function, and Loop runs that function and
 * clears the slot. In the threaded build _mutex guards _job and _stop, _wake signals the worker
 * and _done the waiting callers.
 */
#include "engine/platform/ServiceWorker.h"

#include <exception>
#include <string>

#include "engine/core/Debug.h"

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page without threads (one served without cross-origin isolation, as a phone on the local network
// gets it): the job runs at once on the calling thread, the answer still arriving through the same
// hand-over.
ServiceWorker::ServiceWorker() = default;
ServiceWorker::~ServiceWorker() { _stop = true; }

void ServiceWorker::RunAndWait(const std::function<void()>& job) {
    if (!job || _stop) return;
    _job = &job;
    Loop();
}

void ServiceWorker::Loop() {
    const std::function<void()>* job = _job;
    _job = nullptr;
    try {
        (*job)();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("service worker: a job threw: ") + e.what());
    } catch (...) {
        Debug::LogError("service worker: a job threw");
    }
}
#else
// _thread is the last member declared, so the mutex, conditions and flags exist before Loop starts
// using them.
ServiceWorker::ServiceWorker() : _thread([this] { Loop(); }) {}

ServiceWorker::~ServiceWorker() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void ServiceWorker::RunAndWait(const std::function<void()>& job) {
    if (!job) return;
    std::unique_lock lock(_mutex);
    // Another caller's job may still hold the slot; overwriting it would lose that job.
    _done.wait(lock, [this] { return _job == nullptr; });
    _job = &job;
    _wake.notify_all();
    // Compares with this job's address rather than null, since another caller may refill the slot
    // before this one wakes.
    _done.wait(lock, [this, &job] { return _job != &job; });
}

void ServiceWorker::Loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || _job != nullptr; });
        // Tested before _stop, so a job already handed over still runs before the thread ends.
        if (_job) {
            const std::function<void()>* job = _job;
            lock.unlock();
            try {
                (*job)();
            } catch (const std::exception& e) {
                Debug::LogError(std::string("service worker: a job threw: ") + e.what());
            } catch (...) {
                Debug::LogError("service worker: a job threw");
            }
            lock.lock();
            _job = nullptr;
            _done.notify_all();
            continue;
        }
        if (_stop) return;
    }
}

#endif

}  // namespace engine

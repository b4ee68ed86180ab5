#pragma once
// ServiceWorker: one thread of its own on which a local platform service gives its answers, as a vendor's
// service answers on its threads. RunAndWait hands the thread a job and waits until it has run, so the
// game's frames stay deterministic while the answer still comes from another thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class ServiceWorker {
public:
    ServiceWorker();
    ~ServiceWorker();
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // Runs `job` on the worker thread and returns once it has run. A job that throws is logged.
    void RunAndWait(const std::function<void()>& job);
    std::thread::id id() const { return _thread.get_id(); }

private:
    void Loop();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    const std::function<void()>* _job = nullptr;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace engine

#include "engine/platform/ServiceWorker.h"

#include <exception>
#include <string>

#include "engine/core/Debug.h"

namespace engine {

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
    _done.wait(lock, [this] { return _job == nullptr; });
    _job = &job;
    _wake.notify_all();
    _done.wait(lock, [this, &job] { return _job != &job; });
}

void ServiceWorker::Loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || _job != nullptr; });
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

}  // namespace engine

#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Frame times are sums of float steps; a wait of exactly n frames must not slip to n + 1.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
    if (s_current == this) s_current = nullptr;
}

Coroutine RoutineScheduler::Start(const std::shared_ptr<detail::Life>& owner, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    auto state = std::make_shared<detail::RoutineState>();
    state->id = _nextId++;
    state->owner = owner;
    state->root = std::move(routine);
    state->root._h.promise().state = state.get();
    state->resumePoint = state->root._h;
    _routines.push_back(state);
    _byOwner[owner.get()].push_back(state.get());
    Resume(*state);
    return Coroutine(state);
}

void RoutineScheduler::Kill(detail::RoutineState& s) {
    if (!s.finished) s.stopped = true;
    s.resumePoint = {};
    s.predicate = nullptr;
    s.root = Routine{};  // frees every frame of the chain, nested ones included
}

void RoutineScheduler::Stop(const Coroutine& coroutine) {
    auto s = coroutine._state.lock();
    if (!s || s->finished || s->stopped) return;
    s->stopped = true;
    // A routine that stops itself keeps running to its next wait; its frames are freed there.
    if (!s->running) Kill(*s);
}

void RoutineScheduler::StopAll(const detail::Life* owner) {
    const auto it = _byOwner.find(owner);
    if (it == _byOwner.end()) return;
    // By index: a routine that stops runs no code here, but the list may grow if one is started meanwhile.
    for (std::size_t i = 0; i < it->second.size(); ++i) {
        detail::RoutineState* s = it->second[i];
        if (s->finished || s->stopped) continue;
        s->stopped = true;
        if (!s->running) Kill(*s);
    }
}

void RoutineScheduler::StopEverything() {
    for (auto& s : _routines) {
        s->stopped = true;
        if (!s->running) Kill(*s);
    }
    if (_resumeDepth == 0) {
        _routines.clear();
        _byOwner.clear();
    }
}

void RoutineScheduler::Resume(detail::RoutineState& s) {
    auto h = s.resumePoint;
    s.resumePoint = {};
    s.kind = WaitKind::None;
    s.predicate = nullptr;
    s.running = true;
    ++_resumeDepth;
    h.resume();
    --_resumeDepth;
    s.running = false;
    if (s.finished || s.stopped) Kill(s);
}

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
    const std::size_t n = _routines.size();  // routines started during this pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<detail::RoutineState> keep = _routines[i];
        detail::RoutineState& s = *keep;
        if (s.finished || s.stopped || s.running || !s.resumePoint) continue;
        if (!IsAlive(s.owner)) {
            Kill(s);
            continue;
        }
        if (ready(s)) Resume(s);
    }
}

void RoutineScheduler::ResumeAfterFixedStep() {
    ResumeWhere([this](const detail::RoutineState& s) {
        return s.kind == WaitKind::FixedUpdate && _fixedSteps > s.fixedStep;
    });
}

void RoutineScheduler::ResumeAfterUpdate() {
    const std::int64_t frame = Time::frameCount();
    ResumeWhere([frame](const detail::RoutineState& s) {
        if (frame <= s.frame) return false;
        switch (s.kind) {
            case WaitKind::NextFrame: return true;
            case WaitKind::Seconds: return Time::time() + kTimeEpsilon >= s.until;
            case WaitKind::SecondsRealtime: return Time::realtimeSinceStartup() + kTimeEpsilon >= s.until;
            case WaitKind::Until: return !s.predicate || s.predicate();
            case WaitKind::While: return !s.predicate || !s.predicate();
            default: return false;
        }
    });
}

void RoutineScheduler::ResumeAtEndOfFrame() {
    ResumeWhere([](const detail::RoutineState& s) { return s.kind == WaitKind::EndOfFrame; });
}

void RoutineScheduler::Sweep() {
    if (_resumeDepth != 0) return;
    std::erase_if(_routines, [this](const auto& s) {
        if (!(s->finished || s->stopped) || s->running) return false;
        // Out of its owner's list before the state goes (the list holds plain pointers).
        if (auto it = _byOwner.find(s->owner.get()); it != _byOwner.end()) {
            std::erase(it->second, s.get());
            if (it->second.empty()) _byOwner.erase(it);
        }
        return true;
    });
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(_routines.begin(), _routines.end(),
                                                  [](const auto& s) { return !s->finished && !s->stopped; }));
}

std::size_t RoutineScheduler::OrphanCount() const {
    return static_cast<std::size_t>(std::count_if(_routines.begin(), _routines.end(), [](const auto& s) {
        return !s->finished && !s->stopped && (!s->owner || !IsAlive(s->owner));
    }));
}

}  // namespace engine

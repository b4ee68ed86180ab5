/*
 * Links routines that await one another into a chain and records on its shared RoutineState what
 * the chain waits for. Awaiting a routine moves control into the child, and the child's end moves
 * it back to the parent. A wait stores its kind and the innermost handle, then returns to the
 * scheduler, which later resumes from that handle.
 */
#include "engine/routine/Routine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    // A nested routine passes control straight to its parent. The root has no continuation, so its
    // end marks the whole chain finished and Resume then frees it.
    if (p.continuation) return p.continuation;
    if (p.state) p.state->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() const noexcept {
    // Exceptions never cross the frame loop: a routine that throws is a programming error.
    std::fputs("fatal: an exception escaped a routine\n", stderr);
    std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_h) _h.destroy();
        _h = other._h;
        other._h = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = _h.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    if (child.state) child.state->resumePoint = _h;
    return _h;
}

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineState* st = h.promise().state;
    if (!st) {
        std::fputs("fatal: a routine waited without being started by StartCoroutine\n", stderr);
        std::abort();
    }
    st->kind = kind;
    st->resumePoint = h;
    st->frame = Time::frameCount();
    st->predicate = std::move(predicate);
    if (kind == WaitKind::Seconds) st->until = Time::time() + seconds;
    if (kind == WaitKind::SecondsRealtime) st->until = Time::realtimeSinceStartup() + seconds;
    // With the count at 5, a wait begun inside step 5 records 4, so 5 > 4 lets it resume after
    // that step; begun outside, it records 5 and needs step 6.
    if (const RoutineScheduler* sched = RoutineScheduler::Current()) {
        // A wait begun inside a fixed step resumes at the end of that same step.
        st->fixedStep = sched->fixedStepCount() - (Time::inFixedTimeStep() ? 1 : 0);
    }
}
}  // namespace detail

bool Coroutine::IsRunning() const {
    auto s = _state.lock();
    return s && !s->finished && !s->stopped;
}

std::uint64_t Coroutine::id() const {
    auto s = _state.lock();
    return s ? s->id : 0;
}

// The predicate holds a weak pointer, so waiting does not keep the other chain alive. A freed
// chain or an empty handle counts as ended.
detail::WaitAwaiter Coroutine::operator co_await() const {
    return {WaitKind::Until, 0.0, [w = _state] {
                auto s = w.lock();
                return !s || s->finished || s->stopped;
            }};
}

}  // namespace engine

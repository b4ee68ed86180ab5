#pragma once
// Routines: timed behaviour written as C++20 coroutines.
//
//   Routine Fish::Wander() {
//       while (true) {
//           co_await WaitForSeconds(Random::Range(1.f, 3.f));
//           ChangeCourse();
//       }
//   }
//   StartCoroutine(Wander());
//
// A routine runs at once up to its first wait, then resumes at the point of the frame its wait names:
//   WaitForFixedUpdate      after the next fixed step (its FixedUpdate and trigger contacts);
//   NextFrame, WaitForSeconds, WaitForSecondsRealtime, WaitUntil, WaitWhile
//                           after Update, on a later frame than the one it waited in;
//   EndOfFrame              after rendering, in the same frame.
// `co_await Other()` runs another routine inside this one and goes on when it ends;
// `co_await handle` (a Coroutine returned by StartCoroutine) waits until that routine has ended.
// Scaled-time waits stop while the time scale is 0; real-time waits do not.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

namespace detail {
struct Life;
struct RoutineState;
}  // namespace detail

class RoutineScheduler;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;   // the chain this routine runs in
        std::coroutine_handle<> continuation;    // the routine awaiting this one, if nested
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        [[noreturn]] void unhandled_exception() const noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _h(other._h) { other._h = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.done(); }

    // Awaiting a routine from another routine runs it nested.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : _h(h) {}
    Handle _h{};
};

// What a suspended routine waits for.
enum class WaitKind : std::uint8_t { None, FixedUpdate, NextFrame, Seconds, SecondsRealtime, Until, While, EndOfFrame };

namespace detail {
struct RoutineState {
    std::uint64_t id = 0;
    std::shared_ptr<Life> owner;  // the behaviour that runs it
    Routine root;
    std::coroutine_handle<> resumePoint;  // innermost suspended routine of the chain
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    std::int64_t frame = 0;       // frame in which the wait began
    std::int64_t fixedStep = 0;   // fixed-step count when the wait began
    std::function<bool()> predicate;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};

// Common part of every wait: record it on the chain and suspend.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// A handle to a started routine: stop it, ask whether it still runs, or co_await it.
class Coroutine {
public:
    Coroutine() = default;
    bool IsRunning() const;
    std::uint64_t id() const;
    explicit operator bool() const { return IsRunning(); }

    detail::WaitAwaiter operator co_await() const;

private:
    friend class RoutineScheduler;
    explicit Coroutine(std::weak_ptr<detail::RoutineState> s) : _state(std::move(s)) {}
    std::weak_ptr<detail::RoutineState> _state;
};

inline detail::WaitAwaiter WaitForSeconds(float seconds) { return {WaitKind::Seconds, seconds, {}}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) { return {WaitKind::SecondsRealtime, seconds, {}}; }
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0.0, {}}; }
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0.0, {}}; }
inline detail::WaitAwaiter WaitForFixedUpdate() { return {WaitKind::FixedUpdate, 0.0, {}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) { return {WaitKind::Until, 0.0, std::move(predicate)}; }
inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) { return {WaitKind::While, 0.0, std::move(predicate)}; }

}  // namespace engine

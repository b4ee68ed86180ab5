#pragma once
// The world's routine scheduler: owns every running routine chain and resumes each at the point of the
// frame its wait names. A routine whose owner is destroyed, or that is stopped, has its frames freed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts the routine for the given owner and runs it up to its first wait.
    Coroutine Start(const std::shared_ptr<detail::Life>& owner, Routine routine);
    void Stop(const Coroutine& coroutine);
    void StopAll(const detail::Life* owner);
    void StopEverything();

    // Resumption points of the frame.
    void OnFixedStepBegin() { ++_fixedSteps; }
    void ResumeAfterFixedStep();
    void ResumeAfterUpdate();
    void ResumeAtEndOfFrame();
    // Frees stopped and finished chains; called at safe points of the frame.
    void Sweep();

    std::size_t RunningCount() const;
    // Running routines whose owner is destroyed or gone: none, between frames, unless a routine
    // outlived its object (the soak checks this).
    std::size_t OrphanCount() const;
    std::int64_t fixedStepCount() const { return _fixedSteps; }

    // The scheduler whose clock the waits read (set by the world that owns it).
    static RoutineScheduler* Current() { return s_current; }
    static void SetCurrent(RoutineScheduler* scheduler) { s_current = scheduler; }

private:
    void Resume(detail::RoutineState& s);
    static void Kill(detail::RoutineState& s);
    template <class Ready>
    void ResumeWhere(Ready ready);

    std::vector<std::shared_ptr<detail::RoutineState>> _routines;
    // The same routines by owner, so stopping one behaviour's routines (every time a behaviour is
    // disabled or destroyed) costs what it owns, not a pass over every routine in the world.
    std::unordered_map<const detail::Life*, std::vector<detail::RoutineState*>> _byOwner;
    std::uint64_t _nextId = 1;
    std::int64_t _fixedSteps = 0;
    int _resumeDepth = 0;
    static inline RoutineScheduler* s_current = nullptr;
};

}  // namespace engine

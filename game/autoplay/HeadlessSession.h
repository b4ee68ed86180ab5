#pragma once
// HeadlessSession: a fresh headless game for one play by a tool (a stage check, one autopilot run, the
// whole game from the title): the engine's runtime with the build list, the random generator seeded,
// the headless platform services and the app-wide ads and analytics service, made as the app makes them
// before its first scene. When it goes, the services and the runtime go first, then every app-wide
// accessor and event is put back to its first-use state and the input is let go of, so the next session
// in the same process starts as a new run of the game would. The saved store is the caller's (open it
// first; the session neither clears nor closes it).
//
// One at a time, main thread only.

#include <cstdint>
#include <memory>

#include "engine/input/ScriptedInput.h"

namespace engine {
class Runtime;
}

namespace game {

class LocalServices;

class HeadlessSession {
public:
    explicit HeadlessSession(std::uint64_t seed);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    engine::Runtime& runtime() { return *_runtime; }
    engine::ScriptedInput& input() { return _input; }
    // False when the build list could not be read (the error is in the log).
    bool ready() const { return _ready; }

private:
    engine::ScriptedInput _input;
    std::unique_ptr<engine::Runtime> _runtime;
    std::unique_ptr<LocalServices> _services;
    bool _ready = false;
};

}  // namespace game

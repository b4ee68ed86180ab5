/*
 * Holds one process-wide, mutex-guarded list of reset functions, which the Singleton<T> accessors
 * fill through Add and ResetAll runs in the order they were added. The two naming helpers share no
 * state with it.
 */
#include "game/stage/SingletonRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace game {

namespace {

struct Resets {
    std::mutex lock;
    std::vector<SingletonRegistry::ResetFunction> functions;
};

Resets& TheResets() {
    static Resets* resets = new Resets;  // never destroyed: accessors may be touched during shutdown
    return *resets;
}

}  // namespace

void SingletonRegistry::Add(ResetFunction reset) {
    if (!reset) return;
    Resets& r = TheResets();
    std::lock_guard guard(r.lock);
    // Function pointers compare by value, so adding one twice keeps a single entry.
    if (std::find(r.functions.begin(), r.functions.end(), reset) == r.functions.end())
        r.functions.push_back(reset);
}

void SingletonRegistry::ResetAll() {
    std::vector<ResetFunction> copy;
    {
        // Copied first: a reset takes its accessor's own lock, never this one.
        Resets& r = TheResets();
        std::lock_guard guard(r.lock);
        copy = r.functions;
    }
    // The list is unlocked here, so a reset may call Add without deadlocking; such an addition
    // waits for the next ResetAll.
    for (ResetFunction reset : copy) reset();
}

std::string SingletonRegistry::TypeName(const std::type_info& type) {
    return engine::detail::UnqualifiedName(engine::detail::Demangle(type));
}

std::string SingletonRegistry::StringForm(const engine::GameObject& object) {
    return object.name + " (GameObject)";
}

}  // namespace game

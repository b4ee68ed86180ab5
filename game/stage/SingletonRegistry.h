#pragma once
// SingletonRegistry: what the singleton accessors share whatever their type: the list of their reset
// functions, so a test can put every accessor back to its first-use state in one call, and the type and
// object names their log lines use.

#include <string>
#include <typeinfo>

namespace engine {
class GameObject;
}

namespace game {

class SingletonRegistry {
public:
    using ResetFunction = void (*)();

    // Adds an accessor's reset (each accessor adds itself once, on first use). Thread-safe.
    static void Add(ResetFunction reset);
    // Runs every reset added so far: no instance remembered, no shutdown flag set.
    static void ResetAll();

    // The type's own name without its namespace ("game::SoundManager" -> "SoundManager").
    static std::string TypeName(const std::type_info& type);
    // How an object reads in a log line: "SoundManager (GameObject)".
    static std::string StringForm(const engine::GameObject& object);
};

}  // namespace game

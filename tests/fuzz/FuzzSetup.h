#pragma once
// What every fuzz target shares: a quiet log that writes no file, and the game's assets as the
// resource root (so a fuzzed scene may instance the real prefabs).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"

namespace fuzz {

inline void Quiet() {
    static const bool done = [] {
        engine::Debug::SetEcho(false);
        engine::Debug::SetLogFile({});
        engine::Resources::SetRoots({FINBITE_SOURCE_ASSETS_DIR});
        return true;
    }();
    (void)done;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The debug trace keeps its last lines; empty it so a long run does not hold them.
inline void Forget() { engine::Debug::TakeLines(); }

}  // namespace fuzz

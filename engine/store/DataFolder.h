#pragma once
// DataFolder: where the player's saved data (prefs, log) lives.
//
// Resolved on every call, in this order: a folder set with Set() (the game's --data-dir option),
// else $FINBITE_DATA_DIR, else $XDG_DATA_HOME/finbite, else $HOME/.local/share/finbite.
// Empty environment values count as unset; a relative XDG_DATA_HOME is ignored, as the XDG rules ask.

#include <filesystem>

namespace engine {

class DataFolder {
public:
    // The folder the game saves into. It may not exist yet: call Ensure() before writing.
    static std::filesystem::path Path();

    // Use this folder instead of the environment's. A relative path is made absolute now, so a later
    // change of working directory does not move the player's data. An empty path clears the override.
    static void Set(const std::filesystem::path& path);

    // Creates the folder (and its parents) if missing. False if it is not there afterwards.
    static bool Ensure();

    // Forget any folder given to Set() (tests).
    static void Reset();
};

}  // namespace engine

#pragma once
// Prefs: the player's saved settings and progress, for game code.
//
//     Prefs::SetInt("best", score);
//     int best = Prefs::GetInt("best");
//
// A static front for one KeyValueStore. It opens DataFolder::Path()/prefs.db on first use (or the file
// given to Open), and reopens that default lazily after Close(). Every call reads or writes the database
// at once; Save() makes what was written durable (call it at checkpoints and on quit). Thread-safe.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/store/KeyValueStore.h"

namespace engine {

class Prefs {
public:
    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);
    static std::string GetString(std::string_view key, std::string_view def = "");

    // False (and an error in the log) if the value could not be written.
    static bool SetInt(std::string_view key, int value);
    static bool SetFloat(std::string_view key, float value);
    static bool SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static std::vector<KeyValueStore::Entry> Entries();
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    static bool Save();

    // Opens this file instead of the default (closing the one open).
    static KeyValueStore::OpenResult Open(const std::filesystem::path& path);
    // Closes the store (tests, shutdown); the next call opens the default file again.
    static void Close();
    static bool IsOpen();

    // DataFolder::Path() / "prefs.db".
    static std::filesystem::path DefaultPath();
};

}  // namespace engine

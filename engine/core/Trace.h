#pragma once
// Trace: what the player would have heard and seen, kept for tests and the game driver.
//
// Each channel is a list of JSON records, oldest first:
//   sounds      a clip started: {"name", "loop", "played", "source", "volume"} (+ "reason" when dropped)
//   vibrations  a vibration request
//   events      an analytics event
//   messages    a message box: {"title", "text"}
//   urls        an opened URL
//   scenes      a scene load
// Other channel names are accepted too, so a module can add its own without touching this file.
// Every channel keeps only its most recent kCapacity records, so a game that never reads its trace
// does not grow forever. Safe to call from any thread and at any point of shutdown (the state is never
// destroyed). Debug lines have their own trace (Debug::TakeLines).

#include <cstddef>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Trace {
public:
    static constexpr std::size_t kCapacity = 10000;

    // The channel names the engine and the game use; spelling them through these avoids a typo that
    // would quietly record into a channel nobody reads.
    static constexpr std::string_view kSounds = "sounds";
    static constexpr std::string_view kVibrations = "vibrations";
    static constexpr std::string_view kEvents = "events";
    static constexpr std::string_view kMessages = "messages";
    static constexpr std::string_view kUrls = "urls";
    static constexpr std::string_view kScenes = "scenes";

    // Appends a record; the oldest record of the channel goes once it holds kCapacity.
    static void Record(std::string_view channel, nlohmann::json entry);
    // The channel's records, oldest first, and empties the channel.
    static std::vector<nlohmann::json> Take(std::string_view channel);
    // The channel's records, oldest first, leaving them in place.
    static std::vector<nlohmann::json> Peek(std::string_view channel);
    // How many records the channel lost to the bound since it was last taken or cleared.
    static std::size_t Dropped(std::string_view channel);
    // Empties every channel.
    static void Clear();
};

}  // namespace engine

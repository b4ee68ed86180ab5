#pragma once
// Pitch: note names as recipes write them ("C4", "F#3", "Bb5"; A4 = 440 Hz, C4 = MIDI 60) and
// their frequencies in equal temperament.

#include <optional>
#include <string_view>

namespace engine::synth {

class Pitch {
public:
    // The MIDI number of a note name, or nothing when `name` is not one. Octaves -1..9.
    static std::optional<int> ParseNote(std::string_view name);
    static double MidiToHz(double midi);
};

}  // namespace engine::synth

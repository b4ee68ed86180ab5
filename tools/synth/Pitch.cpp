/*
 * Parses note names into MIDI numbers, and turns MIDI numbers into Hz through DetMath so the
 * result is repeatable.
 */
#include "tools/synth/Pitch.h"

#include "tools/synth/DetMath.h"

namespace engine::synth {

std::optional<int> Pitch::ParseNote(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitone[letter - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    bool negative = false;
    if (at < name.size() && name[at] == '-') {
        negative = true;
        ++at;
    }
    // Exactly one digit must remain; testing the length first keeps name[at] in bounds when a name
    // such as C# ends early.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return std::nullopt;
    const int octave = negative ? -(name[at] - '0') : name[at] - '0';
    if (octave < -1) return std::nullopt;
    // Bb5 gives (5 + 1) * 12 + 10 = 82.
    return (octave + 1) * 12 + semitone;
}

double Pitch::MidiToHz(double midi) { return 440.0 * DetMath::Exp2((midi - 69.0) / 12.0); }

}  // namespace engine::synth

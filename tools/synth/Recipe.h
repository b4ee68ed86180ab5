#pragma once
// Recipe: one sound clip as its text file describes it (docs/sound-recipes.md) — output format,
// instruments, and the notes they play, already laid out in time. Parsing checks everything a typo
// could break (unknown words, bad numbers, bars of the wrong length, notes of unknown instruments)
// and names the file, the line and the reason.

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/synth/Instrument.h"

namespace engine::synth {

class RecipeError : public std::runtime_error {
public:
    RecipeError(std::string source, int line, const std::string& reason);
    const std::string& source() const { return _source; }
    int line() const { return _line; }
    const std::string& reason() const { return _reason; }

private:
    std::string _source;
    int _line;
    std::string _reason;
};

// One note (or drum hit) to render.
struct NoteEvent {
    std::size_t instrument = 0;  // index into Recipe::instruments
    std::int64_t startFrame = 0;
    double hz = 0.0;
    double gateSeconds = 0.0;
    double velocity = 1.0;
    int midi = -1;  // the note's number, -1 for a hit at the instrument's own pitch
};

struct Recipe {
    std::string source;
    int rate = 44100;
    std::uint64_t seed = 1;
    bool loop = false;
    double peak = 0.9;
    double tempo = 0.0;            // beats per minute; 0 when nothing is sequenced
    std::int64_t frames = 0;       // the clip's length in samples
    std::vector<std::string> instrumentNames;
    std::vector<Instrument> instruments;
    std::vector<NoteEvent> events;

    double Seconds() const { return static_cast<double>(frames) / rate; }

    // Throws RecipeError. `source` names the text in messages ("SE_Button.txt").
    static Recipe Parse(std::string_view text, std::string_view source);
    static Recipe Load(const std::filesystem::path& file);
};

}  // namespace engine::synth

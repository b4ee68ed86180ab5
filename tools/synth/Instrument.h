#pragma once
// Instrument: how one sound is made — oscillator, envelope, pitch movement, filters and effects —
// set from a recipe's `key=value` words (see docs/sound-recipes.md for every key).

#include <string>
#include <string_view>

namespace engine::synth {

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class Curve { Exp, Linear };
enum class FilterMode { Low, Band, High };

// A value that may move over a note: "800" holds, "800>3000" glides from the first to the second.
struct Ramp {
    double from = 0.0;
    double to = 0.0;
    bool Moves() const { return from != to; }
};

struct Instrument {
    Wave wave = Wave::Sine;
    Ramp freq;            // Hz; 0 = none (a drum hit must then set one; noise plays white)
    double sweep = 0.0;   // seconds the ramps take; 0 = the note's held length
    double pulseWidth = 0.5;
    double attack = 0.005, decay = 0.1, sustain = 1.0, release = 0.05;
    Curve curve = Curve::Exp;  // shape of decay and release
    double gain = 1.0;
    double dropSemitones = 0.0, dropTime = 0.02;  // a fast fall from above onto the pitch (kicks, pops)
    double vibratoRate = 0.0, vibratoCents = 0.0;
    double tremoloRate = 0.0, tremoloDepth = 0.0;
    double fmRatio = 0.0;  // sine phase modulator at this multiple of the pitch; 0 = off
    Ramp fmIndex;
    int unison = 1;        // copies of the oscillator spread over `detune` cents
    double detune = 0.0;
    double noise = 0.0;    // white noise mixed into a tonal wave
    Ramp lowpass, highpass;  // one-pole cutoffs in Hz; 0 = off
    Ramp resonant;           // state-variable filter cutoff in Hz; 0 = off
    double q = 0.7;
    FilterMode mode = FilterMode::Low;
    double drive = 0.0;      // soft-clip distortion amount; 0 = clean
    double echoTime = 0.0, echoFeedback = 0.0, echoMix = 0.0;
    double gate = 0.9;       // held fraction of a sequenced note's steps
    int transpose = 0;       // semitones added to every sequenced note

    // Applies one `key=value` word. Throws std::invalid_argument with a reason for an unknown key
    // or a malformed or out-of-range value. `like` is handled by the recipe, not here.
    void Set(std::string_view key, std::string_view value);
    // Seconds a note keeps sounding after it is released (envelope release plus echoes).
    double TailSeconds() const;
};

}  // namespace engine::synth

/*
 * Turns the text of one key=value setting into checked instrument fields. Set picks the field by
 * key and passes the text to the helpers: Number for plain values, RampOf for a value or a glide,
 * Pair for parts joined by colons. What the helpers refuse goes through Bad, which throws with the
 * key and the text quoted. TailSeconds later derives from the stored release and echo fields how
 * long a note lasts past its gate.
 */
#include "tools/synth/Instrument.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tools/synth/DetMath.h"
#include "tools/synth/Pitch.h"

namespace engine::synth {

namespace {

[[noreturn]] void Bad(std::string_view key, std::string_view value, std::string_view why) {
    throw std::invalid_argument(std::string(key) + "=" + std::string(value) + ": " + std::string(why));
}

double Number(std::string_view key, std::string_view text, double lo, double hi) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so 12abc fails; from_chars also reads inf and nan, which
    // the finite test turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        Bad(key, text, "not a number");
    if (v < lo || v > hi) {
        char range[96];
        std::snprintf(range, sizeof range, "out of range %g..%g", lo, hi);
        Bad(key, text, range);
    }
    return v;
}

// A frequency: Hz or a note name.
double Frequency(std::string_view key, std::string_view text) {
    // Notes are tried first; they start with a capital letter A to G, so no decimal number is
    // mistaken for one.
    if (const auto midi = Pitch::ParseNote(text)) return Pitch::MidiToHz(*midi);
    return Number(key, text, 0.0, 20000.0);
}

Ramp RampOf(std::string_view key, std::string_view text, bool frequency, double lo, double hi) {
    const std::size_t gt = text.find('>');
    // Reads one end of the ramp. The limits lo and hi matter only for plain numbers, as Frequency
    // has its own range; frequency callers therefore pass 0, 0.
    const auto one = [&](std::string_view part) {
        return frequency ? Frequency(key, part) : Number(key, part, lo, hi);
    };
    // A single value becomes a ramp with equal ends, and here a frequency of 0 is still allowed.
    if (gt == std::string_view::npos) {
        const double v = one(text);
        return {v, v};
    }
    Ramp r{one(text.substr(0, gt)), one(text.substr(gt + 1))};
    // Frequencies glide exponentially, so both ends must be above zero.
    if (frequency && (r.from <= 0.0 || r.to <= 0.0)) Bad(key, text, "a glide needs two frequencies above 0");
    return r;
}

// "a:b" or "a:b:c" with each part in range.
void Pair(std::string_view key, std::string_view text, double* out[], const double lo[], const double hi[],
          int parts) {
    std::string_view rest = text;
    for (int i = 0; i < parts; ++i) {
        const std::size_t colon = rest.find(':');
        const bool last = i + 1 == parts;
        // A colon must follow every part but the last: for two parts, 5 lacks one and 5:6:7 has
        // one too many.
        if (last != (colon == std::string_view::npos)) {
            Bad(key, text, "expected " + std::to_string(parts) + " values separated by ':'");
        }
        *out[i] = Number(key, rest.substr(0, colon), lo[i], hi[i]);
        if (!last) rest.remove_prefix(colon + 1);
    }
}

}  // namespace

// Changes only the fields that belong to the key, so repeated calls build on earlier values. A
// value in several parts is stored part by part, so after a throw the instrument may be half
// changed.
void Instrument::Set(std::string_view key, std::string_view v) {
    if (key == "wave") {
        if (v == "sine") wave = Wave::Sine;
        else if (v == "square") wave = Wave::Square;
        else if (v == "saw") wave = Wave::Saw;
        else if (v == "triangle") wave = Wave::Triangle;
        else if (v == "noise") wave = Wave::Noise;
        else Bad(key, v, "expected sine, square, saw, triangle or noise");
    } else if (key == "freq") {
        freq = RampOf(key, v, true, 0, 0);
    } else if (key == "sweep") {
        sweep = Number(key, v, 0.0, 60.0);
    } else if (key == "pw") {
        pulseWidth = Number(key, v, 0.05, 0.95);
    } else if (key == "attack") {
        attack = Number(key, v, 0.0, 30.0);
    } else if (key == "decay") {
        decay = Number(key, v, 0.0, 30.0);
    } else if (key == "sustain") {
        sustain = Number(key, v, 0.0, 1.0);
    } else if (key == "release") {
        release = Number(key, v, 0.0, 30.0);
    } else if (key == "curve") {
        if (v == "exp") curve = Curve::Exp;
        else if (v == "linear") curve = Curve::Linear;
        else Bad(key, v, "expected exp or linear");
    } else if (key == "gain") {
        gain = Number(key, v, 0.0, 8.0);
    } else if (key == "drop") {
        // The arrays match each target with its limits in the order the parts are written: 12:0.05
        // sets 12 semitones and 0.05 seconds.
        double* out[] = {&dropSemitones, &dropTime};
        const double lo[] = {-48.0, 0.001}, hi[] = {48.0, 5.0};
        Pair(key, v, out, lo, hi, 2);
    } else if (key == "vibrato") {
        double* out[] = {&vibratoRate, &vibratoCents};
        const double lo[] = {0.0, 0.0}, hi[] = {40.0, 1200.0};
        Pair(key, v, out, lo, hi, 2);
    } else if (key == "tremolo") {
        double* out[] = {&tremoloRate, &tremoloDepth};
        const double lo[] = {0.0, 0.0}, hi[] = {60.0, 1.0};
        Pair(key, v, out, lo, hi, 2);
    } else if (key == "fm") {
        // Only the first colon splits; the rest may be a glide, so 2:5>1 moves the index from 5 to
        // 1.
        const std::size_t colon = v.find(':');
        if (colon == std::string_view::npos) Bad(key, v, "expected RATIO:INDEX");
        fmRatio = Number(key, v.substr(0, colon), 0.0, 32.0);
        fmIndex = RampOf(key, v.substr(colon + 1), false, 0.0, 50.0);
    } else if (key == "unison") {
        unison = static_cast<int>(Number(key, v, 1.0, 4.0));
        // The cast cuts off a fraction, so comparing with the full value catches 2.5, which would
        // otherwise pass as 2.
        if (unison != Number(key, v, 1.0, 4.0)) Bad(key, v, "expected a whole number 1..4");
    } else if (key == "detune") {
        detune = Number(key, v, 0.0, 100.0);
    } else if (key == "noise") {
        noise = Number(key, v, 0.0, 1.0);
    } else if (key == "lowpass") {
        lowpass = RampOf(key, v, true, 0, 0);
    } else if (key == "highpass") {
        highpass = RampOf(key, v, true, 0, 0);
    } else if (key == "resonant") {
        resonant = RampOf(key, v, true, 0, 0);
    } else if (key == "q") {
        q = Number(key, v, 0.5, 30.0);
    } else if (key == "mode") {
        if (v == "low") mode = FilterMode::Low;
        else if (v == "band") mode = FilterMode::Band;
        else if (v == "high") mode = FilterMode::High;
        else Bad(key, v, "expected low, band or high");
    } else if (key == "drive") {
        drive = Number(key, v, 0.0, 50.0);
    } else if (key == "echo") {
        double* out[] = {&echoTime, &echoFeedback, &echoMix};
        const double lo[] = {0.001, 0.0, 0.0}, hi[] = {2.0, 0.9, 1.0};
        Pair(key, v, out, lo, hi, 3);
    } else if (key == "gate") {
        gate = Number(key, v, 0.05, 1.0);
    } else if (key == "transpose") {
        const double t = Number(key, v, -48.0, 48.0);
        transpose = static_cast<int>(t);
        if (transpose != t) Bad(key, v, "expected whole semitones");
    } else {
        throw std::invalid_argument("unknown instrument key '" + std::string(key) + "'");
    }
}

double Instrument::TailSeconds() const {
    double tail = release;
    // Feedback must be above 0 here because its logarithm is the divisor below; the limit of 0.9
    // in Set keeps that logarithm away from 0.
    if (echoTime > 0.0 && echoFeedback > 0.0 && echoMix > 0.0) {
        // Echoes until they fall below -60 dB, at most 4 s.
        const double repeats = DetMath::Log(0.001) / DetMath::Log(echoFeedback);
        // Feedback 0.5 needs 9.97 repeats, rounded up to 10; at 0.25 s apart they add 2.5 s.
        double echoes = echoTime * std::ceil(repeats);
        if (echoes > 4.0) echoes = 4.0;
        tail += echoes;
    } else if (echoTime > 0.0 && echoMix > 0.0) {
        tail += echoTime;  // one echo, no feedback
    }
    return tail;
}

}  // namespace engine::synth

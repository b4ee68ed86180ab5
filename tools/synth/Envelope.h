#pragma once
// Envelope: attack-decay-sustain-release loudness of one note. Attack rises linearly; decay and
// release follow a cubic curve (fast then gentle, like an exponential but reaching exactly zero) or
// a straight line (so two overlapping notes cross-fade at constant level, as a loop joint needs).

#include "tools/synth/Instrument.h"

namespace engine::synth {

class Envelope {
public:
    Envelope(const Instrument& instrument, double gateSeconds);

    // The level 0..1 at `t` seconds after the note starts; released at the gate.
    double Level(double t) const;

private:
    double Held(double t) const;
    double Shape(double remaining) const;

    double _attack, _decay, _sustain, _release;
    Curve _curve;
    double _gate;
    double _releaseFrom;
};

}  // namespace engine::synth

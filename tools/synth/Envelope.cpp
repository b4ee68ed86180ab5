/*
 * Works out a note's loudness at a given time directly, with no state carried between calls: Held
 * covers attack to sustain, and Level adds the release.
 */
#include "tools/synth/Envelope.h"

namespace engine::synth {

Envelope::Envelope(const Instrument& instrument, double gateSeconds)
    : _attack(instrument.attack),
      _decay(instrument.decay),
      _sustain(instrument.sustain),
      _release(instrument.release),
      _curve(instrument.curve),
      _gate(gateSeconds),
      _releaseFrom(0.0) {
    // A gate that ends early releases from the level reached: attack 0.1 and gate 0.05 start the
    // fall at 0.5.
    _releaseFrom = Held(_gate);
}

double Envelope::Shape(double remaining) const {
    return _curve == Curve::Exp ? remaining * remaining * remaining : remaining;
}

double Envelope::Held(double t) const {
    if (t < _attack) return t / _attack;
    const double intoDecay = t - _attack;
    // With a decay of 0 this returns first, so the division below never sees zero.
    if (intoDecay >= _decay) return _sustain;
    return _sustain + (1.0 - _sustain) * Shape(1.0 - intoDecay / _decay);
}

double Envelope::Level(double t) const {
    if (t < 0.0) return 0.0;
    if (t < _gate) return Held(t);
    const double intoRelease = t - _gate;
    if (intoRelease >= _release) return 0.0;
    return _releaseFrom * Shape(1.0 - intoRelease / _release);
}

}  // namespace engine::synth

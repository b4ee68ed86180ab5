/*
 * Produces one sample per call from a phase counted in turns, which Next reads first and advances
 * last. PolyBlep rounds the jumps of saw and square; sine and triangle have no jumps and go
 * without it.
 */
#include "tools/synth/Oscillator.h"

#include <cmath>

#include "tools/synth/DetMath.h"

namespace engine::synth {

namespace {

// The band-limited step correction for a discontinuity at phase 0, `t` turns into the cycle.
double PolyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

double Frac(double x) { return x - std::floor(x); }

}  // namespace

Oscillator::Oscillator(Wave wave, double pulseWidth, double startPhase, std::uint64_t seed)
    : _wave(wave), _pulseWidth(pulseWidth), _phase(Frac(startPhase)), _random(seed) {
    // Drawn in the body because _random is declared after _held and is not yet built when _held is
    // initialised.
    _held = _random.NextSigned();
}

double Oscillator::Next(double increment, double offset) {
    const double t = Frac(_phase + offset);
    // Capped at half a turn, so the two correction windows of PolyBlep cannot overlap.
    const double dt = increment < 0.5 ? increment : 0.5;
    double out = 0.0;
    switch (_wave) {
        case Wave::Sine: out = DetMath::SinTurns(t); break;
        case Wave::Saw: out = 2.0 * t - 1.0 - PolyBlep(t, dt); break;
        case Wave::Square:
            // Less the pulse's mean, so a narrow pulse carries no DC offset into the mix.
            out = (t < _pulseWidth ? 1.0 : -1.0) + PolyBlep(t, dt) - PolyBlep(Frac(t + 1.0 - _pulseWidth), dt) -
                  (2.0 * _pulseWidth - 1.0);
            break;
        // The quarter-turn shift starts the wave at 0 and rising, with its peak of 1 at t = 0.25.
        case Wave::Triangle: out = 1.0 - 4.0 * std::fabs(Frac(t + 0.25) - 0.5); break;
        case Wave::Noise:
            if (increment <= 0.0) {
                out = _random.NextSigned();
            } else {
                if (_phase + increment >= 1.0) _held = _random.NextSigned();
                out = _held;
            }
            break;
    }
    _phase = Frac(_phase + increment);
    return out;
}

}  // namespace engine::synth

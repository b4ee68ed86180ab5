/*
 * SetCutoff turns a frequency into three coefficients, and Process runs one sample through two
 * integrators whose state survives a cutoff change, so a sweep can retune between samples.
 */
#include "tools/synth/Svf.h"

#include "tools/synth/DetMath.h"

namespace engine::synth {

Svf::Svf(FilterMode mode, double q, int rate) : _mode(mode), _k(1.0 / q), _rate(rate) { SetCutoff(1000.0); }

void Svf::SetCutoff(double hz) {
    // At 44100 Hz the two limits below hold the cutoff between about 0.09 and 17640 Hz.
    double turns = hz / (2.0 * _rate);  // tan(pi * hz / rate) = tan(2 pi * turns)
    if (turns > 0.2) turns = 0.2;       // keep clear of Nyquist, where tan() runs off
    if (turns < 1e-6) turns = 1e-6;
    const double g = DetMath::SinTurns(turns) / DetMath::CosTurns(turns);
    _a1 = 1.0 / (1.0 + g * (g + _k));
    _a2 = g * _a1;
    _a3 = g * _a2;
}

double Svf::Process(double x) {
    const double v3 = x - _ic2;
    const double v1 = _a1 * _ic1 + _a2 * v3;
    const double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
    // Trapezoidal update: each integrator's state is mirrored around its new output.
    _ic1 = 2.0 * v1 - _ic1;
    _ic2 = 2.0 * v2 - _ic2;
    switch (_mode) {
        case FilterMode::Low: return v2;
        case FilterMode::Band: return v1;
        case FilterMode::High: return x - _k * v1 - v2;
    }
    return v2;
}

}  // namespace engine::synth

#include "tools/synth/OnePole.h"

#include "tools/synth/DetMath.h"

namespace engine::synth {

void OnePole::SetCutoff(double hz) {
    // The bilinear-free approximation w / (1 + w) stays stable up to Nyquist and needs no exp().
    const double w = 2.0 * DetMath::kPi * hz / _rate;
    _coefficient = w / (1.0 + w);
}

double OnePole::Process(double x) {
    _low += _coefficient * (x - _low);
    return _highPass ? x - _low : _low;
}

}  // namespace engine::synth

#pragma once
// Svf: a resonant state-variable filter (trapezoidal form, stable at any cutoff) with low, band and
// high outputs; a high q makes it whistle at the cutoff, which gives wah sweeps and bubbly resonances.

#include "tools/synth/Instrument.h"

namespace engine::synth {

class Svf {
public:
    Svf(FilterMode mode, double q, int rate);

    void SetCutoff(double hz);
    double Process(double x);

private:
    FilterMode _mode;
    double _k;
    int _rate;
    double _a1 = 0.0, _a2 = 0.0, _a3 = 0.0;
    double _ic1 = 0.0, _ic2 = 0.0;
};

}  // namespace engine::synth

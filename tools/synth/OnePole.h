#pragma once
// OnePole: a 6 dB/octave low- or high-pass filter, the gentle kind that dulls or thins a sound
// without ringing.

namespace engine::synth {

class OnePole {
public:
    OnePole(bool highPass, int rate) : _highPass(highPass), _rate(rate) {}

    void SetCutoff(double hz);
    double Process(double x);

private:
    bool _highPass;
    int _rate;
    double _coefficient = 1.0;
    double _low = 0.0;
};

}  // namespace engine::synth

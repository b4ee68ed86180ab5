#pragma once
// DetMath: the few transcendental functions the synthesizer needs, built from + - * / and exact
// library calls (floor, ldexp, frexp) only. The platform's sin/exp/log may differ in the last bit
// between library versions or be folded differently at compile time, and a single flipped bit can
// change a rounded sample; these give the same double on every IEEE-754 machine, so a recipe renders
// to the same bytes everywhere. Accuracy (~1e-9 relative) is far beyond what 16-bit output resolves.

namespace engine::synth {

class DetMath {
public:
    static constexpr double kPi = 3.14159265358979323846;
    static constexpr double kLn2 = 0.69314718055994530942;

    // sin(2*pi*turns): the phase is given in turns so oscillators never need to multiply by pi.
    static double SinTurns(double turns);
    static double CosTurns(double turns) { return SinTurns(turns + 0.25); }
    static double Exp(double x);
    // Natural logarithm; x must be > 0.
    static double Log(double x);
    static double Exp2(double x) { return Exp(x * kLn2); }
    // base^exponent for base > 0.
    static double Pow(double base, double exponent);
    // A smooth saturating curve close to tanh: odd, ±1 beyond |x| = 3, slope 1 at 0.
    static double SoftClip(double x);
};

}  // namespace engine::synth

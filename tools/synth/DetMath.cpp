/*
 * Evaluates sine, exponential and logarithm by shrinking the argument to a small range, summing a
 * series of fixed length there and scaling back. Pow chains Log and Exp, so it takes over Log's
 * need for a base above zero.
 */
#include "tools/synth/DetMath.h"

#include <cmath>

namespace engine::synth {

double DetMath::SinTurns(double turns) {
    double p = turns - std::floor(turns);  // [0, 1)
    double sign = 1.0;
    if (p >= 0.5) {
        // The second half turn mirrors the first: 0.7 turns becomes 0.2 with the sign flipped.
        sign = -1.0;
        p -= 0.5;
    }
    if (p > 0.25) p = 0.5 - p;  // fold onto the first quadrant
    const double x = p * (2.0 * kPi);
    const double x2 = x * x;
    // Taylor series to x^13: the error at pi/2 is below 1e-9.
    double s = 1.0 - x2 / 210.0 * (1.0 - x2 / 342.0 * (1.0 - x2 / 506.0));
    s = 1.0 - x2 / 42.0 * (1.0 - x2 / 72.0 * (1.0 - x2 / 110.0 * (1.0 - x2 / 156.0 * s)));
    s = 1.0 - x2 / 6.0 * (1.0 - x2 / 20.0 * s);
    return sign * x * s;
}

double DetMath::Exp(double x) {
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    // Nearest power of two: for x = 1, k is 1 and r about 0.307, so the result is 2 * e^0.307.
    const double k = std::floor(x / kLn2 + 0.5);
    const double r = x - k * kLn2;  // |r| <= ln2/2
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 14; ++n) {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double DetMath::Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
    // Brings m close to 1, where the series converges fast: 8 arrives as 0.5 * 2^4 and becomes 1 *
    // 2^3.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);  // |s| < 0.172
    const double s2 = s * s;
    double sum = 0.0;
    for (int n = 17; n >= 1; n -= 2) sum = sum * s2 + 1.0 / n;
    return 2.0 * s * sum + e * kLn2;
}

double DetMath::Pow(double base, double exponent) { return Exp(exponent * Log(base)); }

double DetMath::SoftClip(double x) {
    // The fraction below reaches exactly 1 at x = 3, so the clamp joins without a jump.
    if (x >= 3.0) return 1.0;
    if (x <= -3.0) return -1.0;
    const double x2 = x * x;
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

}  // namespace engine::synth

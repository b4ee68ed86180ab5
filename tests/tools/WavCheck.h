#pragma once
// WavCheck: reads back the synthesizer's WAV files strictly (every header field checked against
// the others) and measures them — sample deltas at a loop joint, and a coarse spectral profile to
// tell two pieces of music apart.

#include <cstdint>
#include <string>
#include <vector>

namespace finbite_test {

struct Wav {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
    std::string error;  // empty when the file is well formed
};

// Parses a canonical 44-byte-header PCM WAV; any inconsistency is reported in `error`.
Wav Parse(const std::string& bytes);
Wav ReadFile(const std::string& path);

// |last - first|: how far the clip jumps when it wraps around.
int JoinDelta(const std::vector<std::int16_t>& s);
// The given quantile (0..1) of |s[i+1] - s[i]| inside the clip.
int DeltaQuantile(const std::vector<std::int16_t>& s, double quantile);

// Mean power per octave band (about 43 Hz up to Nyquist) in dB, less the mean over the bands, so
// the profile describes the balance of the sound and not its loudness.
std::vector<double> OctaveProfile(const std::vector<std::int16_t>& s, int rate);
// RMS difference of two profiles in dB.
double ProfileDistance(const std::vector<double>& a, const std::vector<double>& b);
// Pearson correlation of the first `count` samples of two clips.
double Correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t count);

}  // namespace finbite_test

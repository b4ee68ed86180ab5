/*
 * Turns the bytes of a WAV file into samples and computes the figures that the audio tests compare
 * with limits. ReadFile loads a file and hands it to Parse, which reports trouble in the error
 * field instead of throwing, so callers check that field before using the samples. The measuring
 * functions work on plain sample vectors and keep no state. OctaveProfile cuts a clip into blocks,
 * runs each through Fft and reduces the summed power to a few decibel values, which
 * ProfileDistance then compares.
 */
#include "WavCheck.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

namespace finbite_test {

namespace {

// Reads four bytes, lowest first: 44 AC 00 00 in hex gives 68 + 172 * 256 = 44100. The step
// through unsigned char matters where char is signed, since a byte of 80 hex or more would
// otherwise spread its sign over the higher bits. The caller must make sure that at + 3 lies
// inside the string.
std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Transforms in place, and the length must be a power of two because both stages work by halving
// and doubling.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the elements in bit-reversed order, with j counting up from the top bit. For n = 8,
    // index 1 trades with 4 and 3 with 6; the test i < j makes each pair swap once instead of
    // swapping back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins neighbouring transforms of half the length into ones of length len, until one covers
    // the whole array. The factor w starts again at 1 in each block, so rounding errors do not
    // build up from block to block.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * M_PI / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

Wav Parse(const std::string& b) {
    Wav w;
    // Must come first, since the header reads below use fixed offsets up to byte 43. On this and
    // the later failures the samples stay empty, because they are filled only after the last
    // check.
    if (b.size() < 44) return w.error = "shorter than a WAV header", w;
    if (b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w.error = "not RIFF/WAVE", w;
    // The RIFF size leaves out its own eight leading bytes. A mono 16-bit clip of 22050 samples
    // takes 44144 bytes, so this field must hold 44136 and the data size 44100.
    if (U32(b, 4) != b.size() - 8) return w.error = "RIFF size " + std::to_string(U32(b, 4)) + " != file - 8", w;
    if (b.compare(12, 4, "fmt ") != 0 || U32(b, 16) != 16) return w.error = "no 16-byte fmt chunk first", w;
    if (U16(b, 20) != 1) return w.error = "not PCM", w;
    w.channels = U16(b, 22);
    w.rate = static_cast<int>(U32(b, 24));
    w.bits = U16(b, 34);
    // Bytes per frame, one sample for each channel: 16-bit stereo gives 2 * 2 = 4, and at 44100 Hz
    // a byte rate of 176400.
    const std::uint32_t block = static_cast<std::uint32_t>(w.channels) * (w.bits / 8u);
    if (U16(b, 32) != block) return w.error = "block align does not match channels and bits", w;
    if (U32(b, 28) != static_cast<std::uint32_t>(w.rate) * block) return w.error = "byte rate != rate * block", w;
    if (b.compare(36, 4, "data") != 0) return w.error = "no data chunk after fmt", w;
    const std::uint32_t data = U32(b, 40);
    if (data != b.size() - 44) return w.error = "data size " + std::to_string(data) + " != bytes present", w;
    if (w.bits != 16 || data % block != 0) return w.error = "not whole 16-bit frames", w;
    w.samples.resize(data / 2);
    for (std::size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = static_cast<std::int16_t>(U16(b, 44 + 2 * i));
    return w;
}

Wav ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Wav w;
        w.error = "cannot open " + path;
        return w;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str());
}

// The subtraction is done in int, so even a jump from -32768 to 32767 fits. The clip must not be
// empty.
int JoinDelta(const std::vector<std::int16_t>& s) { return std::abs(s.back() - s.front()); }

int DeltaQuantile(const std::vector<std::int16_t>& s, double quantile) {
    std::vector<int> d;
    for (std::size_t i = 1; i < s.size(); ++i) d.push_back(std::abs(s[i] - s[i - 1]));
    // Rounds down to an index into the sorted steps: 1000 steps at 0.99 give 989. The clip needs
    // at least two samples, or there is no step to choose from.
    const auto at = static_cast<std::size_t>(quantile * static_cast<double>(d.size() - 1));
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(at), d.end());
    return d[at];
}

std::vector<double> OctaveProfile(const std::vector<std::int16_t>& s, int rate) {
    constexpr std::size_t kSize = 4096;
    std::vector<double> power(kSize / 2, 0.0);
    std::vector<std::complex<double>> frame(kSize);
    // Blocks do not overlap, and a remainder shorter than 4096 samples is left out. The Hann
    // window fades each block to zero at its ends, so that cutting there does not smear energy
    // across the bands.
    for (std::size_t start = 0; start + kSize <= s.size(); start += kSize) {
        for (std::size_t i = 0; i < kSize; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kSize);
            frame[i] = {s[start + i] * hann, 0.0};
        }
        Fft(frame);
        for (std::size_t k = 0; k < kSize / 2; ++k) power[k] += std::norm(frame[k]);
    }
    std::vector<double> bands;
    const double binHz = static_cast<double>(rate) / kSize;
    // At 44100 Hz this yields nine bands, the last ending at 22016 Hz; at 22050 Hz it yields
    // eight. The tiny starting sum keeps the logarithm finite for a silent band.
    for (double lo = 43.0; lo * 2.0 <= rate / 2.0 + 1.0; lo *= 2.0) {
        double sum = 1e-9;
        for (std::size_t k = 1; k < kSize / 2; ++k)
            if (k * binHz >= lo && k * binHz < lo * 2.0) sum += power[k];
        bands.push_back(10.0 * std::log10(sum));
    }
    double mean = 0.0;
    for (const double v : bands) mean += v;
    mean /= static_cast<double>(bands.size());
    // A longer or louder clip raises the bands by about the same number of decibels, and taking
    // off the mean cancels that.
    for (double& v : bands) v -= mean;
    return bands;
}

double ProfileDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    // Profiles made at different rates differ in length, so only the bands they share, counted
    // from the lowest, are compared.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(n));
}

// Compares samples at equal positions without searching for a time shift. Both stretches must
// vary, as a constant one makes the divisor zero.
double Correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t count) {
    count = std::min({count, a.size(), b.size()});
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < count; ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(count);
    mb /= static_cast<double>(count);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

}  // namespace finbite_test

/*
 * Render sizes the buffer with FrameCount, sets up everything that stays constant over the note,
 * then computes one sample at a time: pitch, oscillators, noise, drive, filters, loudness.
 * Oscillators, filters and the pitch drop carry state from sample to sample, so the loop must run
 * in order from frame 0. Echo is added last, over the finished buffer, so its repeats carry the
 * note's envelope.
 */
#include "tools/synth/Voice.h"

#include <cmath>

#include "tools/synth/DetMath.h"
#include "tools/synth/Envelope.h"
#include "tools/synth/OnePole.h"
#include "tools/synth/Oscillator.h"
#include "tools/synth/Random.h"
#include "tools/synth/Svf.h"

namespace engine::synth {

namespace {

// An exponential glide from `from` to `to` as progress runs 0..1.
class Glide {
public:
    // Stores the log of the ratio once, so At needs a single Exp: from 200 to 800, progress 0.5
    // gives 400. A moving ramp needs nonzero ends of the same sign.
    explicit Glide(const Ramp& r) : _from(r.from), _logRatio(r.Moves() ? DetMath::Log(r.to / r.from) : 0.0) {}
    double At(double progress) const {
        return _logRatio == 0.0 ? _from : _from * DetMath::Exp(_logRatio * progress);
    }

private:
    double _from;
    double _logRatio;
};

void ApplyEcho(std::vector<double>& samples, const Instrument& in, int rate) {
    if (in.echoTime <= 0.0 || in.echoMix <= 0.0) return;
    const auto delay = static_cast<std::size_t>(std::floor(in.echoTime * rate + 0.5));
    // A zero delay would make wet read the element being written. The buffer never grows, so
    // repeats past its end are lost.
    if (delay == 0 || delay >= samples.size()) return;
    std::vector<double> wet(samples.size(), 0.0);
    // Reading wet as well as the dry signal makes the repeats recur: with feedback 0.5 and mix
    // 0.4, a click of 1 returns as 0.4, then 0.2.
    for (std::size_t i = delay; i < samples.size(); ++i) wet[i] = samples[i - delay] + in.echoFeedback * wet[i - delay];
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += in.echoMix * wet[i];
}

}  // namespace

std::int64_t Voice::FrameCount(const Instrument& instrument, double gateSeconds, int rate) {
    // Less a hair, so a sum like 0.3 + 1.1 landing just above a whole sample does not add one.
    return static_cast<std::int64_t>(std::ceil((gateSeconds + instrument.TailSeconds()) * rate - 1e-6)) + 1;
}

std::vector<double> Voice::Render(const Instrument& in, double hz, double gateSeconds, double velocity, int rate,
                                  std::uint64_t seed) {
    const std::int64_t frames = FrameCount(in, gateSeconds, rate);
    std::vector<double> out(static_cast<std::size_t>(frames), 0.0);

    const int copies = in.wave == Wave::Noise ? 1 : in.unison;
    std::vector<Oscillator> oscillators;
    std::vector<double> spread;
    for (int u = 0; u < copies; ++u) {
        // Copies start at scattered phases so they do not begin as one loud spike.
        oscillators.emplace_back(in.wave, in.pulseWidth, 0.37 * u, Random::Mix(seed, static_cast<std::uint64_t>(u)));
        // Detune is the full width in cents: 3 copies at 20 sit at -10, 0 and +10. A single copy
        // stays centred and avoids dividing by zero.
        const double position = copies == 1 ? 0.0 : static_cast<double>(u) / (copies - 1) - 0.5;
        spread.push_back(DetMath::Exp2(in.detune * position / 1200.0));
    }
    // Keeps the power of unrelated phases about level as copies are added; 4 copies are each
    // halved.
    const double copyLevel = 1.0 / std::sqrt(static_cast<double>(copies));
    Random noise(Random::Mix(seed, 0xA11CEull));
    Oscillator modulator(Wave::Sine, 0.5, 0.0, seed);

    // The ramp on `freq` moves a note by its ratio, so a sequenced melody keeps its glide shape.
    const Glide pitchGlide(in.freq.Moves() ? Ramp{1.0, in.freq.to / in.freq.from} : Ramp{1.0, 1.0});
    const Glide lowGlide(in.lowpass), highGlide(in.highpass), resGlide(in.resonant);
    const bool useLow = in.lowpass.from > 0.0, useHigh = in.highpass.from > 0.0, useRes = in.resonant.from > 0.0;
    OnePole low(false, rate), high(true, rate);
    Svf resonant(in.mode, in.q, rate);
    // Fixed cutoffs are set only here; the loop retunes just the ones that move.
    if (useLow) low.SetCutoff(lowGlide.At(0.0));
    if (useHigh) high.SetCutoff(highGlide.At(0.0));
    if (useRes) resonant.SetCutoff(resGlide.At(0.0));

    const Envelope envelope(in, gateSeconds);
    // Without a sweep time of its own, the ramps span the held length; if that is zero too,
    // progress stays at 1.
    const double sweep = in.sweep > 0.0 ? in.sweep : gateSeconds;
    const double dropTarget = DetMath::Exp2(in.dropSemitones / 12.0) - 1.0;
    // Multiplying by this each sample decays the offset exponentially: a 12-semitone drop starts
    // at twice the pitch and is at about 1.37 times after dropTime seconds. dropTime must be
    // positive when dropSemitones is nonzero.
    const double dropStep = in.dropSemitones != 0.0 ? DetMath::Exp(-1.0 / (in.dropTime * rate)) : 0.0;
    double dropLeft = dropTarget;
    const double vibratoDepth = DetMath::Exp2(in.vibratoCents / 1200.0) - 1.0;
    // Scales the clipper so that an input of 1 still comes out as 1, whatever the drive.
    const double driveNorm = in.drive > 0.0 ? 1.0 / DetMath::SoftClip(1.0 + in.drive) : 1.0;
    const double level = velocity * in.gain;

    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double progress = sweep > 0.0 ? (t < sweep ? t / sweep : 1.0) : 1.0;
        // A ramp from 440 to 220 takes a 300 Hz note to 150 Hz.
        double f = hz * pitchGlide.At(progress) * (1.0 + dropLeft);
        dropLeft *= dropStep;
        if (vibratoDepth > 0.0) f *= 1.0 + vibratoDepth * DetMath::SinTurns(in.vibratoRate * t);
        const double increment = f / rate;

        double offset = 0.0;
        if (in.fmRatio > 0.0) {
            // Linear, unlike the glides, so the index may start or end at 0. Dividing by 2 pi
            // below turns radians into the turns used for phase.
            const double index = in.fmIndex.from + (in.fmIndex.to - in.fmIndex.from) * progress;
            offset = index * modulator.Next(increment * in.fmRatio, 0.0) / (2.0 * DetMath::kPi);
        }
        double s = 0.0;
        for (int u = 0; u < copies; ++u) s += oscillators[static_cast<std::size_t>(u)].Next(increment * spread[static_cast<std::size_t>(u)], offset);
        s *= copyLevel;
        if (in.noise > 0.0) s = s * (1.0 - in.noise) + in.noise * noise.NextSigned();
        if (in.drive > 0.0) s = DetMath::SoftClip(s * (1.0 + in.drive)) * driveNorm;

        if (useHigh) {
            if (in.highpass.Moves()) high.SetCutoff(highGlide.At(progress));
            s = high.Process(s);
        }
        if (useLow) {
            if (in.lowpass.Moves()) low.SetCutoff(lowGlide.At(progress));
            s = low.Process(s);
        }
        if (useRes) {
            if (in.resonant.Moves()) resonant.SetCutoff(resGlide.At(progress));
            s = resonant.Process(s);
        }

        double amp = envelope.Level(t) * level;
        // Only ever lowers the level: at depth 0.5 it swings between 1 and 0.5, starting at 1.
        if (in.tremoloDepth > 0.0) amp *= 1.0 - in.tremoloDepth * (0.5 - 0.5 * DetMath::CosTurns(in.tremoloRate * t));
        out[static_cast<std::size_t>(i)] = s * amp;
    }
    ApplyEcho(out, in, rate);
    return out;
}

}  // namespace engine::synth

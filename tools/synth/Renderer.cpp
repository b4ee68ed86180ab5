/*
 * Render calls Mix to sum one separately synthesized buffer per event in double precision, and
 * measures the loudest sample only once the sum is complete, so one scale fits the whole clip.
 * Nothing is kept between calls. An event's instrument index must be valid and its start frame not
 * negative, because both are used as they come.
 */
#include "tools/synth/Renderer.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/Random.h"
#include "tools/synth/Voice.h"

namespace engine::synth {

std::vector<double> Renderer::Mix(const Recipe& recipe) {
    const auto frames = static_cast<std::size_t>(recipe.frames);
    std::vector<double> mix(frames, 0.0);
    if (frames == 0) return mix;
    for (std::size_t n = 0; n < recipe.events.size(); ++n) {
        const NoteEvent& e = recipe.events[n];
        const std::vector<double> voice = Voice::Render(recipe.instruments[e.instrument], e.hz, e.gateSeconds,
                                                        e.velocity, recipe.rate, Random::Mix(recipe.seed, n));
        const auto start = static_cast<std::size_t>(e.startFrame);
        if (recipe.loop) {
            // With 1000 frames, a 300-sample voice starting at 900 fills 900 to 999, then 0 to
            // 199; a voice longer than the clip wraps repeatedly.
            std::size_t at = start % frames;
            for (const double s : voice) {
                mix[at] += s;
                if (++at == frames) at = 0;
            }
        } else {
            for (std::size_t i = 0; i < voice.size() && start + i < frames; ++i) mix[start + i] += voice[i];
        }
    }
    return mix;
}

std::vector<std::int16_t> Renderer::Render(const Recipe& recipe) {
    std::vector<double> mix = Mix(recipe);
    double loudest = 0.0;
    for (const double s : mix) loudest = std::fmax(loudest, std::fabs(s));
    // A silent mix gets scale 0 instead of a division by zero.
    const double scale = loudest > 0.0 ? recipe.peak / loudest : 0.0;
    if (!recipe.loop) {
        // A tail cut by an explicit length would end on a click; fade the last 3 ms instead.
        const std::size_t fade = std::min<std::size_t>(mix.size(), static_cast<std::size_t>(recipe.rate * 3 / 1000));
        // Walks back from the end: at 44100 Hz fade is 132, so the last sample becomes 0 and the
        // one before it keeps 1/132.
        for (std::size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
    }
    std::vector<std::int16_t> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        double v = std::floor(mix[i] * scale * 32767.0 + 0.5);
        if (v > 32767.0) v = 32767.0;
        if (v < -32768.0) v = -32768.0;
        out[i] = static_cast<std::int16_t>(v);
    }
    return out;
}

}  // namespace engine::synth

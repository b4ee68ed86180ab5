#pragma once
// Renderer: mixes every note of a recipe into the clip and turns it into 16-bit samples.
//
// A looping clip folds each note's tail that runs past the end back onto the start, so the last
// sample flows into the first exactly as the music would continue. The mix is scaled so its loudest
// sample sits at the recipe's `peak`, then rounded (floor of x + 0.5) and clamped — plain
// arithmetic, so the bytes are the same on every run and compiler.

#include <cstdint>
#include <vector>

#include "tools/synth/Recipe.h"

namespace engine::synth {

class Renderer {
public:
    // The mix before scaling, one double per sample.
    static std::vector<double> Mix(const Recipe& recipe);
    // The finished clip: Recipe::frames mono samples.
    static std::vector<std::int16_t> Render(const Recipe& recipe);
};

}  // namespace engine::synth

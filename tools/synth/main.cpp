// finbite_synth RECIPE.txt OUT.wav
// finbite_synth --check RECIPE.txt...
// Renders one sound recipe to a WAV file; --check only parses recipes and reports their lengths.

#include <cstring>
#include <exception>
#include <iostream>

#include "tools/synth/Recipe.h"
#include "tools/synth/Renderer.h"
#include "tools/synth/WavWriter.h"

int main(int argc, char** argv) {
    using engine::synth::Recipe;
    try {
        if (argc >= 3 && std::strcmp(argv[1], "--check") == 0) {
            for (int i = 2; i < argc; ++i) {
                const Recipe r = Recipe::Load(argv[i]);
                std::cout << argv[i] << ": " << r.Seconds() << " s, " << r.events.size() << " notes\n";
            }
            return 0;
        }
        if (argc != 3) {
            std::cerr << "usage: finbite_synth RECIPE.txt OUT.wav | finbite_synth --check RECIPE.txt...\n";
            return 2;
        }
        const Recipe recipe = Recipe::Load(argv[1]);
        engine::synth::WavWriter::Write(argv[2], engine::synth::Renderer::Render(recipe), recipe.rate);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "finbite_synth: " << e.what() << "\n";
        return 1;
    }
}

// finbite_fishgen SPECIES_DIR RESOURCES_DIR [STAMP_FILE]
// Draws every species of SPECIES_DIR into RESOURCES_DIR (sprites and animation data); the stamp file,
// when given, lists the files written and tells the build the art is up to date.

#include <exception>
#include <fstream>
#include <iostream>

#include "tools/fishgen/Generator.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: finbite_fishgen SPECIES_DIR RESOURCES_DIR [STAMP_FILE]\n";
        return 2;
    }
    try {
        using engine::fishgen::Generator;
        const auto species = Generator::LoadSpeciesFolder(argv[1]);
        if (species.empty()) {
            std::cerr << "finbite_fishgen: no *.fish files in " << argv[1] << "\n";
            return 1;
        }
        const auto files = Generator::RenderAll(species);
        Generator::Write(files, argv[2]);
        if (argc == 4) {
            std::ofstream stamp(argv[3], std::ios::trunc);
            for (const auto& f : files) stamp << f.path << "\n";
            stamp.close();
            if (!stamp) {
                std::cerr << "finbite_fishgen: cannot write " << argv[3] << "\n";
                return 1;
            }
        }
        std::cout << "finbite_fishgen: " << species.size() << " species, " << files.size() << " files\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "finbite_fishgen: " << e.what() << "\n";
        return 1;
    }
}

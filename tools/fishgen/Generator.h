#pragma once
// Generator: turns the species files into the game's fish art — one SVG per animation frame under
// Sprites/Fish/<name>/ and one animation data file per species under Animations/Fish/ (player
// skins: Animations/Player/) — all relative to a Resources folder.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/fishgen/Species.h"

namespace engine::fishgen {

struct GeneratedFile {
    std::string path;  // relative to Resources, '/'-separated
    std::string content;
};

class Generator {
public:
    // Every "*.fish" file of `dir`, in file name order. Throws SpeciesError for a bad file, and when
    // two species share a name, or two fish (or two skins) share an index.
    static std::vector<Species> LoadSpeciesFolder(const std::filesystem::path& dir);

    // Resource paths of a species' outputs.
    static std::string AnimationPath(const Species& species);
    static std::string SpriteFolder(const Species& species);

    // All files of one species, frames first, its animation data file last.
    static std::vector<GeneratedFile> Render(const Species& species);
    static std::vector<GeneratedFile> RenderAll(const std::vector<Species>& species);

    // Writes `files` under `resources`, leaving a file alone when its bytes are already right, and
    // removes files of earlier runs from the generated folders that are no longer produced.
    // Throws std::runtime_error when a file cannot be written.
    static void Write(const std::vector<GeneratedFile>& files, const std::filesystem::path& resources);
};

}  // namespace engine::fishgen

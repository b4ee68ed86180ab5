#pragma once
// ArtPrep: the build step that makes every SVG picture of the resources ready to draw, as PNG rasters
// at the levels PreparedArt describes, with their index (engine/render/PreparedArt.h).
//
// Every *.svg under each resources folder is taken, the first folder's when two hold the same path (the
// order the game searches them in). A raster is made again only when its picture's bytes changed since
// the index was written (or the file is missing); rasters of pictures no longer there are removed. The
// pictures are rasterised on `jobs` threads with the same rasteriser the game would use at run time.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine::artprep {

struct Options {
    std::filesystem::path out;                      // the assets folder that gets Prepared/
    std::vector<std::filesystem::path> resources;  // Resources folders, first wins
    int jobs = 1;
};

struct Report {
    std::size_t pictures = 0;
    std::size_t rasterised = 0;  // rasters written this run
    std::size_t kept = 0;        // rasters already up to date
    std::size_t removed = 0;     // rasters of pictures that went
};

Result<Report> Run(const Options& options);

}  // namespace engine::artprep

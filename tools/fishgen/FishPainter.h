#pragma once
// FishPainter: draws a species in a pose as an SVG document. The canvas size depends only on the
// size class and aspect, so every frame of a species has the same size and pivot.

#include <string>

#include "tools/fishgen/Pose.h"
#include "tools/fishgen/Species.h"

namespace engine::fishgen {

class FishPainter {
public:
    explicit FishPainter(const Species& species);

    int width() const { return _width; }
    int height() const { return _height; }

    std::string Paint(const Pose& pose) const;

private:
    Species _species;
    int _width;
    int _height;
};

}  // namespace engine::fishgen

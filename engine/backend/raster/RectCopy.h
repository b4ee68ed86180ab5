#pragma once
// A quad that is a rectangle (turned or not) of one colour, with its texture's axes along its edges:
// what sprites almost always are. Both backends draw it as a copy, which a software raster blits far
// faster than it fills triangles.

#include <optional>

#include "engine/backend/raster/SoftwareRaster.h"

namespace engine::raster {

struct RectCopy {
    FRect dst{};
    float u0 = 0.f, u1 = 1.f, v0 = 0.f, v1 = 1.f;  // the texture's part, 0..1 (y down)
    double angle = 0.0;                             // degrees, clockwise on screen
    int flip = kFlipNone;
    Colour color{};
};

// The quad (corners in order round it, output pixels) as a copy, or nothing when it is not one.
std::optional<RectCopy> AsRectCopy(const Vertex* quad, bool textured);
// The copy's part of a texture of that size, in whole texels; nothing for a part under a texel.
std::optional<Rect> SourceRect(const RectCopy& r, int texW, int texH);

}  // namespace engine::raster

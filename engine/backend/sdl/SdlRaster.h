#pragma once
// SDL's rectangles, colours, vertices and surfaces as our SoftwareRaster takes them.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/backend/raster/SoftwareRaster.h"

namespace engine::sdlraster {

inline raster::Colour Of(const SDL_Color& c) { return {c.r, c.g, c.b, c.a}; }
inline raster::Rect Of(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }
inline raster::FRect Of(const SDL_FRect& r) { return {r.x, r.y, r.w, r.h}; }
inline raster::Surface Of(SDL_Surface* s) { return {s->pixels, s->w, s->h, s->pitch}; }
inline raster::Vertex Of(const SDL_Vertex& v) {
    return {{v.position.x, v.position.y}, Of(v.color), {v.tex_coord.x, v.tex_coord.y}};
}
inline void Of(const SDL_Vertex* vertices, int count, std::vector<raster::Vertex>& out) {
    out.clear();
    for (int i = 0; i < count; ++i) out.push_back(Of(vertices[i]));
}
inline int Of(SDL_RendererFlip flip) {
    return ((flip & SDL_FLIP_HORIZONTAL) ? raster::kFlipHorizontal : 0) | ((flip & SDL_FLIP_VERTICAL) ? raster::kFlipVertical : 0);
}

// The premultiplied pixels of an ARGB8888 surface; empty for any other format.
inline std::vector<std::uint32_t> Premultiply(const SDL_Surface* argb) {
    if (!argb || argb->format->format != SDL_PIXELFORMAT_ARGB8888) return {};
    return SoftwareRaster::Premultiply(argb->pixels, argb->w, argb->h, argb->pitch);
}

}  // namespace engine::sdlraster

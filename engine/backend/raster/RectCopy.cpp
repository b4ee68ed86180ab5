/*
 * Tests whether four corners make a rectangle of one colour with its texture straight along the
 * edges, and reduces it to an unturned rectangle, an angle and mirror flags. AsRectCopy takes the
 * two edges leaving corner 0, works out which way the texture's x and y run on screen, and reads
 * the angle and mirroring from that. SourceRect turns the resulting texture range into texels once
 * the texture's size is known.
 */
#include "engine/backend/raster/RectCopy.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace engine::raster {

std::optional<RectCopy> AsRectCopy(const Vertex* v, bool textured) {
    for (int i = 1; i < 4; ++i)
        if (v[i].color.r != v[0].color.r || v[i].color.g != v[0].color.g || v[i].color.b != v[0].color.b ||
            v[i].color.a != v[0].color.a)
            return std::nullopt;
    const glm::vec2 p0{v[0].position.x, v[0].position.y}, p1{v[1].position.x, v[1].position.y};
    const glm::vec2 p2{v[2].position.x, v[2].position.y}, p3{v[3].position.x, v[3].position.y};
    const glm::vec2 e1 = p1 - p0, e2 = p3 - p0;
    const float l1 = std::hypot(e1.x, e1.y), l2 = std::hypot(e2.x, e2.y);
    // Written as a negation so that NaN lengths fail too; both lengths are divisors below.
    if (!(l1 > 1e-4f && l2 > 1e-4f)) return std::nullopt;
    const glm::vec2 off = p0 + e1 + e2 - p2;
    // The slack grows with size: a 100 by 50 quad may be off by 0.151 pixels.
    if (std::fabs(off.x) + std::fabs(off.y) > 1e-3f * (l1 + l2) + 1e-3f) return std::nullopt;  // not a parallelogram
    // The dot product is l1 * l2 times the cosine, so this allows about 0.006 degrees away from a
    // right angle.
    if (std::fabs(e1.x * e2.x + e1.y * e2.y) > 1e-4f * l1 * l2) return std::nullopt;           // sheared
    RectCopy r;
    glm::vec2 along = e1 / l1, across = e2 / l2;  // where the texture's x and y grow, on screen
    float w = l1, h = l2;
    if (textured) {
        const glm::vec2 t0{v[0].tex_coord.x, v[0].tex_coord.y}, t1{v[1].tex_coord.x, v[1].tex_coord.y};
        const glm::vec2 t2{v[2].tex_coord.x, v[2].tex_coord.y}, t3{v[3].tex_coord.x, v[3].tex_coord.y};
        const glm::vec2 d1 = t1 - t0, d2 = t3 - t0;
        const glm::vec2 toff = t0 + d1 + d2 - t2;
        if (std::fabs(toff.x) + std::fabs(toff.y) > 1e-5f) return std::nullopt;
        constexpr float kFlat = 1e-6f;
        if (std::fabs(d1.y) < kFlat && std::fabs(d2.x) < kFlat && std::fabs(d1.x) > kFlat && std::fabs(d2.y) > kFlat) {
            // A coordinate that falls along its edge means the texture runs the opposite way.
            along *= d1.x > 0.f ? 1.f : -1.f;
            across *= d2.y > 0.f ? 1.f : -1.f;
        } else if (std::fabs(d1.x) < kFlat && std::fabs(d2.y) < kFlat && std::fabs(d2.x) > kFlat && std::fabs(d1.y) > kFlat) {
            // The texture lies a quarter turn round: its x follows the second edge, so directions
            // and sizes trade places.
            const glm::vec2 a = along;
            along = across * (d2.x > 0.f ? 1.f : -1.f);
            across = a * (d1.y > 0.f ? 1.f : -1.f);
            std::swap(w, h);
        } else {
            return std::nullopt;
        }
        // Sorting loses the direction, which along and across already hold.
        r.u0 = std::min({t0.x, t1.x, t2.x, t3.x});
        r.u1 = std::max({t0.x, t1.x, t2.x, t3.x});
        r.v0 = std::min({t0.y, t1.y, t2.y, t3.y});
        r.v1 = std::max({t0.y, t1.y, t2.y, t3.y});
    }
    // A mirror image: the texture's y runs the other way round from its x than on an upright picture.
    if (along.x * across.y - along.y * across.x < 0.f) r.flip = kFlipVertical;
    r.angle = std::atan2(along.y, along.x) * 180.0 / 3.14159265358979323846;
    // Upright and upside-down pictures are flips, not rotations: a plain blit in software.
    if (std::fabs(r.angle) < 0.01) {
        r.angle = 0.0;
    } else if (std::fabs(std::fabs(r.angle) - 180.0) < 0.01) {
        r.angle = 0.0;
        // A left-right mirrored picture has along (-1, 0) and across (0, 1): it gets the vertical
        // flip and 180 degrees, and this leaves just the horizontal flip.
        r.flip ^= kFlipHorizontal | kFlipVertical;
    }
    // The diagonal's midpoint stays put under rotation, so dst is laid out unturned around it.
    const glm::vec2 c = (p0 + p2) * 0.5f;
    r.dst = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    r.color = v[0].color;
    return r;
}

std::optional<Rect> SourceRect(const RectCopy& r, int texW, int texH) {
    // Rounded to the nearest texel edge: 0.25 to 0.5 of 64 texels gives 16 to 32.
    const auto x0 = static_cast<int>(std::lround(r.u0 * static_cast<float>(texW)));
    const auto x1 = static_cast<int>(std::lround(r.u1 * static_cast<float>(texW)));
    const auto y0 = static_cast<int>(std::lround(r.v0 * static_cast<float>(texH)));
    const auto y1 = static_cast<int>(std::lround(r.v1 * static_cast<float>(texH)));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine::raster

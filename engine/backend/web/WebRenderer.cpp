/*
 * Draws a RenderList into a pixel buffer in memory with SoftwareRaster. Draw walks the commands in
 * order and turns meshes into frame coordinates; DrawQuad sends upright rectangles and turned
 * pictures to the quick fill and copy calls, and what remains collects as triangles in one batch.
 * Flush draws that batch, and must run before anything drawn directly and before the batch's
 * picture, kind or clip changes, or the painting order breaks. Text comes ready-made from a cache
 * and is copied in. Both caches are told when the frame ends.
 */
#include "engine/backend/web/WebRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "engine/backend/raster/RectCopy.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {

// NaN and infinities become 0 before the clamp, since lround has no defined result for them.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f) * 255.f));
}
raster::Colour ToColour(const Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Two missing clips are equal; a missing one never equals a rectangle, even one covering the whole
// frame.
bool SameClip(const std::optional<raster::Rect>& a, const std::optional<raster::Rect>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// Screen pixels (y up) to the frame's (y down).
struct Mapping {
    float screenH = 0.f;
    raster::Point operator()(glm::vec2 p) const { return {p.x, screenH - p.y}; }
    raster::Rect Clip(const ClipRect& c) const {
        // The edges are rounded, not the size, so clips that share an edge still meet. x 10.4 with
        // width 5.2 runs from 10 to 16, 6 wide; on a screen 600 high, y 100 with height 50 becomes
        // rows 450 to 500.
        const auto x0 = static_cast<int>(std::lround(c.x));
        const auto x1 = static_cast<int>(std::lround(c.x + c.width));
        const auto y0 = static_cast<int>(std::lround(screenH - (c.y + c.height)));
        const auto y1 = static_cast<int>(std::lround(screenH - c.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// Output pixels per pixel of the sprite's image, from the mesh's first triangle.
float DrawnScale(const DrawMesh& mesh, const Sprite& sprite) {
    const auto& v = mesh.vertices;
    int i0 = 0, i1 = 1, i2 = 2;
    if (!mesh.indices.empty()) {
        if (mesh.indices.size() < 3) return 1.f;
        i0 = mesh.indices[0];
        i1 = mesh.indices[1];
        i2 = mesh.indices[2];
    }
    const auto n = static_cast<int>(v.size());
    // Also catches a mesh without indices that has fewer than three vertices.
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) return 1.f;
    const glm::vec2 e1 = v[i1].position - v[i0].position, e2 = v[i2].position - v[i0].position;
    const glm::vec2 f1 = v[i1].uv - v[i0].uv, f2 = v[i2].uv - v[i0].uv;
    const float det = f1.x * f2.y - f2.x * f1.y;
    // A triangle with no area in the image tells nothing about scale and would divide by about
    // zero.
    if (std::fabs(det) < 1e-9f) return 1.f;
    // Solves the two edges for how far the position moves when u, or v, goes from 0 to 1. A 64
    // pixel wide sprite with u running 0 to 1 over 128 pixels gives 128 / 64 = 2.
    const glm::vec2 dPdu = (e1 * f2.y - e2 * f1.y) / det;
    const glm::vec2 dPdv = (e2 * f1.x - e1 * f2.x) / det;
    const float w = std::max(1.f, sprite.width()), h = std::max(1.f, sprite.height());
    // The larger axis wins, so a picture made for this scale has enough detail for both.
    return std::max(std::hypot(dPdu.x, dPdu.y) / w, std::hypot(dPdv.x, dPdv.y) / h);
}

using raster::AsRectCopy;
using raster::RectCopy;
using raster::SourceRect;

}  // namespace

WebRenderer::WebRenderer() : _texts(_fonts) {
    // Without a font, the current text measurer is left as it was.
    if (_fonts.available()) {
        _measure = std::make_unique<WebTextMeasure>(_fonts);
        TextMeasure::SetCurrent(_measure.get());
    }
}

WebRenderer::~WebRenderer() {
    // Clears the global pointer only if it is still ours; another renderer may have set its own
    // since.
    if (_measure && &TextMeasure::Current() == _measure.get()) TextMeasure::SetCurrent(nullptr);
}

void WebRenderer::Resize(int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    // Assigning can move the buffer, and the raster holds a raw pointer into it, so the raster is
    // made anew straight after. The pitch is in bytes, 4 to a pixel.
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height), 0xFF000000u);
    _raster = std::make_unique<SoftwareRaster>(raster::Surface{_pixels.data(), _width, _height, _width * 4});
}

// _appliedClip mirrors what the raster has, to save setting the same clip twice. Code that calls
// SetClip directly must keep it in step, as Draw does at its start.
void WebRenderer::ApplyClip(const std::optional<raster::Rect>& clip) {
    if (SameClip(clip, _appliedClip)) return;
    _raster->SetClip(clip ? &*clip : nullptr);
    _appliedClip = clip;
}

void WebRenderer::Flush() {
    if (_batchVertices.empty()) return;
    // The batch's own clip counts here, not that of the command which caused the flush.
    ApplyClip(_batchClip);
    if (!_batchTextured || _batchPicture) {
        const SoftwareRaster::Image image = _batchPicture ? _batchPicture->image() : SoftwareRaster::Image{};
        _raster->Geometry(_batchPicture ? &image : nullptr, _batchVertices.data(), static_cast<int>(_batchVertices.size()),
                          _batchIndices.data(), static_cast<int>(_batchIndices.size()));
    }
    // Goes up by one per batch, however many triangles it held.
    ++_stats.triangles;
    _batchVertices.clear();
    _batchIndices.clear();
}

// Returns false only when the sprite has no picture to draw; a quad that is not a plain rectangle
// still succeeds, as triangles.
bool WebRenderer::DrawQuad(const raster::Vertex* quad, const Sprite* sprite, float scale, const std::optional<raster::Rect>& clip) {
    std::optional<RectCopy> r = AsRectCopy(quad, sprite != nullptr);
    const WebTextures::Picture* picture = nullptr;
    std::optional<raster::Rect> src;
    if (sprite) {
        if (r && r->angle == 0.0 && _textures.IsSvg(*sprite)) {
            // An upright SVG is asked for at the exact size the whole image would have: 50 pixels
            // showing u from 0 to 0.5 need a picture 100 wide. An empty u or v range divides by
            // zero, which isfinite catches, and the scaled picture below is used.
            const float w = r->dst.w / (r->u1 - r->u0), h = r->dst.h / (r->v1 - r->v0);
            if (std::isfinite(w) && std::isfinite(h))
                picture = _textures.Exact(*sprite, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
        }
        if (!picture) picture = _textures.For(*sprite, scale);
        if (!picture) return false;
        if (r) src = SourceRect(*r, picture->width, picture->height);
        // Without a usable source rectangle the quad cannot be copied, so it goes the triangle
        // way.
        if (!src) r.reset();
    }
    const bool copy = r && (picture || r->angle == 0.0);  // a turned plain rectangle needs triangles
    if (!copy) {
        // Quads with the same picture, kind and clip share one raster call.
        if (picture != _batchPicture || (sprite != nullptr) != _batchTextured || !SameClip(clip, _batchClip)) Flush();
        _batchPicture = picture;
        _batchTextured = sprite != nullptr;
        _batchClip = clip;
        const auto base = static_cast<int>(_batchVertices.size());
        _batchVertices.insert(_batchVertices.end(), quad, quad + 4);
        // Indices count from the batch's start: with 4 vertices already there the new quad is 4,
        // 5, 6 and 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) _batchIndices.push_back(base + k);
        return true;
    }
    // Whatever was batched earlier lies underneath, so it has to be drawn first.
    Flush();
    ApplyClip(clip);
    if (!picture) {
        _raster->FillRect(r->dst, r->color);
        ++_stats.copies;
        return true;
    }
    raster::FRect dst = r->dst;
    bool oneToOne = false;
    // Within a pixel of its own size, the picture is moved to whole pixels and kept unscaled: 100
    // wide drawn 100.4 wide at x 10.3 lands at 10, still 100 wide. That avoids blurring it by
    // resampling.
    if (r->angle == 0.0 && std::fabs(static_cast<float>(src->w) - dst.w) <= 1.f && std::fabs(static_cast<float>(src->h) - dst.h) <= 1.f) {
        dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(src->w), static_cast<float>(src->h)};
        oneToOne = true;
    }
    const raster::Colour c = r->color;
    // Both the tint and the picture must be solid before blending can be left out.
    const bool opaque = c.a == 255 && picture->opaque;
    const bool nearest = r->angle != 0.0 || (opaque && !oneToOne);
    _raster->Copy(picture->image(), *src, dst, r->angle, r->flip, c, !opaque, !nearest);
    ++_stats.copies;
    return true;
}

void WebRenderer::Draw(const RenderList& list) {
    if (!_raster || _width != Screen::width() || _height != Screen::height()) Resize(Screen::width(), Screen::height());
    _stats = {};
    _batchVertices.clear();
    _batchIndices.clear();
    // No picture pointer is carried over from the last frame, as EndFrame has run on the textures
    // since then.
    _batchPicture = nullptr;
    _batchTextured = false;
    _batchClip.reset();
    _appliedClip.reset();
    Mapping map;
    map.screenH = static_cast<float>(_height);
    // The clip goes before clearing, so the whole frame is cleared and not just the last clip's
    // area.
    _raster->SetClip(nullptr);
    _raster->Clear(ToColour(list.clearColor));

    for (const DrawCommand& cmd : list.commands) {
        const std::optional<ClipRect>& clipRect = cmd.kind == DrawCommand::Kind::Mesh ? cmd.mesh.clip : cmd.text.clip;
        std::optional<raster::Rect> clip;
        if (clipRect) {
            clip = map.Clip(*clipRect);
            if (clip->w <= 0 || clip->h <= 0) {  // an empty clip shows nothing
                ++_stats.skipped;
                continue;
            }
        }
        if (cmd.kind == DrawCommand::Kind::Mesh) {
            const DrawMesh& mesh = cmd.mesh;
            if (mesh.vertices.empty()) continue;
            const Sprite* sprite = mesh.sprite.get();
            if (sprite && sprite->file().empty()) sprite = nullptr;  // made in code: its colours alone
            const float scale = sprite ? DrawnScale(mesh, *sprite) : 1.f;
            float u0 = 0.f, v0 = 0.f, du = 1.f, dv = 1.f;
            // A sprite may be one part of a larger texture: with rect x 50 and width 100 in a
            // texture 200 wide, u 0 to 1 becomes 0.25 to 0.75. v is then turned over, as the rect
            // counts from the bottom and the picture from the top.
            if (sprite && sprite->rect() && sprite->textureWidth() > 0 && sprite->textureHeight() > 0) {
                const auto& rc = *sprite->rect();
                const auto tw = static_cast<float>(sprite->textureWidth()), th = static_cast<float>(sprite->textureHeight());
                u0 = rc.x / tw;
                v0 = rc.y / th;
                du = rc.width / tw;
                dv = rc.height / th;
            }
            _scratch.clear();
            for (const Vertex& v : mesh.vertices)
                _scratch.push_back({map(v.position), ToColour(v.color), {u0 + v.uv.x * du, 1.f - (v0 + v.uv.y * dv)}});
            const auto n = static_cast<int>(_scratch.size());
            static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
            // Without indices, the vertices are taken in groups of four as quads. With indices,
            // only this one order counts as a quad; others are drawn as triangles.
            const bool quads = mesh.indices.empty() ||
                               (n == 4 && mesh.indices.size() == 6 && std::equal(kQuad, kQuad + 6, mesh.indices.begin()));
            if (quads) {
                bool drawn = true;
                // One or more vertices left over after the last full four are ignored.
                for (int q = 0; q + 3 < n && drawn; q += 4) drawn = DrawQuad(&_scratch[static_cast<std::size_t>(q)], sprite, scale, clip);
                if (!drawn) {
                    ++_stats.skipped;
                    continue;
                }
            } else {
                const WebTextures::Picture* picture = sprite ? _textures.For(*sprite, scale) : nullptr;
                if (sprite && !picture) {
                    ++_stats.skipped;
                    continue;
                }
                // The same test as in DrawQuad, so triangles and turned quads can share a batch.
                if (picture != _batchPicture || (sprite != nullptr) != _batchTextured || !SameClip(clip, _batchClip)) Flush();
                _batchPicture = picture;
                _batchTextured = sprite != nullptr;
                _batchClip = clip;
                const auto base = static_cast<int>(_batchVertices.size());
                _batchVertices.insert(_batchVertices.end(), _scratch.begin(), _scratch.end());
                for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                    const int a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
                    // A triangle with an index outside this mesh is dropped; base would make it
                    // point at another mesh's vertices or past the end.
                    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
                    _batchIndices.insert(_batchIndices.end(), {base + a, base + b, base + c});
                }
            }
            ++_stats.meshes;
            continue;
        }
        Flush();
        const WebTextCache::Entry& e = _texts.Get(cmd.text);
        if (e.pixels.empty()) {
            ++_stats.skipped;
            continue;
        }
        ApplyClip(clip);
        const raster::Point anchor = map(cmd.text.position);
        const auto w = static_cast<float>(e.width), h = static_cast<float>(e.height);
        const auto margin = static_cast<float>(e.margin);
        raster::FRect dst{0.f, 0.f, w, h};
        switch (cmd.text.align) {
            // The anchor marks the edge of the letters, not of the outline. With w 104, margin 2
            // and anchor 300, left alignment starts at 298; right starts at 198 and ends at 302,
            // the margin reaching past the anchor.
            case TextAlign::Left: dst.x = anchor.x - margin; break;
            case TextAlign::Center: dst.x = anchor.x - w * 0.5f; break;
            case TextAlign::Right: dst.x = anchor.x - w + margin; break;
        }
        dst.y = cmd.text.middle ? anchor.y - h * 0.5f : anchor.y - margin;
        // Whole pixels keep the letters as sharp as they were rendered.
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
        // The pixels already hold the text's colour, so the tint is white and brings in only the
        // alpha.
        _raster->Copy({e.pixels.data(), e.width, e.height, false, &e.runs}, {0, 0, e.width, e.height}, dst, 0.0,
                      raster::kFlipNone, {255, 255, 255, Byte(cmd.text.color.a)}, true, false);
        ++_stats.texts;
    }
    // Draws the last batch. It must come before the textures' EndFrame, because the batch still
    // points at one of their pictures.
    Flush();
    _raster->SetClip(nullptr);
    _textures.EndFrame();
    _texts.EndFrame();
}

}  // namespace engine

/*
 * Draws a RenderList in list order, through SDL or, when one is given, a SoftwareRaster. Draw maps
 * screen pixels to output pixels, offers quads to DrawQuad, which draws them as copies where it
 * can, and gathers other triangles in _batch while texture and clip stay the same. Flush draws
 * what was gathered and has to run before anything drawn directly, or the stacking order would
 * change. The clip in force is tracked in _batch->appliedClip and changed through ApplyClip.
 * Textures and text pictures come from two caches that are told when the frame ends.
 */
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/backend/raster/RectCopy.h"
#include "engine/backend/sdl/SdlRaster.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {

// Non-finite input, infinity included, gives 0; a NaN would pass through clamp and has no defined
// rounding. 0.5 gives 127.5, which rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f) * 255.f)); }

SDL_Color ToSdl(const Color& c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

bool SameClip(const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// Screen pixels (y up) to output pixels (y down).
struct Mapping {
    float sx = 1.f, sy = 1.f;
    float screenH = 0.f;

    SDL_FPoint operator()(glm::vec2 p) const { return {p.x * sx, (screenH - p.y) * sy}; }
    SDL_Rect Clip(const ClipRect& c) const {
        // The edges are rounded, not the width, so clips that touch on screen still touch in the
        // output. At a scale of 1.5, x = 1 with width 1 covers 2 to 3, and its neighbour at x = 2
        // covers 3 to 5: no gap and no overlap. The y edges swap, since the upper one on screen
        // has the smaller output y.
        const auto x0 = static_cast<int>(std::lround(c.x * sx));
        const auto x1 = static_cast<int>(std::lround((c.x + c.width) * sx));
        const auto y0 = static_cast<int>(std::lround((screenH - (c.y + c.height)) * sy));
        const auto y1 = static_cast<int>(std::lround((screenH - c.y) * sy));
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// Output pixels per pixel of the sprite's image, from the first triangle: the mesh's map from uv to
// position, divided by the sprite's size. Enough to pick an SVG's raster size.
float DrawnScale(const DrawMesh& mesh, const Sprite& sprite, const Mapping& map) {
    const auto& v = mesh.vertices;
    // Without indices the first three vertices make the triangle; a mesh with too few, or with an
    // index out of range, falls back to a scale of 1.
    int i0 = 0, i1 = 1, i2 = 2;
    if (!mesh.indices.empty()) {
        if (mesh.indices.size() < 3) return 1.f;
        i0 = mesh.indices[0];
        i1 = mesh.indices[1];
        i2 = mesh.indices[2];
    }
    const auto n = static_cast<int>(v.size());
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) return 1.f;
    const glm::vec2 p0{v[i0].position.x * map.sx, v[i0].position.y * map.sy};
    const glm::vec2 e1 = glm::vec2{v[i1].position.x * map.sx, v[i1].position.y * map.sy} - p0;
    const glm::vec2 e2 = glm::vec2{v[i2].position.x * map.sx, v[i2].position.y * map.sy} - p0;
    const glm::vec2 f1 = v[i1].uv - v[i0].uv, f2 = v[i2].uv - v[i0].uv;
    const float det = f1.x * f2.y - f2.x * f1.y;
    // The three uv points lie on one line or coincide, so the map below cannot be solved.
    if (std::fabs(det) < 1e-9f) return 1.f;
    // Solve [dP/du dP/dv] * [f1 f2] = [e1 e2].
    const glm::vec2 dPdu = (e1 * f2.y - e2 * f1.y) / det;
    const glm::vec2 dPdv = (e2 * f1.x - e1 * f2.x) / det;
    const float w = std::max(1.f, sprite.width()), h = std::max(1.f, sprite.height());
    // A sprite 100 wide and 50 high, drawn 200 by 150 over its full uv range, gives 200 / 100 = 2
    // and 150 / 50 = 3. The larger wins, so neither direction is rasterised too small.
    return std::max(std::hypot(dPdu.x, dPdu.y) / w, std::hypot(dPdv.x, dPdv.y) / h);
}

// A quad that is a rectangle (turned or not) of one colour, with its texture's axes along its edges:
// what sprites almost always are. Drawn as a copy, which SDL's software renderer blits far faster
// than it fills triangles.
struct RectCopy {
    SDL_FRect dst{};
    float u0 = 0.f, u1 = 1.f, v0 = 0.f, v1 = 1.f;  // the texture's part, 0..1 (y down)
    double angle = 0.0;  // degrees, clockwise on screen
    int flip = SDL_FLIP_NONE;
    SDL_Color color{};
};

// Reads four vertices from v. The test itself is the raster's, so both drawing paths agree on what
// counts as a rectangle; the vertices are converted for it and its answer converted back.
std::optional<RectCopy> AsRect(const SDL_Vertex* v, bool textured) {
    raster::Vertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = sdlraster::Of(v[i]);
    const auto c = raster::AsRectCopy(quad, textured);
    if (!c) return std::nullopt;
    RectCopy r;
    r.dst = {c->dst.x, c->dst.y, c->dst.w, c->dst.h};
    r.u0 = c->u0;
    r.u1 = c->u1;
    r.v0 = c->v0;
    r.v1 = c->v1;
    r.angle = c->angle;
    r.flip = (c->flip & raster::kFlipHorizontal ? SDL_FLIP_HORIZONTAL : 0) | (c->flip & raster::kFlipVertical ? SDL_FLIP_VERTICAL : 0);
    r.color = v[0].color;
    return r;
}

std::optional<SDL_Rect> SourceRect(const RectCopy& r, int texW, int texH) {
    raster::RectCopy c;
    c.u0 = r.u0;
    c.u1 = r.u1;
    c.v0 = r.v0;
    c.v1 = r.v1;
    const auto s = raster::SourceRect(c, texW, texH);
    if (!s) return std::nullopt;
    return SDL_Rect{s->x, s->y, s->w, s->h};
}

}  // namespace

// Triangles waiting for Flush, all with the same texture and clip; a change of either has to flush
// first. clip belongs to the waiting triangles, while appliedClip is what was last set on the
// target, and the two differ until Flush applies the one to the other.
struct SdlRenderer::Batch {
    SDL_Texture* texture = nullptr;
    std::optional<SDL_Rect> clip;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::optional<SDL_Rect> appliedClip;  // what the renderer has now
    std::vector<SDL_Vertex> scratch;      // one mesh's vertices, in output pixels
    std::vector<raster::Vertex> rasterVertices;  // the batch's, for our raster
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : SdlRenderer(renderer, Options{}) {}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Options options) : SdlRenderer(renderer, std::move(options), nullptr) {}

// Neither the SDL renderer nor the raster is owned, so both must outlive this object. _texts is
// built from *_fonts, and members are initialised in the order they are declared, so _fonts has to
// be declared ahead of _texts.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Options options, SoftwareRaster* raster)
    : _renderer(renderer),
      _raster(raster),
      _fonts(options.fonts.empty() ? std::make_unique<SdlFonts>() : std::make_unique<SdlFonts>(options.fonts)),
      _textures(renderer, std::nullopt, raster && options.windowRaster),
      _texts(renderer, *_fonts),
      _batch(std::make_unique<Batch>()) {
    // Draw copies text from the entries' own pixels when there is a raster, so the cache must keep
    // them.
    if (_raster) _texts.KeepPixels(true);
    if (options.installTextMeasure && _fonts->available()) {
        _measure = std::make_unique<SdlTextMeasure>(*_fonts);
        TextMeasure::SetCurrent(_measure.get());
    }
}

SdlRenderer::~SdlRenderer() {
    // Uninstalled just when it is still the current one: a renderer made later may have put its
    // own measure in place, and that one must stay.
    if (_measure && &TextMeasure::Current() == _measure.get()) TextMeasure::SetCurrent(nullptr);
}

// Call it between draws: during one, the waiting batch may still point at a texture cleared here.
// Draw resets that pointer before using it.
void SdlRenderer::ForgetTextures() {
    _textures.Clear();
    _texts.Clear();
}

void SdlRenderer::ApplyClip(const std::optional<SDL_Rect>& clip) {
    Batch& b = *_batch;
    // Skipping an unchanged clip is correct as long as appliedClip matches the target. Code that
    // sets the clip directly, as Draw does at its start, has to bring appliedClip into line.
    if (SameClip(clip, b.appliedClip)) return;
    if (_raster) {
        const raster::Rect r = clip ? sdlraster::Of(*clip) : raster::Rect{};
        _raster->SetClip(clip ? &r : nullptr);
    } else {
        SDL_RenderSetClipRect(_renderer, clip ? &*clip : nullptr);
    }
    b.appliedClip = clip;
}

void SdlRenderer::Flush() {
    Batch& b = *_batch;
    if (b.vertices.empty()) return;
    ApplyClip(b.clip);
    if (_raster) {
        // A textured batch whose pixels cannot be had is dropped, not drawn in its bare vertex
        // colours; a batch without a texture goes through with a null image.
        std::optional<SoftwareRaster::Image> image;
        if (b.texture) image = _textures.Pixels(b.texture);
        if (image || !b.texture) {
            sdlraster::Of(b.vertices.data(), static_cast<int>(b.vertices.size()), b.rasterVertices);
            _raster->Geometry(image ? &*image : nullptr, b.rasterVertices.data(), static_cast<int>(b.rasterVertices.size()),
                              b.indices.data(), static_cast<int>(b.indices.size()));
        }
    } else if (b.texture) {
        // Vertex colours carry the tint here; a copy's modulation must not linger on the texture.
        SDL_SetTextureColorMod(b.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(b.texture, 255);
        SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
    }
    if (!_raster)
        SDL_RenderGeometry(_renderer, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.indices.data(),
                           static_cast<int>(b.indices.size()));
    ++_stats.geometryCalls;
    b.vertices.clear();
    b.indices.clear();
}

// Takes four vertices in output pixels and draws them as one copy or fill when AsRect accepts
// them, else adds two triangles to the batch. It returns false just when the sprite has no texture
// to draw with, and then nothing has been drawn or batched.
bool SdlRenderer::DrawQuad(const SDL_Vertex* quad, const Sprite* sprite, float scale, const std::optional<SDL_Rect>& clip) {
    std::optional<RectCopy> r = AsRect(quad, sprite != nullptr);
    const bool software = _textures.keepsPixels();
    SDL_Texture* texture = nullptr;
    std::optional<SDL_Rect> src;
    if (sprite) {
        // Software: an upright SVG sprite rasterised at exactly its drawn size blits one to one.
        if (r && r->angle == 0.0 && software && _textures.IsSvg(*sprite)) {
            // The size the whole texture would have on screen, from the part that is shown: 50
            // pixels across u 0.25 to 0.5 give 50 / 0.25 = 200. An empty uv range divides by zero,
            // which the check below catches.
            const float w = r->dst.w / (r->u1 - r->u0), h = r->dst.h / (r->v1 - r->v0);
            if (std::isfinite(w) && std::isfinite(h))
                texture = _textures.Exact(*sprite, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
        }
        if (!texture) texture = _textures.For(*sprite, scale);
        if (!texture) return false;
        int texW = 0, texH = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
        if (r) src = SourceRect(*r, texW, texH);
        if (!src) r.reset();
    }
    const bool copy = r && (texture || r->angle == 0.0);  // a turned plain rectangle needs triangles
    Batch& b = *_batch;
    if (!copy) {
        // The waiting triangles must be drawn with their own texture and clip before these are
        // overwritten.
        if (texture != b.texture || !SameClip(clip, b.clip)) Flush();
        b.texture = texture;
        b.clip = clip;
        // Indices count from the start of the batch, not of the quad: with four vertices waiting,
        // this quad adds 4, 5, 6, 4, 6, 7.
        const auto base = static_cast<int>(b.vertices.size());
        b.vertices.insert(b.vertices.end(), quad, quad + 4);
        for (int k : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + k);
        return true;
    }
    Flush();  // what came before stays under it
    ApplyClip(clip);
    if (!texture) {
        if (_raster) {
            _raster->FillRect(sdlraster::Of(r->dst), sdlraster::Of(r->color));
        } else {
            SDL_SetRenderDrawColor(_renderer, r->color.r, r->color.g, r->color.b, r->color.a);
            SDL_RenderFillRectF(_renderer, &r->dst);
        }
        ++_stats.copies;
        return true;
    }
    SDL_FRect dst = r->dst;
    bool oneToOne = false;
    // A 64-pixel source drawn 64.4 wide is close enough to snap to 64 at a whole-pixel place; at
    // 65.2 it is more than one pixel off and is stretched instead.
    if (software && r->angle == 0.0 && std::fabs(static_cast<float>(src->w) - dst.w) <= 1.f &&
        std::fabs(static_cast<float>(src->h) - dst.h) <= 1.f) {
        // Whole pixels at the texture's own size: the software blit needs no scaling. (A GPU keeps the
        // sub-pixel place, for smooth slow motion.)
        dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(src->w), static_cast<float>(src->h)};
        oneToOne = true;
    }
    const SDL_Color c = r->color;
    // Nothing shows through an opaque picture: a plain copy, no blending.
    const bool opaque = c.a == 255 && _textures.IsOpaque(texture);
    // In software, turning and unblended stretching are several times cheaper without filtering.
    const bool nearest = software && (r->angle != 0.0 || (opaque && !oneToOne));
    if (_raster) {
        // Our raster tints and mirrors as it draws, from the texture's own pixels (shared by every
        // copy of it, so they stay in the processor's cache).
        if (const auto pixels = _textures.Pixels(texture))
            _raster->Copy(*pixels, sdlraster::Of(*src), sdlraster::Of(dst), r->angle,
                          sdlraster::Of(static_cast<SDL_RendererFlip>(r->flip)), sdlraster::Of(c), !opaque, !nearest);
        ++_stats.copies;
        return true;
    }
    SDL_Texture* drawn = texture;
    int flip = r->flip;
    if (software) {
        // SDL's software renderer modulates and mirrors slowly: draw a copy with the colour (and,
        // upright, the mirroring) baked in. The source rectangle mirrors with it.
        const int baked = r->angle == 0.0 ? flip : 0;
        drawn = _textures.Modulated(texture, (Uint32{c.r} << 24) | (Uint32{c.g} << 16) | (Uint32{c.b} << 8) | c.a, baked);
        // When Modulated hands back the texture itself, nothing is baked in, so flip and the
        // source rectangle stay as they are and SDL applies the colour and the mirroring below.
        if (drawn != texture && baked != 0) {
            int texW = 0, texH = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
            // In a mirrored picture 100 wide, the part from 10 to 40 lies from 60 to 90: 100 - (10
            // + 30) = 60.
            if (baked & SDL_FLIP_HORIZONTAL) src->x = texW - (src->x + src->w);
            if (baked & SDL_FLIP_VERTICAL) src->y = texH - (src->y + src->h);
            flip = SDL_FLIP_NONE;
        }
    }
    if (drawn == texture) {
        // The modulation stays on a texture after the call, so it is set for each copy, white
        // included. A baked copy already carries the colour and must not be tinted twice.
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
    }
    SDL_SetTextureBlendMode(drawn, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (nearest) SDL_SetTextureScaleMode(drawn, SDL_ScaleModeNearest);
    if (r->angle == 0.0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(_renderer, drawn, &*src, &dst);
    else
        SDL_RenderCopyExF(_renderer, drawn, &*src, &dst, r->angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    // The scale mode also stays on the texture, so filtering is put back for later draws of it.
    if (nearest) SDL_SetTextureScaleMode(drawn, SDL_ScaleModeLinear);
    ++_stats.copies;
    return true;
}

void SdlRenderer::Prefetch(const RenderList& list, double seconds) {
    if (!_textures.loadsInBackground()) return;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(_renderer, &outW, &outH);
    Mapping map;
    map.screenH = static_cast<float>(Screen::height());
    map.sx = static_cast<float>(outW) / static_cast<float>(Screen::width());
    map.sy = static_cast<float>(outH) / static_cast<float>(Screen::height());
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.kind != DrawCommand::Kind::Mesh || !cmd.mesh.sprite || cmd.mesh.sprite->file().empty()) continue;
        // The returned texture is not used: the call is made for the loading it starts. The scale
        // is worked out as in Draw, so that the size asked for here is the one Draw will want.
        _textures.For(*cmd.mesh.sprite, DrawnScale(cmd.mesh, *cmd.mesh.sprite, map));
    }
    _textures.WaitForRequests(seconds);
}

void SdlRenderer::Draw(const RenderList& list) {
    _stats = {};
    _textures.Collect();
    Batch& b = *_batch;
    b.vertices.clear();
    b.indices.clear();
    b.texture = nullptr;
    b.clip.reset();

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(_renderer, &outW, &outH);
    Mapping map;
    map.screenH = static_cast<float>(Screen::height());
    map.sx = static_cast<float>(outW) / static_cast<float>(Screen::width());
    map.sy = static_cast<float>(outH) / static_cast<float>(Screen::height());

    // Empty means no clip, which the calls below make true of the target. A value left from the
    // last frame could make ApplyClip skip a change that is needed.
    b.appliedClip.reset();
    const SDL_Color clear = ToSdl(list.clearColor);
    if (_raster) {
        _raster->SetClip(nullptr);
        _raster->Clear(sdlraster::Of(clear));
    } else {
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(_renderer);
        // The plain rectangles DrawQuad fills use this mode, so translucent ones mix with what is
        // under them.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }

    for (const DrawCommand& cmd : list.commands) {
        const std::optional<ClipRect>& clipRect = cmd.kind == DrawCommand::Kind::Mesh ? cmd.mesh.clip : cmd.text.clip;
        std::optional<SDL_Rect> clip;
        if (clipRect) {
            clip = map.Clip(*clipRect);
            // SDL takes an empty clip rectangle as "no clipping": an empty clip shows nothing.
            if (clip->w <= 0 || clip->h <= 0) {
                ++_stats.skipped;
                continue;
            }
        }

        if (cmd.kind == DrawCommand::Kind::Mesh) {
            const DrawMesh& mesh = cmd.mesh;
            if (mesh.vertices.empty()) continue;
            const Sprite* sprite = mesh.sprite.get();
            if (sprite && sprite->file().empty()) sprite = nullptr;  // made in code: its colours alone
            const float scale = sprite ? DrawnScale(mesh, *sprite, map) : 1.f;
            // uv across the sprite's rectangle -> across the texture (y down), which always holds the
            // whole image file.
            float u0 = 0.f, v0 = 0.f, du = 1.f, dv = 1.f;
            // For a sprite cut from a larger image, uv is squeezed into its part: in an image 200
            // wide, a rectangle at x = 50 with width 50 gives u0 = 0.25 and du = 0.25, so uv.x =
            // 0.5 lands at 0.375.
            if (sprite && sprite->rect() && sprite->textureWidth() > 0 && sprite->textureHeight() > 0) {
                const auto& r = *sprite->rect();
                const auto tw = static_cast<float>(sprite->textureWidth()), th = static_cast<float>(sprite->textureHeight());
                u0 = r.x / tw;
                v0 = r.y / th;
                du = r.width / tw;
                dv = r.height / th;
            }
            std::vector<SDL_Vertex>& verts = _batch->scratch;
            verts.clear();
            for (const Vertex& v : mesh.vertices) {
                SDL_Vertex out;
                out.position = map(v.position);
                out.color = ToSdl(v.color);
                // The flip comes after the rectangle is applied, so the rectangle's y counts from
                // the bottom of the image. With height 25 of 100 at y = 0, uv.y from 0 to 1 runs
                // from 1 to 0.75.
                out.tex_coord = {u0 + v.uv.x * du, 1.f - (v0 + v.uv.y * dv)};
                verts.push_back(out);
            }
            const auto n = static_cast<int>(verts.size());
            static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
            // No indices means each four vertices are a quad; with indices, just the one quad in
            // this exact order qualifies. Other meshes go to the batch as triangles.
            const bool quads = mesh.indices.empty() ||
                               (n == 4 && mesh.indices.size() == 6 && std::equal(kQuad, kQuad + 6, mesh.indices.begin()));
            if (quads) {
                bool drawn = true;
                // One or two vertices left over after the last full four, or three, are not drawn.
                // The first quad without a texture stops the loop, as the others share its sprite.
                for (int q = 0; q + 3 < n && drawn; q += 4)
                    drawn = DrawQuad(&verts[static_cast<std::size_t>(q)], sprite, scale, clip);
                if (!drawn) {
                    ++_stats.skipped;
                    continue;
                }
            } else {
                SDL_Texture* texture = sprite ? _textures.For(*sprite, scale) : nullptr;
                if (sprite && !texture) {
                    ++_stats.skipped;
                    continue;
                }
                Batch& batch = *_batch;
                if (texture != batch.texture || !SameClip(clip, batch.clip)) Flush();
                batch.texture = texture;
                batch.clip = clip;
                const auto base = static_cast<int>(batch.vertices.size());
                batch.vertices.insert(batch.vertices.end(), verts.begin(), verts.end());
                for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                    const int a = mesh.indices[t], bi = mesh.indices[t + 1], c = mesh.indices[t + 2];
                    // A triangle with an index outside the mesh is left out, not drawn wild.
                    if (a < 0 || bi < 0 || c < 0 || a >= n || bi >= n || c >= n) continue;
                    batch.indices.insert(batch.indices.end(), {base + a, base + bi, base + c});
                }
            }
            ++_stats.meshes;
            continue;
        }

        // Text.
        Flush();
        // A copy, because size and maxWidth are scaled for rendering while the command stays as it
        // was; its position is still in screen pixels and goes through map below.
        DrawText text = cmd.text;
        // On a high-DPI output, render at the output's resolution so the glyphs stay sharp.
        text.size *= map.sy;
        text.maxWidth *= map.sx;
        const SdlTextCache::Entry& e = _texts.Get(text);
        if (!e.texture) {
            ++_stats.skipped;
            continue;
        }
        ApplyClip(clip);
        const SDL_FPoint anchor = map(cmd.text.position);
        const auto w = static_cast<float>(e.width), h = static_cast<float>(e.height);
        // The margin is taken off so that the text's edge, not the picture's, meets the anchor.
        // With the anchor at 100, a width of 84 and a margin of 2, left alignment puts the picture
        // at 98 and right alignment at 18, so it ends at 102 and the text at 100.
        const auto margin = static_cast<float>(e.margin);
        SDL_FRect dst{0.f, 0.f, w, h};
        switch (cmd.text.align) {
            case TextAlign::Left: dst.x = anchor.x - margin; break;
            case TextAlign::Center: dst.x = anchor.x - w * 0.5f; break;
            case TextAlign::Right: dst.x = anchor.x - w + margin; break;
        }
        dst.y = cmd.text.middle ? anchor.y - h * 0.5f : anchor.y - margin;
        if (_raster) {
            if (!e.pixels.empty())
                _raster->Copy({e.pixels.data(), e.width, e.height, false, &e.runs}, {0, 0, e.width, e.height},
                              sdlraster::Of(dst), 0.0, raster::kFlipNone, {255, 255, 255, Byte(cmd.text.color.a)}, true,
                              true);
        } else {
            SDL_SetTextureAlphaMod(e.texture, Byte(cmd.text.color.a));
            SDL_RenderCopyF(_renderer, e.texture, nullptr, &dst);
        }
        ++_stats.texts;
    }
    Flush();
    if (_raster)
        _raster->SetClip(nullptr);
    else
        SDL_RenderSetClipRect(_renderer, nullptr);
    // The caches are told after the last Flush, because the batch needs its texture until then.
    _textures.EndFrame();
    _texts.EndFrame();
}

// The caller owns the returned surface and frees it with SDL_FreeSurface. Null means failure, with
// the reason left in SDL_GetError.
SDL_Surface* SdlRenderer::ReadPixels() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

Result<void> SdlRenderer::SavePng(const std::string& path) {
    SDL_Surface* s = ReadPixels();
    if (!s) return Fail(std::string("cannot read the frame back: ") + SDL_GetError());
    // The screen shows no transparency, so neither does its picture (a clear colour with alpha).
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond w * 4 bytes.
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) row[x * 4 + 3] = 255;  // RGBA32: alpha is the fourth byte
    }
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return Fail("cannot write " + path + ": " + IMG_GetError());
    return {};
}

}  // namespace engine

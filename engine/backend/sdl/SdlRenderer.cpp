#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {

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
    if (std::fabs(det) < 1e-9f) return 1.f;
    // Solve [dP/du dP/dv] * [f1 f2] = [e1 e2].
    const glm::vec2 dPdu = (e1 * f2.y - e2 * f1.y) / det;
    const glm::vec2 dPdv = (e2 * f1.x - e1 * f2.x) / det;
    const float w = std::max(1.f, sprite.width()), h = std::max(1.f, sprite.height());
    return std::max(std::hypot(dPdu.x, dPdu.y) / w, std::hypot(dPdv.x, dPdv.y) / h);
}

}  // namespace

struct SdlRenderer::Batch {
    SDL_Texture* texture = nullptr;
    std::optional<SDL_Rect> clip;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::optional<SDL_Rect> appliedClip;  // what the renderer has now
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : SdlRenderer(renderer, Options{}) {}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Options options)
    : _renderer(renderer),
      _fonts(options.fonts.empty() ? std::make_unique<SdlFonts>() : std::make_unique<SdlFonts>(options.fonts)),
      _textures(renderer),
      _texts(renderer, *_fonts),
      _batch(std::make_unique<Batch>()) {
    if (options.installTextMeasure && _fonts->available()) {
        _measure = std::make_unique<SdlTextMeasure>(*_fonts);
        TextMeasure::SetCurrent(_measure.get());
    }
}

SdlRenderer::~SdlRenderer() {
    if (_measure && &TextMeasure::Current() == _measure.get()) TextMeasure::SetCurrent(nullptr);
}

void SdlRenderer::ForgetTextures() {
    _textures.Clear();
    _texts.Clear();
}

void SdlRenderer::Flush() {
    Batch& b = *_batch;
    if (b.vertices.empty()) return;
    if (!SameClip(b.clip, b.appliedClip)) {
        SDL_RenderSetClipRect(_renderer, b.clip ? &*b.clip : nullptr);
        b.appliedClip = b.clip;
    }
    SDL_RenderGeometry(_renderer, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.indices.data(),
                       static_cast<int>(b.indices.size()));
    ++_stats.geometryCalls;
    b.vertices.clear();
    b.indices.clear();
}

void SdlRenderer::Draw(const RenderList& list) {
    _stats = {};
    Batch& b = *_batch;
    b.vertices.clear();
    b.indices.clear();
    b.clip.reset();

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(_renderer, &outW, &outH);
    Mapping map;
    map.screenH = static_cast<float>(Screen::height());
    map.sx = static_cast<float>(outW) / static_cast<float>(Screen::width());
    map.sy = static_cast<float>(outH) / static_cast<float>(Screen::height());

    SDL_RenderSetClipRect(_renderer, nullptr);
    b.appliedClip.reset();
    const SDL_Color clear = ToSdl(list.clearColor);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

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
            SDL_Texture* texture = nullptr;
            const Sprite* sprite = mesh.sprite.get();
            if (sprite && !sprite->file().empty()) {
                texture = _textures.For(*sprite, DrawnScale(mesh, *sprite, map));
                if (!texture) {
                    ++_stats.skipped;
                    continue;
                }
            }
            if (texture != b.texture || !SameClip(clip, b.clip)) Flush();
            b.texture = texture;
            b.clip = clip;

            // uv across the sprite's rectangle -> across the texture (y down), which always holds the
            // whole image file.
            float u0 = 0.f, v0 = 0.f, du = 1.f, dv = 1.f;
            if (sprite && sprite->rect() && sprite->textureWidth() > 0 && sprite->textureHeight() > 0) {
                const auto& r = *sprite->rect();
                const auto tw = static_cast<float>(sprite->textureWidth()), th = static_cast<float>(sprite->textureHeight());
                u0 = r.x / tw;
                v0 = r.y / th;
                du = r.width / tw;
                dv = r.height / th;
            }
            const auto base = static_cast<int>(b.vertices.size());
            for (const Vertex& v : mesh.vertices) {
                SDL_Vertex out;
                out.position = map(v.position);
                out.color = ToSdl(v.color);
                out.tex_coord = {u0 + v.uv.x * du, 1.f - (v0 + v.uv.y * dv)};
                b.vertices.push_back(out);
            }
            const auto n = static_cast<int>(mesh.vertices.size());
            if (mesh.indices.empty()) {
                for (int q = 0; q + 3 < n; q += 4)
                    for (int k : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + q + k);
            } else {
                for (int i : mesh.indices)
                    if (i >= 0 && i < n) b.indices.push_back(base + i);  // a bad index is dropped, not drawn wild
                b.indices.resize(b.indices.size() - b.indices.size() % 3);
            }
            ++_stats.meshes;
            continue;
        }

        // Text.
        Flush();
        DrawText text = cmd.text;
        // On a high-DPI output, render at the output's resolution so the glyphs stay sharp.
        text.size *= map.sy;
        text.maxWidth *= map.sx;
        const SdlTextCache::Entry& e = _texts.Get(text);
        if (!e.texture) {
            ++_stats.skipped;
            continue;
        }
        if (!SameClip(clip, b.appliedClip)) {
            SDL_RenderSetClipRect(_renderer, clip ? &*clip : nullptr);
            b.appliedClip = clip;
        }
        const SDL_FPoint anchor = map(cmd.text.position);
        const auto w = static_cast<float>(e.width), h = static_cast<float>(e.height);
        const auto margin = static_cast<float>(e.margin);
        SDL_FRect dst{0.f, 0.f, w, h};
        switch (cmd.text.align) {
            case TextAlign::Left: dst.x = anchor.x - margin; break;
            case TextAlign::Center: dst.x = anchor.x - w * 0.5f; break;
            case TextAlign::Right: dst.x = anchor.x - w + margin; break;
        }
        dst.y = cmd.text.middle ? anchor.y - h * 0.5f : anchor.y - margin;
        SDL_SetTextureAlphaMod(e.texture, Byte(cmd.text.color.a));
        SDL_RenderCopyF(_renderer, e.texture, nullptr, &dst);
        ++_stats.texts;
    }
    Flush();
    SDL_RenderSetClipRect(_renderer, nullptr);
    _textures.EndFrame();
    _texts.EndFrame();
}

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
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) row[x * 4 + 3] = 255;  // RGBA32: alpha is the fourth byte
    }
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return Fail("cannot write " + path + ": " + IMG_GetError());
    return {};
}

}  // namespace engine

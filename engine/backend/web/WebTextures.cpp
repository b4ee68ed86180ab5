/*
 * Turns sprite files into premultiplied pictures and caches them by path. EntryFor reads a file on
 * first use and either decodes it or keeps its SVG text; For and Exact then look up a raster by
 * scale step or by exact size, and call Rasterise when there is none. Uses are stamped with the
 * frame counter, which EndFrame advances before evicting old rasters, so it has to be called once
 * a frame.
 */
#include "engine/backend/web/WebTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"

extern "C" {
#include "nanosvg.h"
#include "nanosvgrast.h"
#include <stb/stb_image.h>
}

namespace engine {

namespace {

// Searches just the first 4096 bytes, so a file whose tag comes later is handed to the bitmap
// decoder instead.
bool LooksLikeSvg(const std::string& bytes) {
    const std::size_t head = std::min<std::size_t>(bytes.size(), 4096);
    return std::string_view(bytes.data(), head).find("<svg") != std::string_view::npos;
}

// Frees the parsed image on every way out of Rasterise, early returns included.
struct ParsedSvg {
    NSVGimage* image = nullptr;
    ~ParsedSvg() {
        if (image) nsvgDelete(image);
    }
};

}  // namespace

WebTextures::Picture WebTextures::FromRgba(const unsigned char* rgba, int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    bool opaque = true;
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const unsigned char* s = rgba + i * 4;
        const std::uint32_t a = s[3];
        // Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives 25727 /
        // 255 = 100.
        const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p.pixels[i] = (a << 24) | (mul(s[0]) << 16) | (mul(s[1]) << 8) | mul(s[2]);
        opaque = opaque && a == 255;
    }
    p.opaque = opaque;
    p.runs = SoftwareRaster::FindRuns(p.pixels.data(), width, height);
    return p;
}

// Rounds up, so a raster is not smaller than needed beyond a hair: 1.1 is 1.1 steps above 1, goes
// to step 2 and returns about 1.19. The small subtraction keeps a scale that already is a step
// from slipping to the next through float error. Zero, negative, NaN and infinite scales give 1.
float WebTextures::StepScale(float scale) {
    if (!(scale > 0.f) || !std::isfinite(scale)) return 1.f;
    const int step = static_cast<int>(std::ceil(std::log2(scale) * kStepsPerOctave - 1e-3f));
    return std::exp2(static_cast<float>(step) / kStepsPerOctave);
}

WebTextures::Entry* WebTextures::EntryFor(const Sprite& sprite) {
    const std::string path = sprite.file().string();
    if (path.empty()) return nullptr;
    // The entry is made before the file is read, so a failure is remembered in it and later calls
    // return null without touching the file.
    auto [it, inserted] = _entries.try_emplace(path);
    Entry& e = it->second;
    if (inserted) {
        const auto bytes = Resources::ReadFile(path);
        if (!bytes) {
            Debug::LogError("WebTextures: cannot read " + path);
            e.failed = true;
        } else if (LooksLikeSvg(*bytes)) {
            e.svg = true;
            e.bytes = *bytes;
        } else {
            int w = 0, h = 0, n = 0;
            // The final 4 makes the decoder deliver RGBA whatever channels the file has, as
            // FromRgba expects.
            unsigned char* rgba = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                                        static_cast<int>(bytes->size()), &w, &h, &n, 4);
            if (!rgba) {
                Debug::LogError("WebTextures: cannot load " + path + ": " + stbi_failure_reason());
                e.failed = true;
            } else {
                e.image = std::make_unique<Picture>(FromRgba(rgba, w, h));
                stbi_image_free(rgba);
            }
        }
    }
    return e.failed ? nullptr : &e;
}

bool WebTextures::IsSvg(const Sprite& sprite) {
    const Entry* e = EntryFor(sprite);
    return e && e->svg;
}

// Without stretch the picture keeps its proportions and fits inside the size asked for; with it,
// it fills that size. For a 100x50 picture asked for at 200x200, sx is 2 and sy is 4, so scale is
// 2. Unstretched, the result is 200x100; stretched, ky = 2 doubles the heights first and the
// result is 200x200.
bool WebTextures::Rasterise(const std::string& path, Entry& entry, int width, int height, bool stretch, Picture& out) {
    // The parser cuts its input up as it reads: it gets a copy.
    std::vector<char> text(entry.bytes.begin(), entry.bytes.end());
    // The parser reads a C string and needs the terminating zero.
    text.push_back('\0');
    ParsedSvg svg{nsvgParse(text.data(), "px", 96.0f)};
    if (!svg.image || !(svg.image->width > 0.f) || !(svg.image->height > 0.f)) {
        Debug::LogError("WebTextures: cannot parse " + path);
        entry.failed = true;
        return false;
    }
    const float sx = static_cast<float>(width) / svg.image->width, sy = static_cast<float>(height) / svg.image->height;
    float scale = std::min(sx, sy);
    int outW = static_cast<int>(std::ceil(svg.image->width * scale));
    int outH = static_cast<int>(std::ceil(svg.image->height * scale));
    if (stretch && std::fabs(sx - sy) > 1e-6f) {
        // Fill exactly the size asked for: the shapes are stretched along the longer way before the
        // picture is drawn at the shorter way's scale (a file's own proportions are let go).
        const float kx = sx / scale, ky = sy / scale;
        for (NSVGshape* shape = svg.image->shapes; shape; shape = shape->next) {
            for (NSVGpath* p = shape->paths; p; p = p->next) {
                for (int i = 0; i < p->npts; ++i) {
                    p->pts[i * 2] *= kx;
                    p->pts[i * 2 + 1] *= ky;
                }
                p->bounds[0] *= kx;
                p->bounds[2] *= kx;
                p->bounds[1] *= ky;
                p->bounds[3] *= ky;
            }
            shape->bounds[0] *= kx;
            shape->bounds[2] *= kx;
            shape->bounds[1] *= ky;
            shape->bounds[3] *= ky;
            for (NSVGpaint* paint : {&shape->fill, &shape->stroke}) {
                if (paint->type != NSVG_PAINT_LINEAR_GRADIENT && paint->type != NSVG_PAINT_RADIAL_GRADIENT) continue;
                // The gradient's transform maps picture space to the gradient's: undo the stretch first.
                float* t = paint->gradient->xform;
                // The first two numbers multiply x and the next two y, so each pair is divided by
                // its own axis's stretch. The last two are the offset and stay.
                t[0] /= kx;
                t[1] /= kx;
                t[2] /= ky;
                t[3] /= ky;
            }
        }
        outW = width;
        outH = height;
    }
    // The entry isn't marked failed here, since another size of the same file may still work.
    if (outW <= 0 || outH <= 0 || outW > kMaxSide || outH > kMaxSide) return false;
    NSVGrasterizer* rasterizer = nsvgCreateRasterizer();
    if (!rasterizer) return false;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4, 0);
    nsvgRasterize(rasterizer, svg.image, 0.f, 0.f, scale, rgba.data(), outW, outH, outW * 4);
    nsvgDeleteRasterizer(rasterizer);
    out = FromRgba(rgba.data(), outW, outH);
    // A fresh picture would otherwise carry frame 0 and could be evicted at the next EndFrame.
    out.lastUse = _frame;
    ++_rasterisations;
    return true;
}

const WebTextures::Picture* WebTextures::For(const Sprite& sprite, float scale) {
    Entry* entry = EntryFor(sprite);
    if (!entry) return nullptr;
    if (!entry->svg) {
        entry->image->lastUse = _frame;
        return entry->image.get();
    }
    int step = static_cast<int>(std::lround(std::log2(StepScale(scale)) * kStepsPerOctave));
    const float longest = static_cast<float>(std::max({1, sprite.textureWidth(), sprite.textureHeight()}));
    // Keeps the longest side between about 1 and kMaxSide pixels. For a longest side of 100 the
    // steps run from -53 to 42. Scales beyond the limits share the raster of the end step.
    step = std::clamp(step, static_cast<int>(std::ceil(std::log2(1.f / longest) * kStepsPerOctave)),
                      static_cast<int>(std::floor(std::log2(static_cast<float>(kMaxSide) / longest) * kStepsPerOctave)));
    if (auto r = entry->rasters.find(step); r != entry->rasters.end()) {
        r->second.lastUse = _frame;
        return &r->second;
    }
    const float stepScale = std::exp2(static_cast<float>(step) / kStepsPerOctave);
    float w = static_cast<float>(std::max(1, sprite.textureWidth())) * stepScale;
    float h = static_cast<float>(std::max(1, sprite.textureHeight())) * stepScale;
    // Guards against float error pushing a side past kMaxSide, which Rasterise would refuse.
    const float fit = std::min(1.f, static_cast<float>(kMaxSide) / std::max(w, h));
    w = std::max(1.f, std::round(w * fit));
    h = std::max(1.f, std::round(h * fit));
    Picture p;
    if (!Rasterise(sprite.file().string(), *entry, static_cast<int>(w), static_cast<int>(h), false, p)) return nullptr;
    // A std::map doesn't move its elements when others are added, so pointers handed out earlier
    // in the frame stay good.
    return &(entry->rasters[step] = std::move(p));
}

const WebTextures::Picture* WebTextures::Exact(const Sprite& sprite, int width, int height) {
    Entry* entry = EntryFor(sprite);
    if (!entry || !entry->svg || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    if (auto e = entry->exact.find({width, height}); e != entry->exact.end()) {
        e->second.lastUse = _frame;
        return &e->second;
    }
    // Checked after the lookup, so sizes already cached cost nothing. The count goes up before
    // rasterising, so a failed attempt uses up budget too. On null the caller has to draw the
    // sprite another way.
    if (_exactMade >= kExactPerFrame) return nullptr;
    ++_exactMade;
    Picture p;
    if (!Rasterise(sprite.file().string(), *entry, width, height, true, p)) return nullptr;
    return &(entry->exact[{width, height}] = std::move(p));
}

void WebTextures::EndFrame() {
    ++_frame;
    _exactMade = 0;
    // Only SVG rasters age out. Decoded bitmaps and SVG texts stay until Clear, so an evicted size
    // can be made again without reading the file.
    for (auto& [path, e] : _entries) {
        std::erase_if(e.rasters, [&](const auto& kv) { return _frame - kv.second.lastUse > kEvictAfterFrames; });
        std::erase_if(e.exact, [&](const auto& kv) { return _frame - kv.second.lastUse > kEvictExactAfterFrames; });
    }
}

}  // namespace engine

/*
 * Turns each distinct text into a texture on its first Get and hands the same entry back while its
 * key matches. Get stamps the entry with the current frame number, which EndFrame advances and
 * compares when it sweeps out old ones. Textures belong to the entries and are destroyed on
 * eviction or Clear, so the renderer must outlive the cache.
 */
#include "engine/backend/sdl/SdlTextCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/SdlFonts.h"
#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/backend/sdl/SdlRaster.h"

namespace engine {

namespace {

// Packs red into the top byte and alpha into the lowest: red 1, green 0.5, blue 0 without alpha
// gives 0xFF800000.
std::uint32_t Rgba(Color c, bool withAlpha) {
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return (byte(c.r) << 24) | (byte(c.g) << 16) | (byte(c.b) << 8) | (withAlpha ? byte(c.a) : 0u);
}

void Append(std::string& key, std::uint32_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); }

}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, SdlFonts& fonts) : _renderer(renderer), _fonts(fonts) {}

SdlTextCache::~SdlTextCache() { Clear(); }

void SdlTextCache::Clear() {
    for (auto& [key, e] : _entries)
        if (e.texture) SDL_DestroyTexture(e.texture);
    _entries.clear();
}

std::string SdlTextCache::KeyOf(const DrawText& t) {
    std::string key = t.text;
    // The zero byte keeps text "ab" with font "c" apart from text "a" with font "bc".
    key += '\0';
    key += t.font;
    key += '\0';
    // Sizes to an eighth of a pixel: closer than that renders the same glyphs.
    Append(key, static_cast<std::uint32_t>(std::lround(std::max(0.f, t.size) * 8.f)));
    Append(key, Rgba(t.color, false));
    Append(key, t.outline ? Rgba(*t.outline, true) : 0u);
    // Tells no outline from a fully transparent black one, which also packs to 0.
    Append(key, t.outline ? 1u : 0u);
    Append(key, static_cast<std::uint32_t>(std::lround(std::max(0.f, t.maxWidth))));
    Append(key, static_cast<std::uint32_t>(t.align));
    return key;
}

// The reference survives later insertions, but not the eviction of its entry in EndFrame or a
// Clear.
const SdlTextCache::Entry& SdlTextCache::Get(const DrawText& text) {
    auto [it, inserted] = _entries.try_emplace(KeyOf(text));
    Entry& e = it->second;
    e.lastUse = _frame;
    // A failed render is kept too, with a null texture, so it is not tried again each frame.
    if (!inserted) return e;
    ++_renders;
    if (SDL_Surface* s = _fonts.Render(text)) {
        e.texture = SDL_CreateTextureFromSurface(_renderer, s);
        e.width = s->w;
        e.height = s->h;
        e.margin = text.outline ? SdlFonts::OutlineWidth(text.size) : 0;
        if (_keepPixels) {
            SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            e.pixels = sdlraster::Premultiply(argb);
            e.runs = SoftwareRaster::FindRuns(e.pixels.data(), e.width, e.height);
            // Frees only a converted copy; s itself is freed below.
            if (argb != s) SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(s);
        if (e.texture) {
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        }
    }
    return e;
}

void SdlTextCache::EndFrame() {
    ++_frame;
    // Sweeping every 30th frame means an unused entry goes 121 to 150 frames after its last use.
    if (_frame % 30 != 0) return;
    std::erase_if(_entries, [this](auto& kv) {
        if (_frame - kv.second.lastUse <= kEvictAfterFrames) return false;
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
        return true;
    });
}

}  // namespace engine

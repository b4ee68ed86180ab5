#include "engine/backend/sdl/SdlTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

void Prepare(SDL_Texture* t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
}

}  // namespace

SdlTextures::SdlTextures(SDL_Renderer* renderer) : _renderer(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        _maxSide = std::min({kMaxSvgSide, info.max_texture_width, info.max_texture_height});
}

SdlTextures::~SdlTextures() { Clear(); }

void SdlTextures::Clear() {
    for (auto& [path, e] : _entries) {
        if (e.image) SDL_DestroyTexture(e.image);
        for (auto& [step, r] : e.rasters) SDL_DestroyTexture(r.texture);
    }
    _entries.clear();
}

std::size_t SdlTextures::textureCount() const {
    std::size_t n = 0;
    for (const auto& [path, e] : _entries) n += (e.image ? 1 : 0) + e.rasters.size();
    return n;
}

float SdlTextures::StepScale(float scale) {
    if (!(scale > 0.f) || !std::isfinite(scale)) return 1.f;
    // The small epsilon keeps an exact step (1, 2, ...) from rounding up to the next one.
    const int step = static_cast<int>(std::ceil(std::log2(scale) * kStepsPerOctave - 1e-3f));
    return std::exp2(static_cast<float>(step) / kStepsPerOctave);
}

bool SdlTextures::Load(const std::string& path, Entry& entry) {
    const auto text = Resources::ReadFile(path);
    if (!text) {
        Debug::LogError("SdlTextures: cannot read " + path);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    if (!rw) return false;
    if (IMG_isSVG(rw)) {
        SDL_RWclose(rw);
        entry.svg = true;
        entry.bytes = *text;
        return true;
    }
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) {
        Debug::LogError("SdlTextures: cannot load " + path + ": " + IMG_GetError());
        return false;
    }
    entry.image = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (!entry.image) {
        Debug::LogError("SdlTextures: cannot make a texture of " + path + ": " + SDL_GetError());
        return false;
    }
    Prepare(entry.image);
    return true;
}

SDL_Texture* SdlTextures::Rasterise(const std::string& path, Entry& entry, const Sprite& sprite, int step) {
    const float scale = std::exp2(static_cast<float>(step) / kStepsPerOctave);
    float w = static_cast<float>(std::max(1, sprite.textureWidth())) * scale;
    float h = static_cast<float>(std::max(1, sprite.textureHeight())) * scale;
    // Past the largest texture the renderer takes, rasterise at that and let it stretch.
    const float fit = std::min(1.f, static_cast<float>(_maxSide) / std::max(w, h));
    w = std::max(1.f, std::round(w * fit));
    h = std::max(1.f, std::round(h * fit));
    SDL_RWops* rw = SDL_RWFromConstMem(entry.bytes.data(), static_cast<int>(entry.bytes.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, static_cast<int>(w), static_cast<int>(h)) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surface) {
        Debug::LogError("SdlTextures: cannot rasterise " + path + ": " + IMG_GetError());
        entry.failed = true;
        return nullptr;
    }
    ++_rasterisations;
    SDL_Texture* t = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    if (!t) {
        Debug::LogError("SdlTextures: cannot make a texture of " + path + ": " + SDL_GetError());
        return nullptr;
    }
    Prepare(t);
    entry.rasters[step] = {t, _frame};
    return t;
}

SDL_Texture* SdlTextures::For(const Sprite& sprite, float scale) {
    const std::string path = sprite.file().string();
    if (path.empty()) return nullptr;
    auto [it, inserted] = _entries.try_emplace(path);
    Entry& entry = it->second;
    if (inserted && !Load(path, entry)) entry.failed = true;
    if (entry.failed) return nullptr;
    if (!entry.svg) return entry.image;

    int step = static_cast<int>(std::lround(std::log2(StepScale(scale)) * kStepsPerOctave));
    // Steps past the largest texture (or below a pixel) would all rasterise the same picture.
    const float longest = static_cast<float>(std::max({1, sprite.textureWidth(), sprite.textureHeight()}));
    step = std::clamp(step, static_cast<int>(std::ceil(std::log2(1.f / longest) * kStepsPerOctave)),
                      static_cast<int>(std::floor(std::log2(static_cast<float>(_maxSide) / longest) * kStepsPerOctave)));
    if (auto r = entry.rasters.find(step); r != entry.rasters.end()) {
        r->second.lastUse = _frame;
        return r->second.texture;
    }
    return Rasterise(path, entry, sprite, step);
}

void SdlTextures::EndFrame() {
    ++_frame;
    if (_frame % 60 != 0) return;  // a sweep a second is plenty
    for (auto& [path, e] : _entries)
        std::erase_if(e.rasters, [this](auto& kv) {
            if (_frame - kv.second.lastUse <= kEvictAfterFrames) return false;
            SDL_DestroyTexture(kv.second.texture);
            return true;
        });
}

}  // namespace engine

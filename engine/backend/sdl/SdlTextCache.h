#pragma once
// SdlTextCache: text drawn into textures once and reused while the same text is shown. The key is
// everything that changes the picture: the text, font, size, fill colour, outline colour, wrap width
// and alignment; the fill colour's alpha is not part of it (the draw applies it), so fading a label
// does not render it again every frame. Entries not drawn for kEvictAfterFrames frames are freed.
// Asked to (KeepPixels), it also keeps each text's premultiplied pixels for our software raster.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/render/RenderList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlFonts;

class SdlTextCache {
public:
    static constexpr std::uint64_t kEvictAfterFrames = 120;

    struct Entry {
        SDL_Texture* texture = nullptr;  // null: nothing to draw (empty text, no font)
        int width = 0, height = 0;       // pixels, outline margin included
        int margin = 0;                  // the outline's margin on each side
        std::uint64_t lastUse = 0;
        std::vector<std::uint32_t> pixels;  // premultiplied ARGB8888, width x height (when kept)
        SoftwareRaster::Runs runs;          // of those
    };

    SdlTextCache(SDL_Renderer* renderer, SdlFonts& fonts);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // The texture for the text, rendered now if it is not cached.
    const Entry& Get(const DrawText& text);
    void EndFrame();
    void Clear();
    // Keep the pixels of texts rendered from now on (Entry::pixels).
    void KeepPixels(bool keep) { _keepPixels = keep; }

    std::size_t size() const { return _entries.size(); }
    // Texts rendered so far (cache misses).
    std::size_t renders() const { return _renders; }

private:
    static std::string KeyOf(const DrawText& text);

    SDL_Renderer* _renderer;
    SdlFonts& _fonts;
    std::unordered_map<std::string, Entry> _entries;
    std::uint64_t _frame = 0;
    std::size_t _renders = 0;
    bool _keepPixels = false;
};

}  // namespace engine

/*
 * Turns sprites' image files into SDL textures, keyed by file path, and frees rasters that go
 * undrawn. For leads the way: EntryFor finds or creates the file's entry, then a PNG answers with
 * its one texture, an SVG loaded at once with a raster per scale step, and an SVG loaded in the
 * background through LevelFor. LevelFor queues jobs for the Loader's thread, which only makes
 * surfaces; Collect turns them into textures on the caller's thread. Make notes each such texture
 * in _info, which Destroy, IsOpaque, Pixels and Modulated look up. EndFrame advances the frame
 * count that ages and budgets rest on.
 */
#include "engine/backend/sdl/SdlTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/backend/sdl/SdlRaster.h"
#include "engine/core/Debug.h"
#include "engine/render/PreparedArt.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

// The SVG's text with its root element set to draw exactly `width` x `height` pixels, stretched to
// that if it must be (SDL_image keeps a picture's proportions, which would leave an upright sprite
// drawn wider or taller than its file stretched after all): the root's own size becomes its viewBox
// unless it has one, and its proportions are let go. Empty when the root or its size cannot be read.
std::string StretchedSvg(const std::string& svg, int width, int height) {
    // The name must be followed by a space, so an element whose name only begins with these
    // letters is passed over.
    std::size_t open = svg.find("<svg");
    while (open != std::string::npos && open + 4 < svg.size() && !std::isspace(static_cast<unsigned char>(svg[open + 4])))
        open = svg.find("<svg", open + 4);
    if (open == std::string::npos) return {};
    struct Attribute {
        std::string name, value;
    };
    std::vector<Attribute> attributes;
    std::size_t i = open + 4;
    // Each round reads one name, equals sign and quoted value. It stops with i on the character
    // that ends the tag, which the last line needs to copy the rest; malformed or cut-off text
    // gives up with an empty result.
    for (;;) {
        while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        if (i >= svg.size()) return {};
        if (svg[i] == '>' || svg[i] == '/') break;
        const std::size_t nameStart = i;
        while (i < svg.size() && svg[i] != '=' && !std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        const std::string name = svg.substr(nameStart, i - nameStart);
        while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        if (i + 1 >= svg.size() || svg[i] != '=') return {};
        ++i;
        while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return {};
        const std::size_t close = svg.find(svg[i], i + 1);
        if (close == std::string::npos) return {};
        attributes.push_back({name, svg.substr(i + 1, close - i - 1)});
        i = close + 1;
    }
    const auto find = [&](const char* name) -> const std::string* {
        for (const Attribute& a : attributes)
            if (a.name == name) return &a.value;
        return nullptr;
    };
    // A length in pixels: a number, "px" at most after it.
    const auto pixels = [](const std::string* text) -> double {
        if (!text) return 0.0;
        char* end = nullptr;
        const double v = std::strtod(text->c_str(), &end);
        while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
        // The text "24" or "24px" gives 24, while "100%" and "2em" leave something after the
        // number and give 0, as do negative, infinite and NaN values. Zero stands for unusable.
        if (!end || !(*end == '\0' || std::string_view(end) == "px") || !(v > 0.0) || !std::isfinite(v)) return 0.0;
        return v;
    };
    std::string out = svg.substr(0, open) + "<svg";
    // Without a viewBox the drawing would keep its old coordinates and not stretch. A root of 24
    // by 12 asked for at 100 by 100 gets the viewBox 0 0 24 12, so its units are scaled to fill
    // the new size.
    if (!find("viewBox")) {
        const double w = pixels(find("width")), h = pixels(find("height"));
        if (w == 0.0 || h == 0.0) return {};
        out += " viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\"";
    }
    for (const Attribute& a : attributes) {
        if (a.name == "width" || a.name == "height" || a.name == "preserveAspectRatio") continue;
        // A value holding a double quote was itself in single quotes, so it has no single quote
        // inside and can take them again.
        const char quote = a.value.find('"') == std::string::npos ? '"' : '\'';
        out += " " + a.name + "=" + quote + a.value + quote;
    }
    out += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" preserveAspectRatio=\"none\"";
    return out + svg.substr(i);
}

// Needs ARGB8888 pixels, where alpha is the top byte. Rows are found by pitch, since a surface may
// pad them beyond its width, and the scan stops at the first alpha that is not 0xFF.
bool AllOpaque(const SDL_Surface* argb) {
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

}  // namespace

// The worker thread of background loading: takes requests for one level of one picture, and gives back
// its raster as an ARGB8888 surface (from the build's PNG when the index has the picture as its SVG now
// reads, else rasterised from the SVG), with whether it is wholly opaque.
class SdlTextures::Loader {
public:
    struct Job {
        std::string path;  // the picture's file, the entry's key
        int level = 0;
        int width = 0, height = 0;  // the raster's size
        std::string prepared;       // the build's PNG for it, under the assets roots; empty: none
        std::uint64_t hash = 0;     // what the SVG must hash to for the PNG to be its picture
        // The Loader's generation when the job was made; Collect drops the result if Clear has
        // moved it on since.
        std::uint64_t generation = 0;
    };
    // The surface is owned by whoever holds the result: Collect after Take, or the Loader's
    // destructor for results left behind.
    struct Done {
        Job job;
        SDL_Surface* surface = nullptr;  // null: failed (error says why)
        bool opaque = false;
        std::string error;
    };

    // The thread starts here, so _thread has to stay declared after the mutex, conditions, queues
    // and flags that Work uses; members are built in declaration order.
    Loader() : _thread([this] { Work(); }) {}
    ~Loader() {
        {
            std::lock_guard lock(_mutex);
            // Set under the lock, or the worker could test the flag, miss the wake-up and sleep
            // for good while join waits.
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
        for (Done& d : _done)
            if (d.surface) SDL_FreeSurface(d.surface);
    }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    void Add(Job job) {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
            ++_open;
        }
        _wake.notify_one();
    }
    std::vector<Done> Take() {
        std::lock_guard lock(_mutex);
        std::vector<Done> out;
        out.swap(_done);
        _open -= out.size();
        return out;
    }
    // Until nothing is queued or being worked on, at most `seconds`.
    bool WaitIdle(double seconds) {
        // Idle does not mean collected: finished results may still wait in _done, which is why
        // WaitForRequests collects afterwards.
        std::unique_lock lock(_mutex);
        return _idle.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _jobs.empty() && !_busy; });
    }
    std::size_t open() const {
        std::lock_guard lock(_mutex);
        return _open;
    }

private:
    void Work() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
            if (_stop) return;
            Job job = std::move(_jobs.front());
            _jobs.pop_front();
            // The job has left the queue but is not done; without this flag WaitIdle would see an
            // empty queue and return too soon.
            _busy = true;
            lock.unlock();
            Done done = Make(std::move(job));
            lock.lock();
            _done.push_back(std::move(done));
            _busy = false;
            if (_jobs.empty()) _idle.notify_all();
        }
    }

    static Done Make(Job job) {
        Done d;
        SDL_Surface* s = nullptr;
        const auto svg = Resources::ReadFile(job.path);
        if (!svg) {
            d.error = "cannot read " + job.path;
        } else {
            // The hash decides whether the PNG still matches the SVG just read. A mismatch, a
            // missing PNG or one that fails to load leaves s null, and the SVG is rasterised
            // instead.
            if (!job.prepared.empty() && PreparedArt::Hash(*svg) == job.hash)
                if (const auto file = Resources::FindAsset(job.prepared)) s = IMG_Load(file->string().c_str());
            if (!s) {
                // This stream reads straight from the string without copying, so svg must live
                // until it is closed.
                SDL_RWops* rw = SDL_RWFromConstMem(svg->data(), static_cast<int>(svg->size()));
                s = rw ? IMG_LoadSizedSVG_RW(rw, job.width, job.height) : nullptr;
                if (rw) SDL_RWclose(rw);
                if (!s) d.error = "cannot rasterise " + job.path + ": " + IMG_GetError();
            }
        }
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = argb;
            if (!s) d.error = std::string("cannot convert ") + job.path + ": " + SDL_GetError();
        }
        if (s) d.opaque = AllOpaque(s);
        d.surface = s;
        d.job = std::move(job);
        return d;
    }

    mutable std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<Job> _jobs;
    std::vector<Done> _done;
    std::size_t _open = 0;  // added and not taken
    bool _busy = false;
    bool _stop = false;
    std::thread _thread;

public:
    std::uint64_t generation = 0;  // main thread only: bumped when every texture is let go
};

SdlTextures::SdlTextures(SDL_Renderer* renderer, std::optional<bool> background, bool rasterOnly)
    : _renderer(renderer), _rasterOnly(rasterOnly) {
    SDL_RendererInfo info;
    // If the renderer tells nothing about itself, the defaults stand, no kept pixels and loading
    // on the calling thread, unless the arguments below say otherwise.
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        if (info.max_texture_width > 0 && info.max_texture_height > 0)
            _maxSide = std::min({kMaxSvgSide, info.max_texture_width, info.max_texture_height});
        _keepPixels = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // SDL's software renderer is our offscreen path (screenshots, which must show every picture at
        // once) and the window's last resort; everything else loads in the background.
        _background = !_keepPixels;
    }
    if (_rasterOnly) {
        _keepPixels = true;
        _background = true;
    }
    // An explicit argument has the last word, over both the renderer's kind and rasterOnly.
    if (background) _background = *background;
    if (_background) _loader = std::make_unique<Loader>();
}

SdlTextures::~SdlTextures() {
    // Joins the worker before the textures go. Clear then finds no loader and skips the
    // generation.
    _loader.reset();
    Clear();
}

void SdlTextures::Clear() {
    // Tinted copies go first and directly, as they have no _info record; Destroy then finds none
    // left to search out.
    for (auto& [key, copy] : _modulated) SDL_DestroyTexture(copy.texture);
    _modulated.clear();
    for (auto& [path, e] : _entries) {
        if (e.image) Destroy(e.image);
        for (auto& [step, r] : e.rasters) Destroy(r.texture);
        for (auto& [size, r] : e.exact) Destroy(r.texture);
        for (auto& [level, r] : e.levels) Destroy(r.texture);
    }
    _entries.clear();
    if (_loader) ++_loader->generation;  // what is still on its way belongs to textures let go
}

void SdlTextures::Collect() {
    if (!_loader) return;
    for (Loader::Done& d : _loader->Take()) {
        auto it = _entries.find(d.job.path);
        // A result is kept only if its generation is current, its entry exists and the level is
        // still marked as requested; otherwise the surface, ours since Take, must be freed here.
        if (d.job.generation != _loader->generation || it == _entries.end() || !it->second.requested.contains(d.job.level)) {
            if (d.surface) SDL_FreeSurface(d.surface);
            continue;
        }
        Entry& e = it->second;
        e.requested.erase(d.job.level);
        if (!d.surface) {
            Debug::LogError("SdlTextures: " + d.error);
            // Remembered so that Request does not queue the same level every frame; other levels
            // of the picture can still load.
            e.failedLevels.insert(d.job.level);
            continue;
        }
        ++_rasterisations;
        // Make takes the surface, so nothing is freed here. The level starts with the current
        // frame as its last use, or the next sweep could free it at once.
        if (SDL_Texture* t = Make(d.surface, d.job.path, d.opaque)) e.levels[d.job.level] = {t, _frame};
        else e.failedLevels.insert(d.job.level);
    }
}

bool SdlTextures::WaitForRequests(double seconds) {
    if (!_loader) return true;
    const bool done = _loader->WaitIdle(seconds);
    Collect();
    return done;
}

std::size_t SdlTextures::pendingCount() const { return _loader ? _loader->open() : 0; }

void SdlTextures::Request(const Sprite& sprite, Entry& entry, int level) {
    // LevelFor calls this on each draw while the level is missing, so a level already queued or
    // failed must end here.
    if (entry.requested.contains(level) || entry.failedLevels.contains(level)) return;
    Loader::Job job;
    job.path = sprite.file().string();
    job.level = level;
    job.width = std::min(_maxSide, PreparedArt::SideAt(sprite.textureWidth(), level));
    job.height = std::min(_maxSide, PreparedArt::SideAt(sprite.textureHeight(), level));
    if (const auto rel = PreparedArt::ResourcePathOf(sprite.file())) {
        const auto& index = PreparedArt::Index();
        if (auto p = index.find(*rel); p != index.end() &&
                                       std::find(p->second.levels.begin(), p->second.levels.end(), level) != p->second.levels.end()) {
            job.prepared = PreparedArt::FileFor(*rel, level);
            job.hash = p->second.hash;
        }
    }
    job.generation = _loader->generation;
    entry.requested.insert(level);
    _loader->Add(std::move(job));
}

SDL_Texture* SdlTextures::LevelFor(const Sprite& sprite, Entry& entry, float scale) {
    if (entry.levelSet.empty()) {
        const auto rel = PreparedArt::ResourcePathOf(sprite.file());
        const auto& index = PreparedArt::Index();
        const auto p = rel ? index.find(*rel) : index.end();
        entry.levelSet = p != index.end() && !p->second.levels.empty()
                             ? p->second.levels
                             : PreparedArt::LevelsFor(sprite.textureWidth(), sprite.textureHeight());
    }
    const int want = PreparedArt::Level(scale, entry.levelSet);
    if (auto r = entry.levels.find(want); r != entry.levels.end()) {
        r->second.lastUse = _frame;
        return r->second.texture;
    }
    Request(sprite, entry, want);
    // Meanwhile the nearest level there is: the next larger (drawn a little smaller, still sharp), else
    // the largest smaller one.
    auto r = entry.levels.lower_bound(want);
    // With levels -2 and 1 loaded and 0 wanted, lower_bound gives 1; with only -2 and -1 it runs
    // off the end and the last, -1, is taken.
    if (r == entry.levels.end()) {
        if (entry.levels.empty()) return nullptr;
        r = std::prev(entry.levels.end());
    }
    r->second.lastUse = _frame;
    return r->second.texture;
}

// Takes the surface on every path: it is freed on failure, once its pixels are copied, or later by
// Destroy when it is kept.
SDL_Texture* SdlTextures::Make(SDL_Surface* surface, const std::string& what, std::optional<bool> knownOpaque) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb != surface) SDL_FreeSurface(surface);
    if (!argb) {
        Debug::LogError("SdlTextures: cannot convert " + what + ": " + SDL_GetError());
        return nullptr;
    }
    if (_rasterOnly) {
        if (SDL_Texture* t = MakeLocked(argb, knownOpaque)) return t;
        // A texture that cannot be kept locked (not SDL's software renderer) keeps its pixels apart.
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(_renderer, argb);
    if (!t) {
        Debug::LogError("SdlTextures: cannot make a texture of " + what + ": " + SDL_GetError());
        SDL_FreeSurface(argb);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Info info;
    info.opaque = knownOpaque ? *knownOpaque : AllOpaque(argb);
    if (_keepPixels)
        info.pixels = argb;
    else
        SDL_FreeSurface(argb);
    _info[t] = info;
    return t;
}

SDL_Texture* SdlTextures::MakeLocked(SDL_Surface* argb, std::optional<bool> knownOpaque) {
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
    if (!t) return nullptr;
    void* memory = nullptr;
    int pitch = 0;
    // SDL's software renderer hands out the texture's own surface, which stays where it is while the
    // texture lives; only the raster reads it.
    if (SDL_LockTexture(t, nullptr, &memory, &pitch) != 0 || pitch != argb->w * 4) {
        // The pixels are used as one packed block, four bytes each, so a texture whose rows are
        // padded is refused, as one that will not lock is.
        SDL_DestroyTexture(t);
        return nullptr;
    }
    std::vector<std::uint32_t> premultiplied = sdlraster::Premultiply(argb);
    if (premultiplied.empty()) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    auto* out = static_cast<std::uint32_t*>(memory);
    std::copy(premultiplied.begin(), premultiplied.end(), out);
    Info info;
    info.opaque = knownOpaque ? *knownOpaque : AllOpaque(argb);
    // The texture is never unlocked, so this pointer stays usable until Destroy frees the texture
    // and its record.
    info.locked = out;
    info.width = argb->w;
    info.height = argb->h;
    info.runs = SoftwareRaster::FindRuns(out, argb->w, argb->h);
    SDL_FreeSurface(argb);
    _info[t] = std::move(info);
    return t;
}

void SdlTextures::Destroy(SDL_Texture* texture) {
    // Keys sort by texture first, so its copies sit together and zero in the second part finds the
    // first. They must go too: SDL could hand a new texture the same address, and the old copies
    // would then answer for it.
    for (auto it = _modulated.lower_bound({texture, std::uint64_t{0}}); it != _modulated.end() && it->first.first == texture;) {
        SDL_DestroyTexture(it->second.texture);
        it = _modulated.erase(it);
    }
    if (auto it = _info.find(texture); it != _info.end()) {
        if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
        _info.erase(it);
    }
    SDL_DestroyTexture(texture);
}

std::optional<SoftwareRaster::Image> SdlTextures::Pixels(SDL_Texture* texture) {
    const auto it = _info.find(texture);
    if (it == _info.end()) return std::nullopt;
    Info& info = it->second;
    // The image points into the record, runs included, without copying; unordered_map keeps
    // records in place when others are added.
    if (info.locked) return SoftwareRaster::Image{info.locked, info.width, info.height, info.opaque, &info.runs};
    if (!info.pixels) return std::nullopt;
    if (info.premultiplied.empty()) {
        info.premultiplied = sdlraster::Premultiply(info.pixels);
        if (info.premultiplied.empty()) return std::nullopt;
        info.runs = SoftwareRaster::FindRuns(info.premultiplied.data(), info.pixels->w, info.pixels->h);
    }
    return SoftwareRaster::Image{info.premultiplied.data(), info.pixels->w, info.pixels->h, info.opaque, &info.runs};
}

bool SdlTextures::IsOpaque(SDL_Texture* texture) const {
    const auto it = _info.find(texture);
    return it != _info.end() && it->second.opaque;
}

SDL_Texture* SdlTextures::Modulated(SDL_Texture* texture, std::uint32_t rgba, int flip) {
    flip &= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    if (rgba == 0xFFFFFFFFu && flip == 0) return texture;
    const auto info = _info.find(texture);
    if (info == _info.end() || !info->second.pixels) return texture;
    // The flip bits sit above the 32 colour bits, so the same colour mirrored in different ways
    // gets different keys.
    const auto key = std::make_pair(texture, (std::uint64_t{static_cast<std::uint32_t>(flip)} << 32) | rgba);
    if (auto it = _modulated.find(key); it != _modulated.end()) {
        it->second.lastUse = _frame;
        return it->second.texture;
    }
    // When full, the least recently used copy goes, found by a walk over the whole map. It happens
    // before the new one is stored, so the count never passes kMaxModulated.
    if (_modulated.size() >= kMaxModulated) {
        auto oldest = std::min_element(_modulated.begin(), _modulated.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        SDL_DestroyTexture(oldest->second.texture);
        _modulated.erase(oldest);
    }
    const SDL_Surface* src = info->second.pixels;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return texture;
    // The colour is packed as red, green, blue, alpha from the top byte down, unlike the ARGB
    // pixels: 0xFF000080 keeps red, removes green and blue and brings alpha 255 to (255 * 128 +
    // 127) / 255 = 128.
    const std::uint32_t mr = rgba >> 24, mg = (rgba >> 16) & 0xFF, mb = (rgba >> 8) & 0xFF, ma = rgba & 0xFF;
    // (v * m + 127) / 255, the rounding SDL's own modulation uses, near enough.
    const auto mul = [](std::uint32_t v, std::uint32_t m) { return (v * m + 127) / 255; };
    const bool mirrorX = (flip & SDL_FLIP_HORIZONTAL) != 0, mirrorY = (flip & SDL_FLIP_VERTICAL) != 0;
    for (int y = 0; y < src->h; ++y) {
        const int sy = mirrorY ? src->h - 1 - y : y;
        const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
        auto* o = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < src->w; ++x) {
            const std::uint32_t p = in[mirrorX ? src->w - 1 - x : x];
            o[x] = (mul(p >> 24, ma) << 24) | (mul((p >> 16) & 0xFF, mr) << 16) | (mul((p >> 8) & 0xFF, mg) << 8) |
                   mul(p & 0xFF, mb);
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(_renderer, out);
    SDL_FreeSurface(out);
    if (!t) return texture;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    _modulated[key] = {t, _frame};
    return t;
}

std::size_t SdlTextures::textureCount() const {
    std::size_t n = 0;
    for (const auto& [path, e] : _entries) n += (e.image ? 1 : 0) + e.rasters.size() + e.exact.size() + e.levels.size();
    return n;
}

// Zero, negative, infinite and NaN scales give 1. For 1.05, log2 times 8 is about 0.56, which
// rounds up to step 1, a scale of about 1.09; 3 gives about 12.68, so step 13 and about 3.08.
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
    // An SVG makes no texture here, as its size is not known until it is drawn; the text is kept
    // for Rasterise.
    if (IMG_isSVG(rw)) {
        SDL_RWclose(rw);
        entry.svg = true;
        entry.bytes = *text;
        return true;
    }
    // The 1 hands the stream over, so SDL_image closes it even when loading fails.
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) {
        Debug::LogError("SdlTextures: cannot load " + path + ": " + IMG_GetError());
        return false;
    }
    entry.image = Make(surface, path);
    return entry.image != nullptr;
}

SDL_Texture* SdlTextures::Rasterise(const std::string& path, Entry& entry, int width, int height, bool stretch) {
    std::string stretched;
    if (stretch) stretched = StretchedSvg(entry.bytes, width, height);
    // If the root could not be rewritten, the original text is used, and the raster may then be
    // smaller than asked on one side.
    const std::string& bytes = stretched.empty() ? entry.bytes : stretched;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surface) {
        Debug::LogError("SdlTextures: cannot rasterise " + path + ": " + IMG_GetError());
        // Marks the whole file, not just this size, so EntryFor gives null from now on and the
        // error is logged once.
        entry.failed = true;
        return nullptr;
    }
    ++_rasterisations;
    return Make(surface, path);
}

SdlTextures::Entry* SdlTextures::EntryFor(const Sprite& sprite) {
    const std::string path = sprite.file().string();
    if (path.empty()) return nullptr;
    // Only the first call for a path inserts, so loading and its failure happen once. The pointer
    // returned stays good as the map grows, until Clear.
    auto [it, inserted] = _entries.try_emplace(path);
    Entry& entry = it->second;
    if (inserted) {
        // In the background, an SVG is known by its name and read by the worker, not here.
        std::string ext = sprite.file().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (_background && ext == ".svg")
            entry.svg = true;
        else if (!Load(path, entry))
            entry.failed = true;
    }
    return entry.failed ? nullptr : &entry;
}

bool SdlTextures::IsSvg(const Sprite& sprite) {
    const Entry* e = EntryFor(sprite);
    return e && e->svg;
}

SDL_Texture* SdlTextures::For(const Sprite& sprite, float scale) {
    Entry* entry = EntryFor(sprite);
    if (!entry) return nullptr;
    if (!entry->svg) return entry->image;
    if (_background) return LevelFor(sprite, *entry, scale);

    // StepScale returns 2 to the power of step / 8; the logarithm brings back the whole step,
    // rounded because floats may land just beside it.
    int step = static_cast<int>(std::lround(std::log2(StepScale(scale)) * kStepsPerOctave));
    // Steps past the largest texture (or below a pixel) would all rasterise the same picture.
    const float longest = static_cast<float>(std::max({1, sprite.textureWidth(), sprite.textureHeight()}));
    // A picture 512 pixels long with a limit of 4096 may use steps from -72, one pixel long, to
    // 24, eight times its size.
    step = std::clamp(step, static_cast<int>(std::ceil(std::log2(1.f / longest) * kStepsPerOctave)),
                      static_cast<int>(std::floor(std::log2(static_cast<float>(_maxSide) / longest) * kStepsPerOctave)));
    if (auto r = entry->rasters.find(step); r != entry->rasters.end()) {
        r->second.lastUse = _frame;
        return r->second.texture;
    }
    const float stepScale = std::exp2(static_cast<float>(step) / kStepsPerOctave);
    float w = static_cast<float>(std::max(1, sprite.textureWidth())) * stepScale;
    float h = static_cast<float>(std::max(1, sprite.textureHeight())) * stepScale;
    // Past the largest texture the renderer takes, rasterise at that and let it stretch.
    const float fit = std::min(1.f, static_cast<float>(_maxSide) / std::max(w, h));
    w = std::max(1.f, std::round(w * fit));
    h = std::max(1.f, std::round(h * fit));
    SDL_Texture* t = Rasterise(sprite.file().string(), *entry, static_cast<int>(w), static_cast<int>(h));
    if (t) entry->rasters[step] = {t, _frame};
    return t;
}

SDL_Texture* SdlTextures::Exact(const Sprite& sprite, int width, int height) {
    if (_rasterOnly) return nullptr;  // the raster scales as it draws
    if (width < 1 || height < 1 || width > _maxSide || height > _maxSide) return nullptr;
    Entry* entry = EntryFor(sprite);
    if (!entry || !entry->svg) return nullptr;
    const auto key = std::make_pair(width, height);
    if (auto r = entry->exact.find(key); r != entry->exact.end()) {
        r->second.lastUse = _frame;
        return r->second.texture;
    }
    // Only sizes not yet made count against the budget, whether or not rasterising then succeeds;
    // null tells the caller to draw something else this time.
    if (_exactMade >= kExactPerFrame) return nullptr;
    ++_exactMade;
    SDL_Texture* t = Rasterise(sprite.file().string(), *entry, width, height, true);
    if (t) entry->exact[key] = {t, _frame};
    return t;
}

void SdlTextures::EndFrame() {
    ++_frame;
    _exactMade = 0;
    if (_frame % 10 == 0) {
        // A copy last used in frame 100 is 30 old at frame 130 and stays; the sweep at 140 frees
        // it.
        std::erase_if(_modulated, [this](auto& kv) {
            if (_frame - kv.second.lastUse <= kEvictModulatedAfterFrames) return false;
            SDL_DestroyTexture(kv.second.texture);
            return true;
        });
        for (auto& [path, e] : _entries)
            std::erase_if(e.exact, [this](auto& kv) {
                if (_frame - kv.second.lastUse <= kEvictExactAfterFrames) return false;
                // Destroy also erases from _modulated, which is allowed here because the sweep
                // over that map is already over.
                Destroy(kv.second.texture);
                return true;
            });
    }
    if (_frame % 60 != 0) return;  // a sweep a second is plenty for rasters
    // A raster last used in frame 100 is 560 old at the sweep in frame 660 and stays; the one in
    // frame 720 finds it 620 old and frees it. A PNG's image is not swept and stays until Clear.
    const auto stale = [this](auto& kv) {
        if (_frame - kv.second.lastUse <= kEvictAfterFrames) return false;
        Destroy(kv.second.texture);
        return true;
    };
    for (auto& [path, e] : _entries) {
        std::erase_if(e.rasters, stale);
        std::erase_if(e.levels, stale);
    }
}

}  // namespace engine

#pragma once
// Sprite: an image as the game places it — a name, the file it comes from, its size in pixels, the
// pivot it is placed by, and how many pixels make one world unit. A sprite may be one rectangle of a
// larger sheet; its size is then the rectangle's.
//
// Headless, loading reads only the image's size, never its pixels:
//   PNG  the width and height of the IHDR header;
//   SVG  the root element's width and height (unitless, px, or an absolute unit: in, cm, mm, pt, pc);
//        a missing or relative one (%, em) comes from the viewBox, keeping its proportions.
// The format is chosen by the file's first bytes, not its name. Sprites are immutable and shared:
// Load keeps one per path for the whole session.
//
// In reflected fields a sprite is written as the path it was loaded by (null for none, and for a
// sprite made in code, which has no path).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Result.h"
#include "engine/core/ValueTraits.h"

namespace engine {

class Sprite {
public:
    static constexpr float kDefaultPixelsPerUnit = 100.f;

    // A rectangle of the sheet in pixels, from its bottom-left corner.
    struct Rect {
        float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    // `rect` is clipped to the sheet; a pixels-per-unit that is not a positive number becomes 100 and a
    // pivot that is not finite the centre (with a warning).
    Sprite(std::string name, std::filesystem::path file, int textureWidth, int textureHeight,
           std::optional<Rect> rect = std::nullopt, glm::vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = kDefaultPixelsPerUnit);

    // The sprite for `path`: a resource path ("Sprites/Fish", found under Resources as .png or .svg,
    // or with its extension given), or a file path with its extension. Null, with one log line, when
    // there is no such file or its size cannot be read; failures are not remembered, so a file that
    // appears later still loads. Thread-safe.
    static std::shared_ptr<const Sprite> Load(std::string_view path);
    // The pixel size a PNG or SVG file declares.
    static Result<glm::ivec2> ReadImageSize(const std::filesystem::path& file);
    // Forgets every cached sprite (sprites still held elsewhere live on).
    static void ClearCache();

    // Another rectangle of the same sheet (an animation frame, an atlas entry).
    std::shared_ptr<const Sprite> Slice(std::string name, Rect rect, glm::vec2 pivot = {0.5f, 0.5f}) const;

    const std::string& name() const { return _name; }
    const std::filesystem::path& file() const { return _file; }
    // The path it was loaded by; empty for a sprite made in code.
    const std::string& loadPath() const { return _loadPath; }
    int textureWidth() const { return _textureWidth; }
    int textureHeight() const { return _textureHeight; }
    const std::optional<Rect>& rect() const { return _rect; }
    // The sprite's own size in pixels: its rectangle's, else the whole image's.
    float width() const { return _rect ? _rect->width : static_cast<float>(_textureWidth); }
    float height() const { return _rect ? _rect->height : static_cast<float>(_textureHeight); }
    // 0..1 across the sprite, (0, 0) bottom-left; the point placed at the transform's position.
    glm::vec2 pivot() const { return _pivot; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    // The size in world units at a scale of 1.
    glm::vec2 worldSize() const { return glm::vec2(width(), height()) / _pixelsPerUnit; }

private:
    std::string _name;
    std::filesystem::path _file;
    std::string _loadPath;
    int _textureWidth;
    int _textureHeight;
    std::optional<Rect> _rect;
    glm::vec2 _pivot;
    float _pixelsPerUnit;
};

// Sprite fields in reflection: by load path.
template <>
struct ValueTraits<std::shared_ptr<const Sprite>> : PlainValueTraits {
    static std::string Name() { return "Sprite"; }
    static bool Prefers(const json& j) { return j.is_string() || j.is_null(); }
    static json ToJson(const std::shared_ptr<const Sprite>& s, RefResolver&) {
        return s && !s->loadPath().empty() ? json(s->loadPath()) : json(nullptr);
    }
    // null or "" clears; a path that does not load is an error and leaves the field as it was.
    static Result<void> FromJson(const json& j, std::shared_ptr<const Sprite>& out, RefResolver&);
};

}  // namespace engine

#pragma once
// RenderList: one frame's drawing, as the world cameras and the interface describe it and a backend
// draws it. Everything is in screen pixels with y up from the bottom-left corner (the same space as
// the pointer), already sorted: a backend draws the commands in order and knows nothing of cameras,
// sprites' pivots or widgets.
//
// A command is a textured (or plain) triangle mesh, which covers simple sprites, rotations and flips,
// nine-sliced and filled interface sprites alike, or a run of text. Each may carry a clip rectangle.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Color.h"

namespace engine {

class Sprite;

struct ClipRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;  // screen pixels, bottom-left origin
};

struct Vertex {
    glm::vec2 position;  // screen pixels, y up
    glm::vec2 uv;        // 0..1 across the sprite's own rectangle (not the whole texture)
    Color color = Color::White();
};

struct DrawMesh {
    std::shared_ptr<const Sprite> sprite;  // null draws the vertex colours alone
    std::vector<Vertex> vertices;
    std::vector<int> indices;              // triangles; empty means consecutive quads of four vertices
    std::optional<ClipRect> clip;
};

enum class TextAlign { Left, Center, Right };

struct DrawText {
    std::string text;                      // UTF-8
    std::string font;                      // a font asset name; empty is the default font
    float size = 24.f;                     // pixel height of a line
    glm::vec2 position;                    // screen pixels of the anchor point, y up
    TextAlign align = TextAlign::Center;
    bool middle = true;                    // the anchor is the vertical middle (else the top)
    Color color = Color::White();
    std::optional<Color> outline;
    float maxWidth = 0.f;                  // wrap at this width in pixels; 0 never wraps
    std::optional<ClipRect> clip;
};

struct DrawCommand {
    enum class Kind { Mesh, Text } kind = Kind::Mesh;
    DrawMesh mesh;
    DrawText text;
};

class RenderList {
public:
    Color clearColor = Color::Black();
    std::vector<DrawCommand> commands;

    void Clear() {
        commands.clear();
        clearColor = Color::Black();
    }
    // A textured quad: corners bottom-left, bottom-right, top-right, top-left.
    void Quad(std::shared_ptr<const Sprite> sprite, const glm::vec2 (&corners)[4], Color tint,
              glm::vec2 uvMin = {0.f, 0.f}, glm::vec2 uvMax = {1.f, 1.f}, std::optional<ClipRect> clip = {}) {
        DrawCommand c;
        c.mesh.sprite = std::move(sprite);
        c.mesh.vertices = {{corners[0], {uvMin.x, uvMin.y}, tint},
                           {corners[1], {uvMax.x, uvMin.y}, tint},
                           {corners[2], {uvMax.x, uvMax.y}, tint},
                           {corners[3], {uvMin.x, uvMax.y}, tint}};
        c.mesh.clip = clip;
        commands.push_back(std::move(c));
    }
    void Mesh(DrawMesh mesh) {
        DrawCommand c;
        c.mesh = std::move(mesh);
        commands.push_back(std::move(c));
    }
    void Text(DrawText text) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::Text;
        c.text = std::move(text);
        commands.push_back(std::move(c));
    }
};

// Measures text the way the backend will draw it, so the interface can lay labels out headless too.
// The default measure is a fixed-pitch estimate; the desktop backend installs the real font's.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width and height in pixels of `text` on one line at `size` pixels.
    virtual glm::vec2 Measure(const std::string& text, const std::string& font, float size) const = 0;

    static const TextMeasure& Current();
    static void SetCurrent(const TextMeasure* measure);  // null restores the estimate
};

}  // namespace engine

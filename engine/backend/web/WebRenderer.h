#pragma once
// WebRenderer: draws a RenderList with our SoftwareRaster into a frame of pixels the size of the screen,
// which the page then shows on its canvas (WebCanvas). The choices are the desktop offscreen path's: a
// quad that is a rectangle of one colour (a sprite, upright, turned or mirrored) is a picture copy, an
// upright SVG sprite is drawn from a raster of exactly its drawn size, a wholly opaque picture is copied
// unblended, turned and opaque stretched ones are sampled without filtering, and every other mesh is
// triangles. The list's y-up screen pixels become the frame's y-down rows. Text comes from
// WebTextCache, placed by its anchor, alignment and middle/top setting, faded by its colour's alpha.
//
// While it lives it installs the fonts' WebTextMeasure as the engine's TextMeasure.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/backend/raster/SoftwareRaster.h"
#include "engine/backend/web/WebFonts.h"
#include "engine/backend/web/WebText.h"
#include "engine/backend/web/WebTextures.h"
#include "engine/render/RenderList.h"

namespace engine {

class WebRenderer {
public:
    struct Stats {
        std::size_t meshes = 0, copies = 0, triangles = 0, texts = 0, skipped = 0;
    };

    WebRenderer();
    ~WebRenderer();
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    // Draws the whole list into the frame, which first takes Screen's size.
    void Draw(const RenderList& list);

    // ARGB8888 (0xAARRGGBB), width() pixels a row.
    const std::uint32_t* pixels() const { return _pixels.data(); }
    int width() const { return _width; }
    int height() const { return _height; }
    const Stats& stats() const { return _stats; }
    WebTextures& textures() { return _textures; }

private:
    void Resize(int width, int height);
    void ApplyClip(const std::optional<raster::Rect>& clip);
    void Flush();
    bool DrawQuad(const raster::Vertex* quad, const Sprite* sprite, float scale, const std::optional<raster::Rect>& clip);

    std::vector<std::uint32_t> _pixels;
    int _width = 0, _height = 0;
    std::unique_ptr<SoftwareRaster> _raster;
    WebFonts _fonts;
    WebTextures _textures;
    WebTextCache _texts;
    std::unique_ptr<WebTextMeasure> _measure;
    Stats _stats;

    // Triangles gathered for one picture and clip.
    const WebTextures::Picture* _batchPicture = nullptr;
    bool _batchTextured = false;
    std::optional<raster::Rect> _batchClip;
    std::vector<raster::Vertex> _batchVertices;
    std::vector<int> _batchIndices;
    std::optional<raster::Rect> _appliedClip;
    std::vector<raster::Vertex> _scratch;
};

}  // namespace engine

/*
 * Builds a sprite's mesh in the widget's local space and adds it to the render list in screen
 * pixels. BuildGeometry picks the shape by type: one stretched quad, a grid of nine cells with
 * fixed borders, or the filled share of the picture as a cropped quad or a triangle fan. Draw then
 * transforms those vertices, sets their alpha and attaches the sprite and the clip rectangle.
 * Plain quads come without indices, four vertices each; the sliced and radial shapes fill the
 * index list.
 */
#include "engine/ui/UISprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angle in degrees, from +x counter-clockwise, of the middle of each edge.
double OriginAngle(UIFillOrigin origin) {
    switch (origin) {
        case UIFillOrigin::Bottom:
            return 270.0;
        case UIFillOrigin::Right:
            return 0.0;
        case UIFillOrigin::Top:
            return 90.0;
        case UIFillOrigin::Left:
            return 180.0;
    }
    // Reached for a value outside the enumerators, which then acts as Top.
    return 90.0;
}

double Wrap360(double a) {
    // fmod keeps the sign of its input, so -45 stays -45 here and becomes 315 below.
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// Where the ray from the centre at `degrees` leaves the square [-1, 1]^2.
glm::vec2 OnSquare(double degrees) {
    const double r = degrees * kPi / 180.0;
    double x = std::cos(r), y = std::sin(r);
    // Rounding noise (cos 90 = 6e-17) would otherwise leave points a hair off the edges.
    if (std::fabs(x) < 1e-12) x = 0.0;
    if (std::fabs(y) < 1e-12) y = 0.0;
    // Stretches the direction until its larger coordinate is 1: 45 degrees gives the corner (1,
    // 1), 30 degrees gives (1, 0.577). Sine and cosine are not both zero at any angle, so the
    // divisor is above zero.
    const double t = 1.0 / std::max(std::fabs(x), std::fabs(y));
    return {static_cast<float>(x * t), static_cast<float>(y * t)};
}

// Interface borders for one axis: the sprite's pixel borders, shrunk together when they do not fit.
void FitBorders(float size, float& a, float& b) {
    // Borders of 40 and 80 on a size of 60 add up to 120, so both are halved to 20 and 40 and meet
    // without overlapping. The test for a positive sum guards the division.
    const float sum = a + b;
    if (sum > size && sum > 0.f) {
        const float k = size / sum;
        a *= k;
        b *= k;
    }
}

}  // namespace

void UISprite::Reflect(TypeInfo<UISprite>& t) {
    RegisterEnum<UISpriteType>("UISpriteType", {{"Simple", UISpriteType::Simple},
                                                {"Sliced", UISpriteType::Sliced},
                                                {"Filled", UISpriteType::Filled}});
    RegisterEnum<UIFillDirection>("UIFillDirection", {{"Horizontal", UIFillDirection::Horizontal},
                                                      {"Vertical", UIFillDirection::Vertical},
                                                      {"Radial360", UIFillDirection::Radial360}});
    RegisterEnum<UIFillOrigin>("UIFillOrigin", {{"Bottom", UIFillOrigin::Bottom},
                                                {"Right", UIFillOrigin::Right},
                                                {"Top", UIFillOrigin::Top},
                                                {"Left", UIFillOrigin::Left}});
    t.Base<UIWidget>()
        .Field("sprite", &UISprite::sprite)
        .Field("spriteType", &UISprite::type)  // "type" names the component itself in scene data
        .Field("border", &UISprite::border)
        .Field("fillCenter", &UISprite::fillCenter)
        .Field("fillDirection", &UISprite::fillDirection)
        .Field("fillAmount", &UISprite::fillAmount)
        .Field("invert", &UISprite::invert)
        .Field("fillOrigin", &UISprite::fillOrigin)
        .Field("fillClockwise", &UISprite::fillClockwise)
        .Property("spriteName", &UISprite::spriteName,
                  [](UISprite& s, const std::string& name) { s.SetSpriteName(name); })
        .Method("MakePixelPerfect", &UISprite::MakePixelPerfect);
}
FINBITE_REGISTER_COMPONENT(UISprite)

std::string UISprite::spriteName() const {
    if (!sprite) return {};
    // The load path comes first because SetSpriteName can load it again; the plain name is the
    // fallback.
    return sprite->loadPath().empty() ? sprite->name() : sprite->loadPath();
}

void UISprite::SetSpriteName(const std::string& name) {
    if (name.empty()) {
        sprite.reset();
        return;
    }
    // A failed load keeps the current sprite; an empty name is the way to clear it.
    if (auto loaded = Sprite::Load(name)) sprite = std::move(loaded);
}

void UISprite::MakePixelPerfect() {
    if (!sprite) return;
    width = sprite->width();
    height = sprite->height();
}

// Both vectors are emptied first, so they can be reused between calls. No vertices on return means
// nothing to draw.
void UISprite::BuildGeometry(std::vector<Vertex>& v, std::vector<int>& idx) const {
    v.clear();
    idx.clear();
    const glm::vec4 r = localRect();
    const Color c = color;
    // Corners run counter-clockwise from the lower left, and no indices are added.
    auto quad = [&](glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi) {
        v.push_back({{lo.x, lo.y}, {uvLo.x, uvLo.y}, c});
        v.push_back({{hi.x, lo.y}, {uvHi.x, uvLo.y}, c});
        v.push_back({{hi.x, hi.y}, {uvHi.x, uvHi.y}, c});
        v.push_back({{lo.x, hi.y}, {uvLo.x, uvHi.y}, c});
    };
    const glm::vec2 lo(r.x, r.y), hi(r.z, r.w);

    if (type == UISpriteType::Simple) {
        quad(lo, hi, {0.f, 0.f}, {1.f, 1.f});
        return;
    }

    if (type == UISpriteType::Sliced) {
        // Without a sprite these are zero, and the texture lines below fall back to 0 and 1
        // instead of dividing by zero.
        const float sw = sprite ? sprite->width() : 0.f, sh = sprite ? sprite->height() : 0.f;
        float bl = border.x, bb = border.y, br = border.z, bt = border.w;
        FitBorders(hi.x - lo.x, bl, br);
        FitBorders(hi.y - lo.y, bb, bt);
        // The four lines that bound the three columns: a rectangle from 0 to 200 with borders 20
        // and 30 gives 0, 20, 170, 200.
        const float xs[4] = {lo.x, lo.x + bl, hi.x - br, hi.x};
        const float ys[4] = {lo.y, lo.y + bb, hi.y - bt, hi.y};
        // Texture borders stay the sprite's own, whatever the on-screen squeeze.
        const float us[4] = {0.f, sw > 0.f ? border.x / sw : 0.f, sw > 0.f ? 1.f - border.z / sw : 1.f, 1.f};
        // For a sprite 50 high with a bottom border of 10 and a top border of 5 this gives 0, 0.2,
        // 0.9, 1.
        const float vs[4] = {0.f, sh > 0.f ? border.y / sh : 0.f, sh > 0.f ? 1.f - border.w / sh : 1.f, 1.f};
        // Stored row by row from the bottom; the index arithmetic below depends on four vertices
        // per row.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) v.push_back({{xs[x], ys[y]}, {us[x], vs[y]}, c});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                // The hollow centre loses its triangles only; all 16 vertices stay, so the
                // numbering holds.
                if (x == 1 && y == 1 && !fillCenter) continue;
                // Adding 4 goes one row up. Cell x = 1, y = 2 has corners 9, 10, 14 and 13.
                const int bl0 = y * 4 + x, br0 = bl0 + 1, tr0 = bl0 + 5, tl0 = bl0 + 4;
                idx.insert(idx.end(), {bl0, br0, tr0, bl0, tr0, tl0});
            }
        return;
    }

    const float f = std::clamp(fillAmount, 0.f, 1.f);
    if (f <= 0.f) return;
    if (fillDirection == UIFillDirection::Horizontal) {
        // The texture is cropped by the same share, so the picture is uncovered rather than
        // squeezed. At 0.25 of a width of 200 the quad is 50 wide with u from 0 to 0.25; inverted,
        // it sits at the right edge with u from 0.75 to 1.
        const float w = (hi.x - lo.x) * f;
        if (!invert)
            quad(lo, {lo.x + w, hi.y}, {0.f, 0.f}, {f, 1.f});
        else
            quad({hi.x - w, lo.y}, hi, {1.f - f, 0.f}, {1.f, 1.f});
        return;
    }
    if (fillDirection == UIFillDirection::Vertical) {
        const float h = (hi.y - lo.y) * f;
        if (!invert)
            quad(lo, {hi.x, lo.y + h}, {0.f, 0.f}, {1.f, f});
        else
            quad({lo.x, hi.y - h}, hi, {0.f, 1.f - f}, {1.f, 1.f});
        return;
    }

    // Radial: the pie in the unit square, then stretched over the rectangle.
    const glm::vec2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    // Maps -1..1 to the rectangle and to texture 0..1, so (1, -1) is the lower right corner with
    // uv (1, 0). Angles are measured in the square and stretch with a rectangle that isn't one.
    auto add = [&](glm::vec2 unit) { v.push_back({centre + unit * half, (unit + 1.f) * 0.5f, c}); };
    const double start = OriginAngle(fillOrigin);
    const double sweep = 360.0 * static_cast<double>(f);
    const double sign = fillClockwise ? -1.0 : 1.0;
    add({0.f, 0.f});
    add(OnSquare(start));
    // The corners the sweep passes, by how far along it they come.
    std::vector<double> corners;
    for (double corner : {45.0, 135.0, 225.0, 315.0}) {
        // Distance from the start in the direction of the sweep. From Top, clockwise and half
        // full, the sweep is 180: the corner at 45 degrees lies 45 along and the one at 315 lies
        // 135 along, while the other two, at 225 and 315 along, are left out. A corner exactly at
        // the end is excluded, as the end point is added anyway.
        const double along = Wrap360(sign * (corner - start));
        if (along > 0.0 && along < sweep) corners.push_back(along);
    }
    // The loop meets the corners by angle, not in sweep order, and a fan built out of order would
    // fold over itself.
    std::sort(corners.begin(), corners.end());
    for (double along : corners) add(OnSquare(start + sign * along));
    add(OnSquare(start + sign * sweep));
    // Vertex 0 is the centre. The half-full example has five vertices and so three triangles,
    // wound in the direction of the sweep.
    for (int k = 1; k + 1 < static_cast<int>(v.size()); ++k) idx.insert(idx.end(), {0, k, k + 1});
}

void UISprite::Draw(RenderList& out, const DrawContext& ctx) const {
    DrawMesh mesh;
    BuildGeometry(mesh.vertices, mesh.indices);
    if (mesh.vertices.empty()) return;
    for (Vertex& vx : mesh.vertices) {
        vx.position = glm::vec2(ctx.toScreen.Apply(glm::vec3(vx.position, 0.f)));
        // Replaces the alpha of the widget's colour rather than multiplying it; the renderer
        // passes finalAlpha() here.
        vx.color.a = ctx.alpha;
    }
    mesh.sprite = sprite;
    // The mesh keeps its full shape and carries the clip rectangle along; no vertices are cut
    // here.
    mesh.clip = ctx.clip;
    out.Mesh(std::move(mesh));
}

}  // namespace engine

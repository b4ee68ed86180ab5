// Pictures of small scenes through the offscreen software renderer, checked pixel by pixel: the
// sprites' places, the clear colour, sorting, tint, flips, sheet rectangles, clipping and plain meshes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "tests/backend/BackendFixture.h"

using namespace engine;
using namespace finbite_test;

namespace {

constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

class ScreenshotTest : public SdlFixture {
protected:
    SpriteRenderer* Place(const std::string& name, const std::filesystem::path& file, glm::vec2 at) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition({at.x, at.y, 0.f});
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Load(file.string());
        EXPECT_NE(r->sprite, nullptr) << file;
        return r;
    }
    // Writes the picture and reads it back, as a player's screenshot would be.
    SDL_Surface* Shoot(const RenderList& list) {
        auto offscreen = SdlOffscreen::Create();
        EXPECT_TRUE(offscreen.ok()) << offscreen.message();
        if (!offscreen) return nullptr;
        const auto path = folder / "shot.png";
        auto saved = (*offscreen)->Capture(list, path.string());
        EXPECT_TRUE(saved.ok()) << saved.message();
        lastStats = (*offscreen)->renderer().stats();
        return IMG_Load(path.string().c_str());
    }

    SdlRenderer::Stats lastStats;
};

// Screen 200 x 100; the camera sees 2 x 1 units, so a unit is 100 pixels and the world's origin is the
// screen's centre (100, 50).
TEST_F(ScreenshotTest, SceneDrawsWhereTheCameraPutsIt) {
    World world;
    WorldRenderer renderer(world);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetPosition({0.f, 0.f, -10.f});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 0.5f;
    camera->backgroundColor = {0.f, 0.f, 1.f, 1.f};

    // Red 40 x 40 pixels around (50, 50).
    SpriteRenderer* red = Place("Red", Png("red", 40, 40, kRed), {-0.5f, 0.f});
    red->sortingOrder = 0;
    // A white SVG tinted green around (70, 60), made after the red one but ordered under it.
    SpriteRenderer* green = Place("Green", Svg("white", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
        <rect width="40" height="40" fill="#FFFFFF"/></svg>)"), {-0.3f, 0.1f});
    green->color = {0.f, 1.f, 0.f, 1.f};
    green->sortingOrder = -1;
    // 40 x 20, white on its left half and black on its right, mirrored around (150, 50).
    SpriteRenderer* flipX = Place("FlipX", Png("halves", 40, 20, kWhite, {20, 0, 20, 20}, kBlack), {0.5f, 0.f});
    flipX->flipX = true;
    // 20 x 40, white on its top half and black below, upside down around (185, 50).
    SpriteRenderer* flipY = Place("FlipY", Png("stacked", 20, 40, kWhite, {0, 20, 20, 20}, kBlack), {0.85f, 0.f});
    flipY->flipY = true;

    renderer.Build();
    SDL_Surface* shot = Shoot(renderer.list());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 200);
    EXPECT_EQ(shot->h, 100);
    struct Point {
        const char* what;
        int x, y;
        Rgba want;
    };
    const Point points[] = {
        {"clear colour, top left", 10, 90, kBlue},
        {"clear colour, bottom right", 120, 5, kBlue},
        {"inside the red sprite", 40, 40, kRed},
        {"the green sprite's own part", 82, 75, kGreen},
        {"the overlap: red has the higher order", 60, 55, kRed},
        {"just outside the red sprite", 25, 50, kBlue},
        {"flipX: the right half now on the left", 138, 50, kBlack},
        {"flipX: the left half now on the right", 162, 50, kWhite},
        {"flipY: the bottom half now on top", 185, 62, kBlack},
        {"flipY: the top half now below", 185, 38, kWhite},
    };
    for (const Point& p : points) EXPECT_TRUE(Near(PixelAt(shot, p.x, p.y), p.want)) << p.what;
    SDL_FreeSurface(shot);
}

TEST_F(ScreenshotTest, TurnedSpritesTurnTheWayTheWorldDoes) {
    Screen::SetResolution(100, 100);
    const auto halves = Png("halves", 40, 20, kWhite, {20, 0, 20, 20}, kBlack);  // white left, black right
    struct Case {
        float degrees;
        bool flipX;
        Rgba top, bottom;  // at (50, 62) and (50, 38)
    };
    // Counter-clockwise in the world (y up): a quarter turn puts the right half on top.
    const Case cases[] = {{90.f, false, kBlack, kWhite}, {-90.f, false, kWhite, kBlack},
                          {90.f, true, kWhite, kBlack}, {270.f, true, kBlack, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + (c.flipX ? " flipped" : ""));
        World world;
        WorldRenderer renderer(world);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform().SetPosition({0.f, 0.f, -10.f});
        auto* camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 0.5f;
        camera->backgroundColor = {0.f, 0.f, 1.f, 1.f};
        SpriteRenderer* r = Place("Turned", halves, {0.f, 0.f});
        r->transform().SetLocalEulerZ(c.degrees);
        r->flipX = c.flipX;
        renderer.Build();
        SDL_Surface* shot = Shoot(renderer.list());
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(Near(PixelAt(shot, 50, 62), c.top)) << "top";
        EXPECT_TRUE(Near(PixelAt(shot, 50, 38), c.bottom)) << "bottom";
        EXPECT_TRUE(Near(PixelAt(shot, 30, 50), kBlue)) << "no longer wide";
        SDL_FreeSurface(shot);
    }
}

TEST_F(ScreenshotTest, SheetRectanglesClipsAndPlainMeshes) {
    RenderList list;
    list.clearColor = Color::Black();
    // A 40 x 20 sheet, red on the left half and green on the right: the right cell shows green only.
    const auto sheetFile = Png("sheet", 40, 20, kRed, {20, 0, 20, 20}, kGreen);
    auto sheet = Sprite::Load(sheetFile.string());
    ASSERT_NE(sheet, nullptr);
    auto rightCell = sheet->Slice("right", {20.f, 0.f, 20.f, 20.f});
    const glm::vec2 cell[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    list.Quad(rightCell, cell, Color::White());
    // A 20 x 40 sheet, white on top and red below; rectangles count from the bottom, so y 0..20 is red.
    const auto tallFile = Png("tall", 20, 40, kWhite, {0, 20, 20, 20}, kRed);
    auto bottomCell = Sprite::Load(tallFile.string())->Slice("bottom", {0.f, 0.f, 20.f, 20.f});
    const glm::vec2 cell2[4] = {{10, 60}, {30, 60}, {30, 80}, {10, 80}};
    list.Quad(bottomCell, cell2, Color::White());
    // A plain triangle through indices, coloured per vertex (all red).
    DrawMesh tri;
    tri.vertices = {{{60, 10}, {0, 0}, Color::Red()}, {{100, 10}, {0, 0}, Color::Red()}, {{60, 50}, {0, 0}, Color::Red()}};
    tri.indices = {0, 1, 2};
    list.Mesh(tri);
    // Half-transparent white over black: mid grey.
    const glm::vec2 grey[4] = {{60, 60}, {100, 60}, {100, 90}, {60, 90}};
    list.Quad(nullptr, grey, {1.f, 1.f, 1.f, 0.5f});
    // White across 110..190, clipped to its left half.
    const glm::vec2 wide[4] = {{110, 10}, {190, 10}, {190, 90}, {110, 90}};
    list.Quad(nullptr, wide, Color::White(), {0, 0}, {1, 1}, ClipRect{110.f, 10.f, 40.f, 80.f});
    // An empty clip shows nothing (SDL itself would read it as no clipping at all).
    const glm::vec2 everywhere[4] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
    list.Quad(nullptr, everywhere, Color::White(), {0, 0}, {1, 1}, ClipRect{0.f, 0.f, 0.f, 100.f});

    SDL_Surface* shot = Shoot(list);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(Near(PixelAt(shot, 15, 15), kGreen)) << "the right cell, at its left edge";
    EXPECT_TRUE(Near(PixelAt(shot, 45, 45), kGreen));
    EXPECT_TRUE(Near(PixelAt(shot, 20, 70), kRed)) << "the bottom cell of a tall sheet";
    EXPECT_TRUE(Near(PixelAt(shot, 65, 15), kRed)) << "inside the triangle";
    EXPECT_TRUE(Near(PixelAt(shot, 95, 45), kBlack)) << "beyond its long edge";
    EXPECT_TRUE(Near(PixelAt(shot, 80, 75), {128, 128, 128, 255}, 3)) << "vertex alpha blends";
    EXPECT_TRUE(Near(PixelAt(shot, 120, 50), kWhite)) << "inside the clip";
    EXPECT_TRUE(Near(PixelAt(shot, 170, 50), kBlack)) << "clipped away";
    EXPECT_TRUE(Near(PixelAt(shot, 5, 95), kBlack)) << "the empty clip drew nothing";
    EXPECT_EQ(lastStats.skipped, 1u);
    SDL_FreeSurface(shot);
}

TEST_F(ScreenshotTest, FollowsTheScreenSizeAndFailsOnAnUnwritablePath) {
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok()) << offscreen.message();
    RenderList list;
    list.clearColor = {1.f, 0.f, 0.f, 0.25f};  // the screen shows no transparency, nor does its picture
    Screen::SetResolution(64, 32);
    const auto path = folder / "small.png";
    ASSERT_TRUE((*offscreen)->Capture(list, path.string()).ok());
    SDL_Surface* shot = IMG_Load(path.string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 64);
    EXPECT_EQ(shot->h, 32);
    EXPECT_EQ(PixelAt(shot, 1, 1).a, 255);
    SDL_FreeSurface(shot);

    auto failed = (*offscreen)->Capture(list, (folder / "no such folder" / "x.png").string());
    EXPECT_FALSE(failed.ok());
}

TEST_F(ScreenshotTest, ASpriteWhoseFileCannotLoadIsLeftOutAndReportedOnce) {
    WriteFile(folder / "broken.png", "\x89PNG\r\n\x1a\n not really");
    // Made by hand: Sprite::Load would refuse the file before the renderer ever saw it.
    auto sprite = std::make_shared<const Sprite>("broken", folder / "broken.png", 10, 10);
    RenderList list;
    const glm::vec2 q[4] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    list.Quad(sprite, q, Color::White());
    auto offscreen = SdlOffscreen::Create();
    ASSERT_TRUE(offscreen.ok());
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    ASSERT_TRUE((*offscreen)->Draw(list).ok());
    EXPECT_EQ((*offscreen)->renderer().stats().skipped, 1u);
    EXPECT_TRUE(Near(PixelAt((*offscreen)->surface(), 10, 10), kBlack));
    int errors = 0;
    for (const auto& l : Debug::TakeLines())
        if (l.text.find("broken.png") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

}  // namespace

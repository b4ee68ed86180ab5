// The window and its frame loop, on SDL's dummy video driver (a window with a software surface and no
// display): the screen follows the window, events reach the input call site before the frame, the world
// runs on real time, and a screenshot at frame N ends the loop.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Runtime.h"
#include "tests/EnvGuard.h"
#include "tests/backend/BackendFixture.h"

using namespace engine;
using namespace finbite_test;

namespace {

class WindowTest : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

TEST_F(WindowTest, RunsFramesOnRealTimeAndScreenshotsFrameN) {
    SdlWindow::Settings settings;
    settings.width = 320;
    settings.height = 180;
    auto window = SdlWindow::Open(settings);
    ASSERT_TRUE(window.ok()) << window.message();
    EXPECT_EQ(Screen::width(), 320) << "the screen follows the window's drawable";
    EXPECT_EQ(Screen::height(), 180);

    Runtime runtime;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetPosition({0.f, 0.f, -10.f});
    auto* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = {0.f, 0.f, 1.f, 1.f};
    camera->orthographicSize = 0.9f;  // 100 pixels a unit
    auto* r = GameObject::Create("Box")->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load(Png("box", 40, 40, {255, 0, 0, 255}).string());
    r->transform().SetPosition({1.f, 0.5f, 0.f});  // around (260, 140): upper right

    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    int seen = 0;
    std::int64_t frameWhenSeen = -1;
    SdlWindow::RunOptions run;
    run.screenshot = (folder / "frame3.png").string();
    run.atFrame = 3;
    run.onEvent = [&](const SDL_Event& e) {
        if (e.type != SDL_USEREVENT) return;
        ++seen;
        frameWhenSeen = Time::frameCount();
    };
    auto result = (*window)->Run(runtime, run);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(frameWhenSeen, 0) << "handed over before the first frame stepped";
    EXPECT_GT(Time::realtimeSinceStartup(), 0.0) << "the world's real clock is SDL's";
    EXPECT_TRUE(runtime.renderer.buildEveryFrame());

    SDL_Surface* shot = IMG_Load(run.screenshot->c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 180);
    EXPECT_TRUE(Near(PixelAt(shot, 260, 140), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(shot, 260, 40), {0, 0, 255, 255})) << "not upside down";
    EXPECT_TRUE(Near(PixelAt(shot, 40, 40), {0, 0, 255, 255}));
    SDL_FreeSurface(shot);
}

// Drawn by our own raster, the window shows each frame on its surface (copied there unblended, so the
// background is opaque), and a resize makes a frame of the new size that the next frame fills.
TEST_F(WindowTest, TheRasterDrawsIntoTheWindowsSurfaceAndFollowsAResize) {
    SdlWindow::Settings settings;
    settings.width = 320;
    settings.height = 180;
    settings.raster = true;
    auto window = SdlWindow::Open(settings);
    ASSERT_TRUE(window.ok()) << window.message();
    ASSERT_TRUE((*window)->drawsWithRaster());
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 180);

    Runtime runtime;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetPosition({0.f, 0.f, -10.f});
    auto* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = {0.f, 0.f, 1.f, 1.f};
    camera->orthographicSize = 0.9f;  // 100 pixels a unit
    auto* r = GameObject::Create("Box")->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load(Png("box", 40, 40, {255, 0, 0, 255}).string());
    r->transform().SetPosition({1.f, 0.5f, 0.f});  // around (260, 140): upper right

    SdlWindow::RunOptions run;
    run.frames = 2;
    ASSERT_TRUE((*window)->Run(runtime, run).ok());
    SDL_Surface* shown = SDL_GetWindowSurface((*window)->sdlWindow());
    ASSERT_NE(shown, nullptr);
    const auto opaque = [](Rgba c) { return Rgba{c.r, c.g, c.b, 255}; };  // a window's alpha is not shown
    EXPECT_TRUE(Near(opaque(PixelAt(shown, 260, 140)), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(opaque(PixelAt(shown, 260, 40)), {0, 0, 255, 255})) << "not upside down";
    EXPECT_TRUE(Near(opaque(PixelAt(shown, 40, 40)), {0, 0, 255, 255}));

    SDL_SetWindowSize((*window)->sdlWindow(), 640, 360);
    run.frames = 1;
    ASSERT_TRUE((*window)->Run(runtime, run).ok());
    EXPECT_EQ(Screen::width(), 640);
    EXPECT_EQ(Screen::height(), 360);
    shown = SDL_GetWindowSurface((*window)->sdlWindow());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->w, 640);
    // The camera keeps its height in units, so the box is twice as far from the centre in pixels.
    EXPECT_TRUE(Near(opaque(PixelAt(shown, 520, 280)), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(opaque(PixelAt(shown, 600, 340)), {0, 0, 255, 255})) << "the new frame fills the window";
}

// --frames N in a window: the loop stops by itself after N frames, each seen by afterFrame.
TEST_F(WindowTest, AFrameCountEndsTheLoopAfterThatManyFrames) {
    for (const int frames : {0, 1, 5}) {
        auto window = SdlWindow::Open({});
        ASSERT_TRUE(window.ok()) << window.message();
        Runtime runtime;
        SdlWindow::RunOptions run;
        run.frames = frames;
        int after = 0;
        run.afterFrame = [&] { ++after; };
        ASSERT_TRUE((*window)->Run(runtime, run).ok());
        EXPECT_EQ(Time::frameCount(), frames);
        EXPECT_EQ(after, frames);
    }
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoop) {
    auto window = SdlWindow::Open({});
    ASSERT_TRUE(window.ok()) << window.message();
    EXPECT_EQ(Screen::width(), 1334) << "landscape 1334 x 750 unless told otherwise";
    EXPECT_EQ(Screen::height(), 750);
    Runtime runtime;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ASSERT_TRUE((*window)->Run(runtime, {}).ok());
    EXPECT_EQ(Time::frameCount(), 0);
}

TEST(WindowWithoutDisplay, AWindowedStartWithNoDisplaySaysSoInsteadOfRunningUnseen) {
    const EnvGuard driver("SDL_VIDEODRIVER"), x11("DISPLAY"), wayland("WAYLAND_DISPLAY");
    driver.Clear();
    x11.Clear();
    wayland.Clear();
    auto started = SdlSystem::Start(SdlSystem::Display::Real);
    if (started.ok())  // e.g. a console with a graphics device SDL drives directly
        GTEST_SKIP() << "SDL found a display without X11 or Wayland: " << SDL_GetCurrentVideoDriver();
    EXPECT_NE(started.message().find("no display"), std::string::npos) << started.message();
    EXPECT_NE(started.message().find("--headless"), std::string::npos) << started.message();
}

}  // namespace

// A game frame's drawing at 1334 x 750 in software: a full-screen background, 400 sprites (a quarter
// turned, some mirrored, tinted, overlapping) and an interface of 30 sprites and 30 labels.
// BM_BuildFrame times the world renderer filling the list; BM_DrawFrame the offscreen backend drawing
// it with our own SoftwareRaster (what a headless screenshot pays each frame), with a quarter of the
// sprites turned (turned:1) and with every sprite upright (turned:0); BM_DrawFrameSdlSoftware the
// same frame drawn by SDL's own software renderer (what the software fallback of a window pays).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

using namespace engine;

namespace {

struct Frame {
    std::unique_ptr<SdlSystem> sdl;
    World world;
    WorldRenderer renderer{world};
    std::unique_ptr<SdlOffscreen> offscreen;

    // `turned`: a quarter of the sprites at an angle (SDL's software renderer turns pictures slowly).
    explicit Frame(bool turned) {
        Debug::SetEcho(false);
        Screen::SetResolution(1334, 750);
        WorldRenderer::SetCurrent(&renderer);
        auto started = SdlSystem::Start(SdlSystem::Display::Dummy);
        if (started) sdl = std::move(*started);
        auto made = SdlOffscreen::Create();
        if (made) offscreen = std::move(*made);

        Random::InitState(11);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 3.75f;

        // The background: one sprite over the whole view.
        auto* bg = GameObject::Create("Background")->AddComponent<SpriteRenderer>();
        bg->sprite = Sprite::Load("Sprites/Gallery/Square");
        bg->color = {0.1f, 0.3f, 0.45f, 1.f};
        bg->sortingOrder = -100;
        bg->transform().SetLocalScale({13.4f / 0.64f, 7.5f / 0.64f, 1.f});

        const char* sprites[] = {"Sprites/Gallery/Fish", "Sprites/Gallery/Bubble", "Sprites/Gallery/Star",
                                 "Sprites/Gallery/Arrow"};
        for (int i = 0; i < 400; ++i) {
            auto* r = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
            r->sprite = Sprite::Load(sprites[i % 4]);
            r->transform().SetPosition({Random::Range(-6.5f, 6.5f), Random::Range(-3.6f, 3.6f), 0.f});
            const float s = Random::Range(0.3f, 0.8f);
            r->transform().SetLocalScale({s, s, 1.f});
            if (turned && i % 4 == 0) r->transform().SetLocalEulerZ(Random::Range(0.f, 360.f));
            r->flipX = i % 3 == 0;
            r->color = {1.f, Random::Range(0.6f, 1.f), Random::Range(0.6f, 1.f), i % 5 == 0 ? 0.7f : 1.f};
            r->sortingOrder = Random::Range(0, 5);
        }

        GameObject* ui = GameObject::Create("Interface");
        ui->AddComponent<UIRoot>();
        for (int i = 0; i < 30; ++i) {
            GameObject* button = GameObject::Create("Button", &ui->transform());
            button->transform().SetLocalPosition({-600.f + (i % 10) * 130.f, -300.f + (i / 10) * 120.f, 0.f});
            auto* sprite = button->AddComponent<UISprite>();
            sprite->sprite = Sprite::Load("Sprites/Gallery/Button");
            sprite->width = 110.f;
            sprite->height = 60.f;
            GameObject* text = GameObject::Create("Label", &button->transform());
            auto* label = text->AddComponent<UILabel>();
            label->text = "Stage " + std::to_string(i + 1);
            label->fontSize = 24.f;
            label->width = 100.f;
            label->height = 30.f;
            label->depth = 1;
            if (i % 3 == 0) label->effectStyle = UILabelEffect::Outline;
        }
        world.Step(1.f / 60);  // awake, started, laid out
        renderer.Build();
    }
    ~Frame() {
        offscreen.reset();
        WorldRenderer::SetCurrent(nullptr);
        world.Clear();
        Screen::Reset();
    }
};

void BM_BuildFrame(benchmark::State& state) {
    Frame f(true);
    for (auto _ : state) {
        f.renderer.Build();
        benchmark::DoNotOptimize(f.renderer.list().commands.data());
    }
    state.counters["commands"] = static_cast<double>(f.renderer.list().commands.size());
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame(benchmark::State& state) {
    Frame f(state.range(0) != 0);
    if (!f.offscreen) {
        state.SkipWithError("no SDL offscreen renderer");
        return;
    }
    const RenderList& list = f.renderer.list();
    // Textures rasterised and text rendered, as after the first frames of a scene.
    for (int i = 0; i < 60; ++i) (void)f.offscreen->Draw(list);
    for (auto _ : state) {
        (void)f.offscreen->Draw(list);
        benchmark::DoNotOptimize(f.offscreen->surface()->pixels);
    }
    const auto& stats = f.offscreen->renderer().stats();
    state.counters["meshes"] = static_cast<double>(stats.meshes);
    state.counters["texts"] = static_cast<double>(stats.texts);
    state.counters["copies"] = static_cast<double>(stats.copies);
    state.counters["geometryCalls"] = static_cast<double>(stats.geometryCalls);
}
BENCHMARK(BM_DrawFrame)->ArgName("turned")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DrawFrameSdlSoftware(benchmark::State& state) {
    Frame f(state.range(0) != 0);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Screen::width(), Screen::height(), 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!f.sdl || !sdl) {
        state.SkipWithError("no SDL software renderer");
    } else {
        SdlRenderer::Options options;
        options.installTextMeasure = false;
        auto renderer = std::make_unique<SdlRenderer>(sdl, options);
        const RenderList& list = f.renderer.list();
        for (int i = 0; i < 60; ++i) renderer->Draw(list);
        for (auto _ : state) {
            renderer->Draw(list);
            SDL_RenderFlush(sdl);
            benchmark::DoNotOptimize(surface->pixels);
        }
    }
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawFrameSdlSoftware)->ArgName("turned")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

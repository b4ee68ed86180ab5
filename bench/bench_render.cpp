// Frame cost of headless culling: every sprite's world bounds and whether a camera sees it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// N sprites spread over twice the view's area, a quarter of them turned and a third of them children
// of a moving, scaled parent (as a fish's parts are), against one main camera.
void BM_SpriteBoundsAndVisibility(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    World world;
    Random::InitState(7);
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition({0, 0, -10});
    camObject->AddComponent<Camera>();

    auto sprite = std::make_shared<const Sprite>("Fish", "", 128, 64);
    std::vector<SpriteRenderer*> renderers;
    std::vector<GameObject*> parents;
    for (int i = 0; i < n; ++i) {
        Transform* parent = nullptr;
        if (i % 3 == 0) {
            GameObject* body = GameObject::Create("Body");
            body->transform().SetPosition({Random::Range(-18.f, 18.f), Random::Range(-10.f, 10.f), 0});
            body->transform().SetLocalScale({-1.2f, 1.2f, 1});
            parent = &body->transform();
        }
        GameObject* g = GameObject::Create("Sprite", parent);
        if (!parent) g->transform().SetPosition({Random::Range(-18.f, 18.f), Random::Range(-10.f, 10.f), 0});
        if (i % 4 == 0) g->transform().SetLocalEulerZ(Random::Range(0.f, 360.f));
        auto* r = g->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        renderers.push_back(r);
    }

    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (SpriteRenderer* r : renderers) {
            const Bounds b = r->bounds();
            benchmark::DoNotOptimize(b);
            visible += r->isVisible() ? 1 : 0;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpriteBoundsAndVisibility)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

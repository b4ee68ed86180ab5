// Trigger contacts: one fixed step of a stage-sized crowd of colliders, against testing every pair.
//
// The scene: N colliders (circles, turned boxes, hexagons) spread over a large area at the density of
// a busy stage, a fifth of them in touching pairs (a sixth of those pairs drift in and out of contact),
// and nine in ten of them swimming every step: straight at 1 to 4.5 units a second (0.02 to 0.09 a
// step), bouncing back at the edges of their own patch, boxes turning as they go.
//
//   BM_PhysicsStep/N      one PhysicsWorld2D::Step() (broad phase, pairs, events); target < 0.5 ms at 3000,
//                         growing about linearly from 300
//   BM_AllPairsOverlap/N  b2TestOverlap on every pair of the same shapes; reports how many times slower
//                         it is than the step of the same N ("x_step")
//
// Run in Release: build/<folder>/bench/bench_physics

#include <benchmark/benchmark.h>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/PolygonCollider2D.h"

using namespace engine;

namespace {

constexpr float kCell = 6.f;   // grid spacing: singles never meet, even at the edges of their patches
constexpr float kRoam = 1.f;   // a mover stays within this of its home on each axis

enum class Kind { Circle, Box, Hexagon };

struct Item {
    Kind kind;
    glm::vec2 home;
    float size;  // radius, half extent, or hexagon radius
    float phase;
    glm::vec2 velocity;  // units per step
    bool moves;
    bool blinks;  // a pair partner that swings in and out of contact
};

std::vector<glm::vec2> Hexagon(float r) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < 6; ++i) {
        const float a = 1.0471976f * static_cast<float>(i);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

// Straight at its velocity, turned back at the edges of its patch (a triangle wave, so any step can be
// computed directly and both benchmarks see the same positions).
float Bounce(float travelled) {
    const float period = 4.f * kRoam;
    float u = std::fmod(travelled + kRoam, period);
    if (u < 0.f) u += period;
    return u < 2.f * kRoam ? u - kRoam : 3.f * kRoam - u;
}

glm::vec2 Offset(const Item& it, int step) {
    if (!it.moves) return {0, 0};
    const float t = static_cast<float>(step);
    if (it.blinks) return {0.9f * std::sin(it.phase + 0.05f * t), 0};  // along the pair: apart, then back
    return {Bounce(it.phase + it.velocity.x * t), Bounce(it.phase * 0.7f + it.velocity.y * t)};
}
float Angle(const Item& it, int step) { return it.kind == Kind::Box && it.moves ? 0.02f * static_cast<float>(step) + it.phase : 0.f; }

// Both benchmarks build the same scene for a given N.
struct Crowd {
    std::vector<Item> items;
    std::size_t touchingPairs = 0;

    explicit Crowd(int n) {
        Random::InitState(7);
        const int pairs = n / 10;
        const int singles = n - 2 * pairs;
        const int cells = singles + pairs;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cells))));
        auto kindAt = [](int roll) { return roll < 60 ? Kind::Circle : roll < 85 ? Kind::Box : Kind::Hexagon; };
        for (int c = 0; c < cells; ++c) {
            const glm::vec2 center{kCell * static_cast<float>(c % side), kCell * static_cast<float>(c / side)};
            const bool moves = Random::Range(0, 10) != 0;
            const float phase = Random::Range(0.f, 6.28f);
            const float heading = Random::Range(0.f, 6.28f);
            const float speed = Random::Range(1.f, 4.5f) * 0.02f;
            const glm::vec2 velocity{speed * std::cos(heading), speed * std::sin(heading)};
            if (c < pairs) {
                // Two circles 0.6 apart, with radii summing to 1.0, swimming together: touching. A blinking
                // partner swings 0.9 each way along the pair instead, so it leaves and comes back.
                const bool blinks = c % 6 == 0;
                items.push_back({Kind::Circle, center, 0.5f, phase, velocity, moves, false});
                items.push_back({Kind::Circle, center + glm::vec2{0.6f, 0}, 0.5f, phase, velocity, moves, blinks});
                continue;
            }
            const glm::vec2 jitter{Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f)};
            items.push_back({kindAt(Random::Range(0, 100)), center + jitter, Random::Range(0.3f, 0.75f), phase, velocity,
                             moves, false});
        }
    }
};

// The crowd as game objects with colliders, in a world of their own.
struct CrowdScene {
    World world;
    PhysicsWorld2D physics;
    Crowd crowd;
    std::vector<GameObject*> objects;
    int step = 0;

    explicit CrowdScene(int n) : crowd(n) {
        Debug::SetEcho(false);
        PhysicsWorld2D::SetCurrent(&physics);
        for (const Item& it : crowd.items) {
            GameObject* g = GameObject::Create("Item");
            g->transform().SetPosition({it.home.x, it.home.y, 0});
            switch (it.kind) {
                case Kind::Circle: g->AddComponent<CircleCollider2D>()->radius = it.size; break;
                case Kind::Box: g->AddComponent<BoxCollider2D>()->size = {2.f * it.size, 1.2f * it.size}; break;
                case Kind::Hexagon: g->AddComponent<PolygonCollider2D>()->points = Hexagon(it.size); break;
            }
            objects.push_back(g);
        }
        physics.Step();
    }
    ~CrowdScene() { PhysicsWorld2D::SetCurrent(nullptr); }

    void Move() {
        ++step;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Item& it = crowd.items[i];
            if (!it.moves) continue;
            Transform& t = objects[i]->transform();
            const glm::vec2 p = it.home + Offset(it, step);
            t.SetPosition({p.x, p.y, 0});
            if (it.kind == Kind::Box) t.SetLocalEulerZ(Angle(it, step) * 57.29578f);
        }
    }
};

// The step the benchmark times, apart from the setup's own first step, so that
// `scripts/count-instructions bench_physics BM_PhysicsStep/3000 '*MeasuredStep*'` counts only it.
[[gnu::noinline]] void MeasuredStep(PhysicsWorld2D& physics) { physics.Step(); }

std::map<int, double> g_stepSeconds;  // mean step time by N, for the all-pairs ratio

void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdScene scene(n);
    double total = 0.0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Move();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        MeasuredStep(scene.physics);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++steps;
    }
    g_stepSeconds[n] = total / static_cast<double>(steps);
    const auto& s = scene.physics.lastStep();
    state.counters["colliders"] = static_cast<double>(scene.physics.colliderCount());
    state.counters["touching"] = static_cast<double>(scene.physics.touchingPairCount());
    state.counters["candidates"] = static_cast<double>(scene.physics.candidatePairCount());
    state.counters["moved"] = static_cast<double>(s.proxiesMoved);
    state.counters["tests"] = static_cast<double>(s.narrowTests);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PhysicsStep)->Arg(300)->Arg(750)->Arg(1500)->Arg(3000)->Arg(6000)->Arg(12000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void BM_AllPairsOverlap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CrowdScene scene(n);  // the same shapes; its physics world gives the reference touching count
    const auto& items = scene.crowd.items;
    std::vector<std::unique_ptr<b2Shape>> shapes;
    for (const Item& it : items) {
        switch (it.kind) {
            case Kind::Circle: {
                auto c = std::make_unique<b2CircleShape>();
                c->m_radius = it.size;
                shapes.push_back(std::move(c));
                break;
            }
            case Kind::Box: {
                auto p = std::make_unique<b2PolygonShape>();
                p->SetAsBox(it.size, 0.6f * it.size);
                p->m_radius = 0.f;  // no skin, as the physics world does
                shapes.push_back(std::move(p));
                break;
            }
            case Kind::Hexagon: {
                auto p = std::make_unique<b2PolygonShape>();
                std::vector<b2Vec2> pts;
                for (const glm::vec2 v : Hexagon(it.size)) pts.emplace_back(v.x, v.y);
                p->Set(pts.data(), static_cast<int32>(pts.size()));
                p->m_radius = 0.f;
                shapes.push_back(std::move(p));
                break;
            }
        }
    }
    std::vector<b2Transform> xf(items.size());
    std::size_t touching = 0;
    double total = 0.0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Move();
        scene.physics.Step();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const glm::vec2 p = items[i].home + Offset(items[i], scene.step);
            xf[i].Set({p.x, p.y}, Angle(items[i], scene.step));
        }
        touching = 0;
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j)
                touching += b2TestOverlap(shapes[i].get(), 0, shapes[j].get(), 0, xf[i], xf[j]) ? 1 : 0;
        benchmark::DoNotOptimize(touching);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++steps;
    }
    state.counters["touching"] = static_cast<double>(touching);
    state.counters["touching_step"] = static_cast<double>(scene.physics.touchingPairCount());
    if (auto it = g_stepSeconds.find(n); it != g_stepSeconds.end() && it->second > 0.0)
        state.counters["x_step"] = total / static_cast<double>(steps) / it->second;
    state.SetComplexityN(n);
}
BENCHMARK(BM_AllPairsOverlap)->Arg(300)->Arg(750)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);

}  // namespace

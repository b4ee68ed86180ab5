// Instantiate of a fish-sized prefab: 6 objects, 12 components with a few fields each, some of them
// references inside the tree (re-pointed at the copy) and some outside it (kept).
//
//   BM_Instantiate            the copy alone; copies are destroyed in batches outside the timed region
//   BM_InstantiateAndDestroy  a batch of copies, then destroying them and the frame that frees them

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Times copying one prefab tree whose components refer to one another and to an object beyond the
// tree. The four component types carry plain values, a string, a vector and typed references, and
// each lists its fields in Reflect. BuildFish wires them together, and both benchmarks keep its
// result as the template they copy from. Copies are made in batches, handed to World::Destroy and
// then cleared by one World::Step, which bounds how many are alive at once.
class BenchFin : public Behaviour {
public:
    static void Reflect(TypeInfo<BenchFin>& t) {
        t.Field("amplitude", &BenchFin::amplitude)
            .Field("phase", &BenchFin::phase)
            .Field("anchor", &BenchFin::anchor);
    }
    float amplitude = 0.2f;
    float phase = 0.f;
    Ref<Transform> anchor;
};

class BenchMover : public Behaviour {
public:
    static void Reflect(TypeInfo<BenchMover>& t) {
        t.Field("speed", &BenchMover::speed)
            .Field("direction", &BenchMover::direction)
            .Field("target", &BenchMover::target)
            .Field("mouth", &BenchMover::mouth);
    }
    float speed = 1.f;
    glm::vec3 direction{1.f, 0.f, 0.f};
    Ref<GameObject> target;
    Ref<Transform> mouth;
};

class BenchBrain : public Behaviour {
public:
    static void Reflect(TypeInfo<BenchBrain>& t) {
        t.Field("state", &BenchBrain::state)
            .Field("mood", &BenchBrain::mood)
            .Field("fins", &BenchBrain::fins)
            .Field("mover", &BenchBrain::mover);
    }
    int state = 0;
    std::string mood = "calm";
    // A reference list, so a copy has several targets to re-point inside one field. The root's
    // brain holds four entries and the mouth's brain none.
    std::vector<Ref<BenchFin>> fins;
    Ref<BenchMover> mover;
};

class BenchLook : public Behaviour {
public:
    static void Reflect(TypeInfo<BenchLook>& t) {
        t.Field("tint", &BenchLook::tint)
            .Field("blink", &BenchLook::blink)
            .Field("outside", &BenchLook::outside);
    }
    Color tint;
    bool blink = false;
    Ref<GameObject> outside;
};

}  // namespace

// The unnamed namespace is closed before these lines and reopened after them, so the macro expands
// at global scope. The class names still resolve there.
FINBITE_REGISTER_COMPONENT(BenchFin)
FINBITE_REGISTER_COMPONENT(BenchMover)
FINBITE_REGISTER_COMPONENT(BenchBrain)
FINBITE_REGISTER_COMPONENT(BenchLook)

namespace {

// Root (Mover, Brain) / Body (Look, Fin), TailA (Fin, Fin), TailB (Fin, Look), Eye (Look, Mover),
// Mouth (Brain, Fin); the Rock outside.
GameObject* BuildFish(GameObject& rock) {
    // The tree is three levels deep: Body and TailA hang from the root, Eye and Mouth from Body,
    // TailB from TailA.
    GameObject* root = GameObject::Create("Fish");
    auto* mover = root->AddComponent<BenchMover>();
    auto* brain = root->AddComponent<BenchBrain>();
    GameObject* body = GameObject::Create("Body", &root->transform());
    GameObject* tailA = GameObject::Create("TailA", &root->transform());
    GameObject* tailB = GameObject::Create("TailB", &tailA->transform());
    GameObject* eye = GameObject::Create("Eye", &body->transform());
    GameObject* mouth = GameObject::Create("Mouth", &body->transform());

    body->AddComponent<BenchLook>()->outside = &rock;
    auto* bodyFin = body->AddComponent<BenchFin>();
    auto* finA1 = tailA->AddComponent<BenchFin>();
    auto* finA2 = tailA->AddComponent<BenchFin>();
    auto* finB = tailB->AddComponent<BenchFin>();
    tailB->AddComponent<BenchLook>();
    // Unlike the body's, this reference points back up to the tree's own root, so it must change
    // in each copy although the field is called outside.
    eye->AddComponent<BenchLook>()->outside = root;
    eye->AddComponent<BenchMover>()->target = &rock;
    auto* mouthBrain = mouth->AddComponent<BenchBrain>();
    mouth->AddComponent<BenchFin>()->anchor = &body->transform();

    mover->target = &rock;
    mover->mouth = &mouth->transform();
    // These fins sit on three different objects; the mouth's fin is left out.
    brain->fins = {bodyFin, finA1, finA2, finB};
    brain->mover = mover;
    // Both brains name the same mover, so in a copy both must end up at that copy's single mover.
    mouthBrain->mover = mover;
    finA1->anchor = &tailA->transform();
    finB->anchor = &tailB->transform();
    return root;
}

constexpr std::size_t kBatch = 256;

void BM_Instantiate(benchmark::State& state) {
    Debug::SetEcho(false);
    Debug::SetLogFile({});
    World world;
    GameObject* rock = GameObject::Create("Rock");
    GameObject* fish = BuildFish(*rock);
    std::vector<GameObject*> copies;
    copies.reserve(kBatch);
    for (auto _ : state) {
        copies.push_back(Instantiate(*fish));
        // The clean-up comes once per 256 copies, so the clock is stopped and restarted rarely.
        // After 600 iterations two batches have been cleared and 88 copies are still alive in the
        // world.
        if (copies.size() == kBatch) {
            state.PauseTiming();
            for (GameObject* c : copies) world.Destroy(c);
            world.Step(0.f);
            // Clearing keeps the reserved capacity, so push_back never reallocates inside the
            // timed region.
            copies.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    Debug::SetEcho(false);
    Debug::SetLogFile({});
    World world;
    GameObject* rock = GameObject::Create("Rock");
    GameObject* fish = BuildFish(*rock);
    std::vector<GameObject*> copies(kBatch);
    for (auto _ : state) {
        // Every slot is overwritten before it is read, so pointers left from the previous pass are
        // never used.
        for (GameObject*& c : copies) c = Instantiate(*fish);
        for (GameObject* c : copies) world.Destroy(c);
        world.Step(0.f);
    }
    // One iteration is a whole batch: 10 iterations are 2560 copies, and if they took 38.4 ms,
    // per_copy shows 15u.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBatch));
    // Seconds per copy, printed with an SI prefix ("15u" is 15 microseconds).
    state.counters["per_copy"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::kIs1000);
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMillisecond);

}  // namespace

// One headless frame of the game's SeaItems stage made as heavy as its items get: the stage itself
// (about 55 fish, its jellyfish, starfish and bubble spawners, four mines, three oysters), filled up
// with copies of the game's own templates to `fish` fish and `items` items (drifting bubbles and
// starfish, jellyfish, mines in one part in five) and ten more oysters on the floor. The player swims
// through the middle of it, shielded for good, so the mouth, the mines and the oysters keep meeting it.
//
//   BM_SeaFrame/fish/items   one frame of 1/60 s: the fixed steps that fall in it (trigger contacts),
//                            the behaviours' updates, routines and tweens, and the frame's deferred
//                            destruction. Target < 0.5 ms at 300 fish and 100 items on one core.
//
//   BM_HeaviestStage         the game's Kelp Garden stage (Game_3: its fish spawners, crossing sharks and a
//                            roaming anglerfish, oysters, placed and rising mines, jellyfish) with the
//                            player grown Big, so every spawner runs on its heaviest balance record,
//                            filled up the same way to 300 fish and 100 items, ten more oysters and
//                            four more roaming monsters. The same frame and target.
//
// Fish eat fish and the player eats what it meets, so the counts fall slowly during a run; the
// counters give what was left at the end.
//
// Run in Release: build/<folder>/bench/bench_sea

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/Item.h"
#include "game/sea/PearlController.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"

using engine::GameObject;

namespace {

class SeaStage {
public:
    SeaStage(int fish, int items, const char* scene = "SeaItems", bool heaviest = false) {
        engine::Debug::SetEcho(false);
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _data = std::filesystem::temp_directory_path() / ("finbite-bench-sea-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_data);
        engine::Prefs::Open(_data / "prefs.db");
        engine::Random::InitState(42);
        rt = std::make_unique<engine::Runtime>();
        if (!rt->scenes.LoadBuildList() || !engine::SceneManager::LoadScene(scene)) {
            error = std::string("the ") + scene + " stage did not load";
            return;
        }
        rt->StepFrames(2);
        player = rt->world.FindObjectOfType<game::PlayerController>();
        if (!player) {
            error = std::string("no player in ") + scene;
            return;
        }
        player->PlayerLive = 1 << 30;  // bites and blasts must not end the run
        if (heaviest) {
            // Grown Big: the spawners move to their last (heaviest) balance records, and the stage never
            // clears.
            if (!engine::SetMember(*player, "_maximumExperience", 1.0e9f)) {
                error = "the player's maximum experience cannot be set";
                return;
            }
            player->AddExperience(game::PlayerController::BigThreshold + 1.f);
            rt->StepFrames(60);
            for (const char* monster : {"Shark", "Anglerfish", "Orca", "Shark"}) {
                const glm::vec3 at = Anywhere();
                if (GameObject* g = Add((std::string("Prefaps/Fish/") + monster).c_str(), {at.x, at.y}))
                    if (game::Fish* m = g->GetComponent<game::Fish>()) _added.emplace_back(m);
            }
        }

        AddFish(fish);
        AddItems(items);
        for (int i = 0; i < 10; ++i) Add("Prefaps/Items/Oyster", {-16.f + 3.4f * static_cast<float>(i), -8.4f});
        if (heaviest) {
            // The added fish swim their courses as a spawner's would (the templates wait to be set off).
            rt->StepFrames(1);
            for (const engine::Ref<game::Fish>& f : _added)
                if (game::Fish* added = f.get()) added->SetupForFish();
        }
        rt->StepFrames(120);  // dropped in, everything started
    }
    ~SeaStage() {
        rt.reset();
        game::SingletonRegistry::ResetAll();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Debug::TakeLines();
        std::error_code ec;
        std::filesystem::remove_all(_data, ec);
    }

    // The player swims in a slow figure of eight through the middle of the stage.
    void MovePlayer() {
        _t += 1.f / 60.f;
        player->DesiredPlayerPosition = {10.f * std::sin(0.4f * _t), -2.f + 4.f * std::sin(0.8f * _t), 0.f};
        player->transform().SetPosition(player->DesiredPlayerPosition);
    }

    std::unique_ptr<engine::Runtime> rt;
    game::PlayerController* player = nullptr;
    std::string error;

private:
    static glm::vec3 Anywhere() {
        return {engine::Random::Range(-17.f, 17.f), engine::Random::Range(-8.5f, 4.5f), 0.f};
    }
    GameObject* Add(const char* prefab, glm::vec2 at) {
        const GameObject* templ = engine::Resources::LoadPrefab(prefab);
        GameObject* copy = templ ? engine::Instantiate(*templ) : nullptr;
        if (!copy) return nullptr;
        copy->transform().SetPosition({at.x, at.y, 0.f});
        copy->SetActive(true);
        return copy;
    }
    void AddFish(int target) {
        const char* kinds[] = {"Minnow", "Sardine", "Clownfish", "Angelfish", "NeonTetra", "Butterflyfish"};
        int have = static_cast<int>(rt->world.FindObjectsOfType<game::Fish>().size());
        for (int i = 0; have < target; ++i, ++have) {
            const glm::vec3 at = Anywhere();
            if (GameObject* g = Add(("Prefaps/Fish/" + std::string(kinds[i % 6])).c_str(), {at.x, at.y}))
                if (game::Fish* fish = g->GetComponent<game::Fish>()) _added.emplace_back(fish);
        }
    }
    void AddItems(int target) {
        const char* kinds[] = {"StunBubble", "SpeedUp", "StarFish", "Mine", "JellyFish"};
        int have = static_cast<int>(rt->world.FindObjectsOfType<game::Item>().size());
        for (int i = 0; have < target; ++i, ++have) {
            const glm::vec3 at = Anywhere();
            GameObject* g = Add(("Prefaps/Items/" + std::string(kinds[i % 5])).c_str(), {at.x, at.y});
            game::Item* item = g ? g->GetComponent<game::Item>() : nullptr;
            // Drifting for the whole run rather than leaving the stage.
            if (item && item->TypeOfItem() != game::ItemType::Boom) item->MoveToTopWithDuration(900.f, 1000.f, 3.f);
        }
    }

    std::filesystem::path _data;
    float _t = 0.f;
    std::vector<engine::Ref<game::Fish>> _added;
};

// The frame the benchmark times, apart from the setup's frames, so that
// `scripts/count-instructions bench_sea BM_SeaFrame/300/100 '*MeasuredFrame*'` counts only it.
[[gnu::noinline]] void MeasuredFrame(engine::Runtime& rt) { rt.StepFrames(1); }

void BM_SeaFrame(benchmark::State& state) {
    SeaStage s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        s.MovePlayer();
        MeasuredFrame(*s.rt);
    }
    state.counters["fish"] = static_cast<double>(s.rt->world.FindObjectsOfType<game::Fish>().size());
    state.counters["items"] = static_cast<double>(s.rt->world.FindObjectsOfType<game::Item>().size());
    state.counters["oysters"] = static_cast<double>(s.rt->world.FindObjectsOfType<game::PearlController>().size());
    state.counters["touching"] = static_cast<double>(s.rt->physics.touchingPairCount());
    engine::Debug::TakeLines();
}
// 1200 frames: 20 s of play, long enough for the oysters' and the spawners' cycles.
BENCHMARK(BM_SeaFrame)->Args({100, 40})->Args({300, 100})->Iterations(1200)->Unit(benchmark::kMicrosecond);

void BM_HeaviestStage(benchmark::State& state) {
    SeaStage s(300, 100, "Game_3", true);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        s.MovePlayer();
        MeasuredFrame(*s.rt);
    }
    state.counters["fish"] = static_cast<double>(s.rt->world.FindObjectsOfType<game::Fish>().size());
    int monsters = 0;
    for (const game::Fish* f : s.rt->world.FindObjectsOfType<game::Fish>())
        if (f->SizeOfFish() == game::FishSize::Monster) ++monsters;
    state.counters["monsters"] = monsters;
    state.counters["items"] = static_cast<double>(s.rt->world.FindObjectsOfType<game::Item>().size());
    state.counters["oysters"] = static_cast<double>(s.rt->world.FindObjectsOfType<game::PearlController>().size());
    state.counters["touching"] = static_cast<double>(s.rt->physics.touchingPairCount());
    engine::Debug::TakeLines();
}
// `scripts/count-instructions bench_sea BM_HeaviestStage '*MeasuredFrame*'` counts its frames alone.
BENCHMARK(BM_HeaviestStage)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

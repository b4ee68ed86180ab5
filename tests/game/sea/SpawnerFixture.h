#pragma once
// A headless stage for spawner tests: the fish stage (20 x 10 play area around the origin), the real
// player hooked to the stage manager (switched off: it only grows when told), an effects stand-in that
// records the warning marks, and builders for spawners holding a template fish.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "game/stage/IStageEffects.h"
#include "tests/game/sea/FishFixture.h"

namespace spawner_test {

// Records the warning marks; every other effect is ignored.
class MarkRecorder : public engine::Behaviour, public game::IStageEffects {
public:
    static void Reflect(engine::TypeInfo<MarkRecorder>&) {}
    std::vector<engine::Transform*> marks;

    void SetScoreText(engine::UILabel*) override {}
    void SetWarningText(engine::UISprite*, engine::GameObject*) override {}
    void AddWarningMark(engine::Transform* target) override { marks.push_back(target); }
    void AddParticleEat(glm::vec3) override {}
    void AddParticlePearl(glm::vec3) override {}
    void AddEffectScoreFrom(glm::vec3, glm::vec3, int, game::FishSize) override {}
    void AddTextEffect(glm::vec3, const std::string&, engine::Color, float) override {}
    void AddTextEffectTo(glm::vec3, glm::vec3, const std::string&, float) override {}
    void AddTextEffectFadeTo(glm::vec3, glm::vec3, const std::string&, engine::Color, float) override {}
};

inline nlohmann::json Balance(int total, float time, float range, int rate) {
    return {{"TotalQuantity", total}, {"TimeSpawn", time}, {"RangeSpawn", range}, {"RateSpawn", rate}};
}

class SpawnerStage : public fish_test::FishStage {
protected:
    void SetUp() override {
        FishStage::SetUp();
        player = MakePlayer(game::FishSize::Small, {0.f, 0.f, 0.f});
        fish_test::Set(*stage, "_playerController", "Player:PlayerController");
        engine::GameObject* effects = engine::GameObject::Create("Effects");
        marks = effects->AddComponent<MarkRecorder>();
        fish_test::Set(*stage, "_effectManager", "Effects:MarkRecorder");
    }

    // An object at `position` holding the spawner `T` and a template fish named `templ` (the first child).
    template <class T>
    T* MakeSpawner(const std::string& name, glm::vec3 position, const std::string& templ = "Template",
                   fish_test::FishOptions o = {}) {
        engine::GameObject* g = engine::GameObject::Create(name);
        g->transform().SetPosition(position);
        o.parent = &g->transform();
        o.position = position;
        MakeFish(templ, o);
        return g->AddComponent<T>();
    }

    // The fish a spawner has made that are still there (its template, switched off, is not one of them).
    template <class T>
    static std::vector<game::Fish*> Spawned(const T& spawner) {
        std::vector<game::Fish*> out;
        for (game::Fish* f : spawner.gameObject().template GetComponentsInChildren<game::Fish>())
            if (!f->IsDestroying() && !f->IsDead()) out.push_back(f);
        return out;
    }

    void Grow(game::FishSize size) { player->Uplevel.Raise(size); }

    game::PlayerController* player = nullptr;
    MarkRecorder* marks = nullptr;
};

}  // namespace spawner_test

#pragma once
// The fish stage with what items need besides: a main camera that sees the play area (10 units high
// around the origin), builders for items and mines, and helpers that read what the sound, vibration
// and object traces recorded.

#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "game/sea/Item.h"
#include "game/sea/ItemTrigger.h"
#include "tests/game/sea/FishFixture.h"

namespace fish_test {

class ItemStage : public FishStage {
protected:
    void SetUp() override {
        FishStage::SetUp();
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0.f, 0.f, -10.f});
        cam->AddComponent<engine::Camera>()->orthographicSize = 5.f;
        engine::Trace::Clear();
    }
    void TearDown() override {
        engine::Trace::Clear();
        FishStage::TearDown();
    }

    // An item of `type` with a 0.5 x 0.5 sprite (unless told otherwise) and a round collider.
    game::Item* MakeItem(const std::string& name, game::ItemType type, glm::vec3 at = glm::vec3(0.f),
                         engine::Transform* parent = nullptr, bool sprite = true) {
        engine::GameObject* g = engine::GameObject::Create(name, parent);
        g->tag = "Item";
        g->transform().SetPosition(at);
        if (sprite)
            g->AddComponent<engine::SpriteRenderer>()->sprite = std::make_shared<engine::Sprite>(name, "", 50, 50);
        g->AddComponent<engine::CircleCollider2D>()->radius = 0.3f;
        auto* item = g->AddComponent<game::Item>();
        item->SetTypeOfItem(type);
        return item;
    }

    // A mine: a Boom item with its trigger and an explosion template of its own.
    game::Item* MakeMine(const std::string& name, glm::vec3 at, engine::Transform* parent = nullptr) {
        game::Item* mine = MakeItem(name, game::ItemType::Boom, at, parent);
        engine::GameObject* blast = engine::GameObject::Create("Explosion", &mine->transform());
        auto* trigger = mine->gameObject().AddComponent<game::ItemTrigger>();
        Set(*trigger, "_explosionPrefap", mine->gameObject().path() + "/Explosion");
        blast->SetActive(false);
        return mine;
    }

    // Copies made from templates named `name` anywhere in the world (they keep the template's name).
    static int CountNamed(const std::string& name, bool activeOnly = true) {
        int n = 0;
        for (engine::Transform* t : engine::World::Current().FindObjectsOfType<engine::Transform>(!activeOnly))
            n += t->gameObject().name == name && !t->gameObject().IsDestroying();
        return n;
    }

    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const nlohmann::json& r : engine::Trace::Take(engine::Trace::kSounds))
            out.push_back(r.at("name").get<std::string>());
        return out;
    }
    // The lengths of the vibrations since the last call (20 ms a peek, 40 ms a pop).
    static std::vector<int> Vibrations() {
        std::vector<int> out;
        for (const nlohmann::json& r : engine::Trace::Take(engine::Trace::kVibrations))
            out.push_back(r.at("durationsMs").at(0).get<int>());
        return out;
    }
    static int CountOf(const std::vector<std::string>& list, const std::string& s) {
        int n = 0;
        for (const auto& x : list) n += x == s;
        return n;
    }
};

}  // namespace fish_test

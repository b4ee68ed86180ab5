#pragma once
// A headless stage for fish tests: a runtime, a stage manager with a 20 x 10 play area around the
// origin, an animation file whose states are named for species 7, and builders for fish, their trigger
// areas and a player.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/player/PlayerController.h"
#include "game/sea/Fish.h"
#include "game/sea/FishAnimator.h"
#include "game/sea/FishEatArea.h"
#include "game/sea/FishSafeArea.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

namespace fish_test {

// Sets a member by its registered name, as scene data would.
template <class T>
void Set(T& component, const std::string& member, const nlohmann::json& value) {
    const engine::ClassInfo* info = engine::ClassSlot<T>::info;
    ASSERT_NE(info, nullptr);
    auto r = info->SetMember(component, member, value);
    ASSERT_TRUE(r) << member << ": " << r.message();
}

template <class T>
nlohmann::json Get(const T& component, const std::string& member) {
    const engine::ClassInfo* info = engine::ClassSlot<T>::info;
    EXPECT_NE(info, nullptr);
    auto r = info->GetMember(component, member);
    EXPECT_TRUE(r) << member;
    return r ? *r : nlohmann::json();
}

inline glm::vec2 Vec2(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>()}; }

struct FishOptions {
    game::FishSize size = game::FishSize::Normal;
    glm::vec3 position{0.f};
    glm::vec2 limitSpeedMove{4.f, 2.f};
    glm::vec2 rangeTime{100.f, 100.f};  // no course change unless a test asks for one
    bool renderer = true;
    bool body = true;  // a round body trigger (what eat areas touch)
    bool edge = false;
    engine::Transform* parent = nullptr;
};

class FishStage : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        std::string states;
        for (const char* s : {"Move", "Turn", "Defense", "BackToNormal", "Eat"})
            states += std::string(states.empty() ? "" : ",") + R"({"name": ")" + s + R"(_07", "frames": []})";
        _folder.Write("Resources/Anim/Fish.json", R"({"default": "Move_07", "states": [)" + states + "]}");
        engine::Resources::SetRoots({_folder.Path()});
        rt = std::make_unique<engine::Runtime>();

        engine::GameObject* gmObject = engine::GameObject::Create("GameManager");
        stage = gmObject->AddComponent<game::GameManager>();
        rt->StepFrames(1);  // its start step closes the stage until the player has dropped in
        stage->LimitHorizontal = {-10.f, 10.f};
        stage->LimitVertical = {-5.f, 5.f};
        stage->MiddlePoint = 0.f;
        stage->IsPlayingGame = true;
        engine::Random::InitState(1234);
    }

    void TearDown() override {
        rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    void Run(float seconds) { rt->StepFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    game::Fish* MakeFish(const std::string& name, const FishOptions& o = {}) {
        engine::GameObject* g = engine::GameObject::Create(name, o.parent);
        g->tag = "Fish";
        g->transform().SetPosition(o.position);
        if (o.renderer) g->AddComponent<engine::SpriteRenderer>();
        if (o.body) g->AddComponent<engine::CircleCollider2D>()->radius = 0.3f;
        if (o.edge) g->AddComponent<engine::EdgeCollider2D>();
        auto* clips = g->AddComponent<engine::Animator>();
        clips->controllerPath = "Anim/Fish";
        clips->Rebind();
        auto* animator = g->AddComponent<game::FishAnimator>();
        animator->SetFishIndex(7);
        auto* fish = g->AddComponent<game::Fish>();
        fish->SetSizeOfFish(o.size);
        fish->SetLimitSpeedMove(o.limitSpeedMove);
        fish->SetRangeTimeChangeDirection(o.rangeTime);
        return fish;
    }

    // A fish already set up to cruise at `velocity` inside the stage's band.
    game::Fish* CruisingFish(const std::string& name, glm::vec2 velocity, const FishOptions& o = {}) {
        game::Fish* fish = MakeFish(name, o);
        fish->SetupForFish();
        fish->SetDirectionMoveImmediately(velocity);
        return fish;
    }

    // The fish's animator's current state.
    static std::string State(const game::Fish& fish) {
        return fish.GetComponent<engine::Animator>()->GetCurrentStateName(0);
    }

    game::FishEatArea* AddEatArea(game::Fish& owner, float radius) {
        engine::GameObject* g = engine::GameObject::Create("EatArea", &owner.transform());
        g->AddComponent<engine::CircleCollider2D>()->radius = radius;
        auto* area = g->AddComponent<game::FishEatArea>();
        area->SetOwner(&owner);
        return area;
    }

    game::FishSafeArea* AddSafeArea(game::Fish& owner, game::FishSafeArea::Reaction reaction, float radius) {
        engine::GameObject* g = engine::GameObject::Create("SafeArea", &owner.transform());
        g->AddComponent<engine::CircleCollider2D>()->radius = radius;
        g->AddComponent<engine::PolygonCollider2D>();  // the puffed outline, 1 x 1 around the fish
        auto* area = g->AddComponent<game::FishSafeArea>();
        area->SetOwner(&owner);
        area->fishReact = reaction;
        return area;
    }

    // The real player component, switched off so that it neither drops in nor steers: the fish only
    // read its size and position and call its hazard operations.
    game::PlayerController* MakePlayer(game::FishSize size, glm::vec3 position) {
        engine::GameObject* g = engine::GameObject::Create("Player");
        g->tag = "Player";
        g->transform().SetPosition(position);
        g->AddComponent<engine::CircleCollider2D>()->radius = 0.3f;
        auto* player = g->AddComponent<game::PlayerController>();
        player->SetEnabled(false);
        player->SetSizeOfFish(size);
        return player;
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> rt;
    game::GameManager* stage = nullptr;
};

}  // namespace fish_test

/*
 * Builds a small player stage inside a headless engine runtime and lets tests drive it frame by
 * frame. Each test gets its own runtime with the fixture. SetUp clears the shared engine and game
 * state, then Build creates the objects and wires them through reflected members, and Landed also
 * steps past the drop. Afterwards tests move time with Frames or Seconds and read the results from
 * the recording doubles, the trace or private members through Get. Time, input, preferences,
 * singletons and events live outside the runtime, so TearDown clears them again, after the objects
 * that used them are gone.
 */
#pragma once
// The player's stage for tests: a stage manager with its play area, a recording HUD and effects
// manager, a main camera, and the player fish with its mouth, inhale zone, badge, shield and poison bar.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIWidget.h"
#include "game/player/PlayerEatControl.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInhaleController.h"
#include "game/player/UIJoyStick.h"
#include "game/sea/Fish.h"
#include "game/sea/FollowTarget.h"
#include "game/sea/MermaidMove.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStageEffects.h"
#include "game/stage/IStageHud.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

namespace player_test {

using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Trace;
using game::CommonDefine;
using game::ControlType;
using game::FishSize;
using game::GameManager;
using game::PlayerController;
using nlohmann::json;

// ---- the stage's other parts, recording what the player asks of them ----

class PlayerTestHud : public engine::Behaviour, public game::IStageHud {
public:
    static void Reflect(engine::TypeInfo<PlayerTestHud>&) {}
    // Calls in the order they arrived, as text with the arguments after the name:
    // ShowGameOver(true) gives "ShowGameOver 1", UpdateFrenzyText(2, 3) gives "Frenzy 2 3". Tests
    // match these strings exactly, so changing a format breaks their expectations.
    std::vector<std::string> calls;
    // Kept apart from calls as raw floats, so a test can compare the values numerically and the
    // order against other HUD calls is not recorded.
    std::vector<float> ability;
    void AddListener() override {}
    void ShowGameOver(bool value) override { calls.push_back(std::string("ShowGameOver ") + (value ? "1" : "0")); }
    void ShowGameClear() override { calls.push_back("ShowGameClear"); }
    void CheckShowTutorial() override { calls.push_back("CheckShowTutorial"); }
    void UpdateAbilityProcess(float value) override { ability.push_back(value); }
    void UpdateFrenzyText(int frenzyLevel, int currentLevel) override {
        calls.push_back("Frenzy " + std::to_string(frenzyLevel) + " " + std::to_string(currentLevel));
    }
    // The widget getters return null, so code under test that asks this HUD for a widget has to
    // cope with having none.
    engine::UILabel* GetLabelScore() const override { return nullptr; }
    engine::UILabel* GetScoreText() const override { return nullptr; }
    engine::UISprite* GetWarningText() const override { return nullptr; }
    GameObject* GetArrowObj() const override { return nullptr; }
    engine::UISprite* GetSliderGrownth() const override { return nullptr; }
};

struct ShownText {
    std::string text;
    Color color;
    float scale = 0.f;
};

// Records only the fading texts; the other effects are accepted and dropped. A text shown through
// AddTextEffect or AddTextEffectTo therefore leaves nothing in texts.
class PlayerTestEffects : public engine::Behaviour, public game::IStageEffects {
public:
    static void Reflect(engine::TypeInfo<PlayerTestEffects>&) {}
    std::vector<ShownText> texts;
    void SetScoreText(engine::UILabel*) override {}
    void SetWarningText(engine::UISprite*, GameObject*) override {}
    void AddWarningMark(engine::Transform*) override {}
    void AddParticleEat(glm::vec3) override {}
    void AddParticlePearl(glm::vec3) override {}
    void AddEffectScoreFrom(glm::vec3, glm::vec3, int, FishSize) override {}
    void AddTextEffect(glm::vec3, const std::string&, Color, float) override {}
    void AddTextEffectTo(glm::vec3, glm::vec3, const std::string&, float) override {}
    // Both positions are ignored, so a test can check what was shown but not where.
    void AddTextEffectFadeTo(glm::vec3, glm::vec3, const std::string& text, Color color, float scale) override {
        texts.push_back({text, color, scale});
    }
};

// Seconds divides by this to turn a duration into a number of steps, so it has to equal the time
// one step of the runtime advances.
constexpr float kFrame = engine::Runtime::kHeadlessFrame;


// Writes a member by its reflected name, private ones included. The ASSERT returns from this
// helper only: after a failed write the test is marked as failed, but the caller, Build for
// example, carries on with the member unset.
template <class T>
void Set(T& component, const std::string& member, const json& value) {
    auto r = engine::ClassSlot<T>::info->SetMember(component, member, value);
    ASSERT_TRUE(r) << member << ": " << r.message();
}
// Uses EXPECT because the ASSERT macros need a void function. On failure it returns a null json,
// and converting that to a number, as FactorSpeed does, throws.
template <class T>
json Get(const T& component, const std::string& member) {
    auto r = engine::ClassSlot<T>::info->GetMember(component, member);
    EXPECT_TRUE(r) << member << ": " << r.message();
    return r ? *r : json();
}

inline int Count(const std::vector<std::string>& list, const std::string& item) {
    int n = 0;
    // The comparison binds tighter than +=, so each exact match adds 1.
    for (const auto& s : list) n += s == item;
    return n;
}

class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime already exists here, since it is created by a member initializer before
        // SetUp runs.
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        engine::Screen::Reset();
        engine::Input::Reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        // If the store cannot be opened, SetUp stops here and the test body is skipped, but
        // TearDown still runs.
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        CommonDefine::SetControlType(ControlType::Swipe);
        Trace::Clear();
    }
    void TearDown() override {
        _input.ReleaseAll();
        // The stage goes first, while the registries, events and preferences its objects may still
        // touch are in place. _input is released before that, while there is still a runtime.
        _rt.reset();
        engine::UICamera::SetFallThrough(nullptr);
        engine::Input::Reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::Prefs::Close();
        Trace::Clear();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    // The stage: manager with its four markers (play area x -20..20, y -10..10), HUD, effects, main
    // camera at (0, 0, -10) (75 pixels per unit on the default screen), and the player fish under
    // "Stage" at the origin: body collider, mouth, inhale zone (off), badge with one child per size,
    // shield (on), poison bar under its holder (off), and a 1 x 0.5 sprite.
    PlayerController& Build(bool withMermaid = false) {
        GameObject* limits = GameObject::Create("Limits");
        for (auto [name, at] : {std::pair{"Left", glm::vec3(-20, 0, 0)}, std::pair{"Right", glm::vec3(20, 0, 0)},
                                std::pair{"Top", glm::vec3(0, 10, 0)}, std::pair{"Bottom", glm::vec3(0, -10, 0)}})
            GameObject::Create(name, &limits->transform())->transform().SetPosition(at);

        _hud = GameObject::Create("Hud")->AddComponent<PlayerTestHud>();
        _effects = GameObject::Create("Effects")->AddComponent<PlayerTestEffects>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0.f, 0.f, -10.f});
        cam->AddComponent<engine::Camera>();

        _stage = GameObject::Create("Stage");
        _fish = GameObject::Create("Player", &_stage->transform());
        _fish->tag = "Player";
        auto* sr = _fish->AddComponent<engine::SpriteRenderer>();
        sr->sprite = std::make_shared<engine::Sprite>("fish", "", 100, 50);
        // Not plain white, so a test can tell the fish's own colour from white.
        sr->color = Color{0.9f, 0.8f, 0.7f, 1.f};
        _body = _fish->AddComponent<engine::CircleCollider2D>();
        _player = _fish->AddComponent<PlayerController>();

        GameObject* mouth = GameObject::Create("Mouth", &_fish->transform());
        mouth->transform().SetLocalPosition({-0.4f, 0.f, 0.f});
        _mouthCollider = mouth->AddComponent<engine::CircleCollider2D>();
        _mouth = mouth->AddComponent<game::PlayerEatControl>();
        _mouth->SetPlayer(_player.get());

        GameObject* inhale = GameObject::Create("Inhale", &_fish->transform());
        inhale->transform().SetLocalPosition({-1.f, 0.f, 0.f});
        inhale->AddComponent<engine::CircleCollider2D>()->radius = 2.f;
        _inhale = inhale->AddComponent<game::PlayerInhaleController>();

        GameObject* badge = GameObject::Create("Yummy", &_fish->transform());
        badge->AddComponent<game::FollowTarget>();
        for (const char* n : {"YSmall", "YNormal", "YBig", "YMonster"}) GameObject::Create(n, &badge->transform());

        _shield = GameObject::Create("Shield", &_fish->transform());
        // The holder sits at the top level and not under the fish, so it does not inherit the
        // fish's scale or flip; only the bar inside it is handed to the player.
        GameObject* holder = GameObject::Create("PoisonHolder");
        holder->AddComponent<game::FollowTarget>();
        _bar = &GameObject::Create("Bar", &holder->transform())->transform();
        _holder = holder;

        // References are given as an object path, with a component type after the colon; without
        // one, as for the shield, the object itself is meant. The paths must match the names
        // passed to Create above.
        Set(*_player, "PlayerInHale", "Stage/Player/Inhale:PlayerInhaleController");
        Set(*_player, "_ShieldObj", "Stage/Player/Shield");
        Set(*_player, "_poisionObj", "PoisonHolder/Bar:Transform");
        Set(*_player, "_maximumExperience", 200.f);
        // Switched off only after the player's references to the zone and the bar have been set.
        inhale->SetActive(false);
        holder->SetActive(false);
        if (withMermaid) {
            _mermaid = GameObject::Create("Mermaid");
            // Still, with her end point far away: she never arrives unless a test moves her.
            auto* mermaid = _mermaid->AddComponent<game::MermaidMove>();
            Set(*mermaid, "_toPosition", json::array({100, 0, 0}));
            Set(*_player, "_mermaid", "Mermaid:MermaidMove");
        }

        GameObject* gmObject = GameObject::Create("GameManager");
        // Held inactive while its markers and player are assigned, so they are in place when it is
        // switched on below.
        gmObject->SetActive(false);
        _gm = gmObject->AddComponent<GameManager>();
        Set(*_gm, "_limitLeft", "Limits/Left:Transform");
        Set(*_gm, "_limitRight", "Limits/Right:Transform");
        Set(*_gm, "_limitTop", "Limits/Top:Transform");
        Set(*_gm, "_limitBottom", "Limits/Bottom:Transform");
        Set(*_gm, "_playerController", "Stage/Player:PlayerController");
        gmObject->SetActive(true);
        // After the creation step, which makes the stage's own effects manager when one is available.
        Set(*_gm, "_effectManager", "Effects:PlayerTestEffects");
        return *_player;
    }
    // Built, started and dropped in (1.5 s), and the landing immunity over; traces emptied.
    PlayerController& Landed(bool withMermaid = false) {
        Build(withMermaid);
        Frames(1);
        Seconds(2.5f);
        Trace::Clear();
        _hud->calls.clear();
        return *_player;
    }

    void Frames(int n) { _rt->StepFrames(n); }
    // A fresh stage for the next case of a table.
    void Restart() {
        _input.ReleaseAll();
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        engine::Input::Reset();
        engine::Time::Reset();
        // Joystick creates its object only when this is null, so clearing it makes the next call
        // build one in the new runtime.
        _joystick = nullptr;
        _rt = std::make_unique<engine::Runtime>();
    }
    // Rounds up so that at least the asked time passes. The small subtraction absorbs float error:
    // a quotient of 150.0001 gives 150 frames instead of 151, while 150.5 still gives 151.
    void Seconds(float s) { _rt->StepFrames(static_cast<int>(std::ceil(s / kFrame - 1e-3f))); }

    glm::vec3 FishAt() const { return _fish->transform().position(); }
    void PlaceFish(glm::vec3 p) {
        _fish->transform().SetPosition(p);
        // The target moves along with the fish; otherwise the controller would still hold the old
        // spot as the place to go.
        _player->DesiredPlayerPosition = p;
    }
    // Sound names in trace order, repeats included, which suits Count. A record without a name
    // throws.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const json& r : Trace::Take(Trace::kSounds)) out.push_back(r.at("name").get<std::string>());
        return out;
    }
    float FactorSpeed() const { return Get(*_player, "_factorSpeed").get<float>(); }

    // A joystick with a fixed output (no knob: nothing overwrites it).
    game::UIJoyStick& Joystick(glm::vec2 input) {
        // Created on first use and then reused, so later calls only change the output of the same
        // joystick.
        if (!_joystick) _joystick = GameObject::Create("JoyStick")->AddComponent<game::UIJoyStick>();
        _joystick->joyStickPosX = input.x;
        _joystick->joyStickPosY = input.y;
        return *_joystick;
    }

    // A fish that stays where it is put, so a contact happens only when the test or the player
    // brings it about. The poisonous flag goes in through SetIsPosition.
    GameObject& MakeFish(FishSize size, glm::vec3 at, bool poisonous = false) {
        GameObject* g = GameObject::Create("Fish");
        g->tag = "Fish";
        g->transform().SetPosition(at);
        g->AddComponent<engine::CircleCollider2D>()->radius = 0.2f;
        auto* fish = g->AddComponent<game::Fish>();
        fish->SetSizeOfFish(size);
        fish->SetIsPosition(poisonous);
        fish->IsStopMoving = true;
        return *g;
    }

    // Declared first and so destroyed last, after the runtime; TearDown has closed the preferences
    // file inside it by then.
    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
    engine::ScriptedInput _input;
    // Filled by Build, and _mermaid only when it was asked for; before that there is nothing to
    // dereference.
    Ref<GameObject> _stage, _fish, _shield, _holder, _mermaid;
    Ref<engine::Transform> _bar;
    Ref<engine::CircleCollider2D> _body, _mouthCollider;
    Ref<PlayerController> _player;
    Ref<game::PlayerEatControl> _mouth;
    Ref<game::PlayerInhaleController> _inhale;
    Ref<game::UIJoyStick> _joystick;
    Ref<PlayerTestHud> _hud;
    Ref<PlayerTestEffects> _effects;
    Ref<GameManager> _gm;
};

}  // namespace player_test

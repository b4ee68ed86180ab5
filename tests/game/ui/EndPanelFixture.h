#pragma once
// A stage with an end panel to show: a real stage manager and player fish, an interface root with its
// camera, three fish-kind slots on the hub (one icon per stage each), and the panel's canvas, switched
// off until a test shows it as the HUD would. Services are the recording stand-ins.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UILabel.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"
#include "tests/game/stage/StageServiceFakes.h"

namespace finbite_test {

class EndPanelFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::SetRoots({_folder.Path()});
        SetBuildList();
        for (const char* name : {"SelectScene", "Title", "GameScene", "GameScene_Attack", "Game_1", "Game_2",
                                 "Game_3", "Game_4", "Game_6", "Game_7", "Game_40"})
            Write("Scenes/" + std::string(name) + ".json", R"({"objects": []})");
        // The panels' figures, in English and in Thai, as the game's table has them.
        engine::Localization::Reset();
        Write("Resources/Localization.txt",
              "KEY,Eng,Thai\n"
              "ContinueLeft,Continue Left: {0},\u0E40\u0E25\u0E48\u0E19\u0E15\u0E48\u0E2D\u0E44\u0E14\u0E49"
              "\u0E2D\u0E35\u0E01: {0}\n"
              "FoodBank,Food Bank: {0},\u0E04\u0E25\u0E31\u0E07\u0E2D\u0E32\u0E2B\u0E32\u0E23: {0}\n"
              "TimeAttackClock,Time Attack Clock: {0}:{1:00}:{2:00},"
              "\u0E19\u0E32\u0E2C\u0E34\u0E01\u0E32: {0}:{1:00}:{2:00}\n");
        engine::Trace::Clear();
        engine::Debug::TakeLines();
    }
    void TearDown() override {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Localization::Reset();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        engine::Trace::Clear();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    void SetBuildList() {
        _rt->scenes.SetBuildList({"Stage", "SelectScene", "Title", "GameScene", "GameScene_Attack", "Game_1",
                                  "Game_2", "Game_3", "Game_4", "Game_6", "Game_7", "Game_40"});
    }
    // A fresh game for the next case of a table: the old world and its kept services go.
    void Restart() {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        _rt = std::make_unique<engine::Runtime>();
        SetBuildList();
        engine::Trace::Clear();
    }

    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((_folder / relative).parent_path());
        WriteFile(_folder / relative, text);
    }

    // Three hub slots under "/UI/Hub", each a FishOnHub with an icon per stage ("Fish_n").
    static std::string HubNode(const std::vector<bool>& shown = {true, true, true}) {
        std::string slots;
        for (std::size_t s = 0; s < shown.size(); ++s) {
            std::string icons, refs;
            for (int i = 1; i <= 40; ++i) {
                const std::string n = std::to_string(i);
                icons += std::string(i > 1 ? "," : "") + R"({"name": "Fish_)" + n +
                         R"(", "active": false, "transform": {"scale": [0.5, 0.5]}, "components": [{"type": "UISprite"}]})";
                refs += std::string(i > 1 ? "," : "") + R"("Fish_)" + n + R"(")";
            }
            slots += std::string(s ? "," : "") + R"({"name": "Slot)" + std::to_string(s) + R"(", "active": )" +
                     (shown[s] ? "true" : "false") + R"(, "components": [{"type": "FishOnHub", "_listFishs": [)" +
                     refs + R"(]}], "children": [)" + icons + "]}";
        }
        return R"({"name": "Hub", "children": [)" + slots + "]}";
    }

    // Loads one scene: the stage (stage manager and player), then an interface root holding the hub and
    // `canvas`, the panel's canvas node (it should start switched off).
    void Load(int stage, const std::string& canvas, const std::vector<bool>& hub = {true, true, true}) {
        game::CommonDefine::SetCurrentStage(stage);
        Write("Scenes/Stage.json", R"({"objects": [
          {"name": "GameManager", "components": [{"type": "GameManager", "_playerController": "/Player:PlayerController"}]},
          {"name": "Player", "tag": "Player", "transform": {"position": [1, 2]}, "components": [{"type": "PlayerController"}]},
          {"name": "UI", "components": [{"type": "UIRoot"}], "children": [
            {"name": "Camera", "components": [{"type": "UICamera"}]},)" +
                                      HubNode(hub) + "," + canvas + "]}]}");
        ASSERT_TRUE(engine::SceneManager::LoadScene("Stage"));
        _rt->StepFrames(1);
    }

    FakeFacade& WithFacade(game::GameMode mode = game::GameMode::Normal) {
        FakeFacade& f = Kept<FakeFacade>("AdsvertMachine");
        f.mode = mode;
        return f;
    }
    FakeTransition& WithTransition() { return Kept<FakeTransition>("SceneTransition"); }
    template <class T>
    T& Kept(const char* name) {
        engine::GameObject* g = engine::GameObject::Create(name);
        _rt->world.DontDestroyOnLoad(*g);
        return *g->AddComponent<T>();
    }

    engine::GameObject& At(const std::string& path) const {
        engine::Transform* root = nullptr;
        for (const auto& g : engine::SceneManager::GetSceneByName("Stage")->GetRootGameObjects())
            if (g->name == "UI") root = &g->transform();
        engine::Transform* t = root ? root->Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    // A direct child of the interface root, or null.
    engine::GameObject* UnderUI(const std::string& name) const {
        engine::Transform* t = At("Camera").transform().parent()->Find(name);
        return t ? &t->gameObject() : nullptr;
    }
    std::string Text(const std::string& path) const { return At(path).GetComponent<engine::UILabel>()->text; }
    bool Visible(const std::string& path) const { return At(path).activeInHierarchy(); }
    game::GameManager& Stage() const { return *_rt->world.FindObjectOfType<game::GameManager>(true); }

    void Run(float seconds) { _rt->StepFrames(static_cast<int>(seconds / kFrame + 0.5f)); }

    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const nlohmann::json& r : engine::Trace::Take(engine::Trace::kSounds))
            out.push_back(r.at("name").get<std::string>());
        return out;
    }

    TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
};

}  // namespace finbite_test

#pragma once
// The game's own menu scenes, loaded as the game loads them, with the recording stand-ins for the ads
// facade and the scene transition kept across loads, the global interface (the shop) made as the facade
// makes it at start, and a saved store of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UINavigation.h"
#include "engine/ui/UIRoot.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"
#include "tests/game/stage/StageServiceFakes.h"

namespace finbite_test {

class MenuSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::UINavigation::Reset();
        engine::NetworkReachability::SetOverride(true);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        facade = &Kept<FakeFacade>("Facade");
        transition = &Kept<FakeTransition>("Transition");
        if (engine::GameObject* templ = engine::Resources::Load<engine::GameObject>("UIGlobal")) {
            global = engine::Instantiate(*templ);
            global->SetActive(true);
            _rt->world.DontDestroyOnLoad(*global);
        }
        ASSERT_NE(global, nullptr);
        engine::Debug::TakeLines();
    }
    void TearDown() override {
        input.ReleaseAll();
        engine::Input::Reset();
        _rt.reset();
        engine::NetworkReachability::SetOverride(std::nullopt);
        engine::UINavigation::Reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        // The table and the language go with the test: the next one starts in the table's first language.
        engine::Localization::Reset();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        engine::Trace::Clear();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    template <class T>
    T& Kept(const char* name) {
        engine::GameObject* g = engine::GameObject::Create(name);
        _rt->world.DontDestroyOnLoad(*g);
        return *g->AddComponent<T>();
    }
    // Loads a scene alone (the kept objects stay) and runs one frame, so it has started.
    void Load(const std::string& scene) {
        const bool loaded = engine::SceneManager::LoadScene(scene);
        EXPECT_TRUE(loaded) << scene;
        if (!loaded)
            for (const engine::Debug::Line& line : engine::Debug::TakeLines()) ADD_FAILURE() << line.text;
        _rt->StepFrames(1);
        engine::Trace::Clear();
    }
    // A key pressed and let go, a frame each.
    void Key(engine::Key key) {
        input.KeyDown(key);
        Frames(1);
        input.KeyUp(key);
        Frames(1);
    }
    void Seconds(float s) { _rt->StepFrames(static_cast<int>(s * 60.f + 0.5f)); }
    void Frames(int n) { _rt->StepFrames(n); }

    // An object of the loaded scene's interface by its path below the root.
    engine::GameObject& At(const std::string& path) const {
        for (engine::UIRoot* root : _rt->world.FindObjectsOfType<engine::UIRoot>(true)) {
            if (&root->gameObject() == global) continue;
            if (engine::Transform* t = root->transform().Find(path)) return t->gameObject();
        }
        ADD_FAILURE() << "no " << path;
        static engine::GameObject* none = nullptr;
        return *none;
    }
    engine::GameObject& Shop() const { return global->transform().Find("Shop")->gameObject(); }

    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const nlohmann::json& r : engine::Trace::Peek(engine::Trace::kSounds))
            out.push_back(r.at("name").get<std::string>());
        return out;
    }

    TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
    engine::ScriptedInput input;
    FakeFacade* facade = nullptr;
    FakeTransition* transition = nullptr;
    engine::GameObject* global = nullptr;
};

}  // namespace finbite_test

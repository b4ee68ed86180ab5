#pragma once
// A stage to run the goal counters against: a HUD with the clock and count labels and four fish-kind
// slots, a real stage manager and a real player fish, in one scene of a fresh assets folder with a
// saved store of its own. The player drops in as in the game, so the clock only starts once it has.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UILabel.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "tests/engine/store/TempFolder.h"

namespace finbite_test {

class GoalsFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::SetRoots({_folder.Path()});
        _rt->scenes.SetBuildList({"Stage"});
        engine::Debug::TakeLines();
    }
    void TearDown() override {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        game::CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    // The HUD: the clock and the count (under a panel of its own), four fish-kind slots, and `counter`,
    // a component node that may name them as "/Hud/Timer:UILabel", "/Hud/CountPanel/Count:UILabel" and
    // "/Hud/Slot0" .. "/Hud/Slot3". `firstSlotShown` is the first slot's state in the scene.
    static std::string HudNode(const std::string& counter, bool firstSlotShown = true) {
        return R"({"name": "Hud", "components": [)" + counter + R"(], "children": [
          {"name": "Timer", "transform": {"position": [120, 300]}, "components": [{"type": "UILabel", "text": "--:--"}]},
          {"name": "CountPanel", "children": [{"name": "Count", "components": [{"type": "UILabel", "text": "-"}]}]},
          {"name": "Slot0", "active": )" +
               std::string(firstSlotShown ? "true" : "false") + R"(}, {"name": "Slot1"}, {"name": "Slot2"}, {"name": "Slot3"}]})";
    }
    static std::string StageNodes() {
        return R"({"name": "GameManager", "components": [{"type": "GameManager", "_playerController": "/Player:PlayerController"}]},
          {"name": "Player", "tag": "Player", "components": [{"type": "PlayerController"}]})";
    }

    // Saves `stage` as the current stage and loads the scene; the HUD comes first unless told otherwise.
    void Load(int stage, const std::string& hud, bool hudFirst = true) {
        game::CommonDefine::SetCurrentStage(stage);
        const std::string nodes = hudFirst ? hud + "," + StageNodes() : StageNodes() + "," + hud;
        std::filesystem::create_directories(_folder / "Scenes");
        WriteFile(_folder / "Scenes" / "Stage.json", R"({"objects": [)" + nodes + "]}");
        const bool loaded = engine::SceneManager::LoadScene("Stage");
        ASSERT_TRUE(loaded);
        _rt->StepFrames(1);
    }

    // Runs frames until the player has dropped in and the stage is in play.
    void UntilPlaying() {
        for (int i = 0; i < 300 && !Stage()->IsPlayingGame; ++i) _rt->StepFrames(1);
        ASSERT_TRUE(Stage()->IsPlayingGame);
    }
    // Runs frames covering `seconds` of game time.
    void Run(float seconds) { _rt->StepFrames(static_cast<int>(seconds / kFrame + 0.5f)); }

    game::GameManager* Stage() const { return _rt->world.FindObjectOfType<game::GameManager>(true); }
    game::PlayerController& Player() const {
        return *_rt->world.FindObjectOfType<game::PlayerController>(true);
    }
    engine::GameObject& Hud(const std::string& path = "") const {
        engine::Transform* root = nullptr;
        for (const auto& g : engine::SceneManager::GetSceneByName("Stage")->GetRootGameObjects())
            if (g->name == "Hud") root = &g->transform();
        EXPECT_NE(root, nullptr);
        engine::Transform* t = path.empty() ? root : root->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    std::string Text(const std::string& path) const { return Hud(path).GetComponent<engine::UILabel>()->text; }
    std::vector<bool> SlotsShown() const {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i) out.push_back(Hud("Slot" + std::to_string(i)).activeSelf());
        return out;
    }

    // Meals, as the player reports them.
    void EatFish(int n) {
        for (int i = 0; i < n; ++i) Player().EatFish.Raise(game::FishSize::Small);
    }
    void EatStarfish(int n) {
        for (int i = 0; i < n; ++i) Player().EataStarFish.Raise();
    }
    void EatPearls(int n) {
        for (int i = 0; i < n; ++i) Player().EataPearl.Raise();
    }

    // How the stage ended: "" while it goes on, "clear" or "over".
    std::string Outcome() const {
        game::GameManager* gm = Stage();
        if (!gm->IsGameEnd) return "";
        return _ends.empty() ? "?" : _ends.back() ? "clear" : "over";
    }
    void WatchEnds() {
        Stage()->OnGameEnd.Add([this](bool cleared) { _ends.push_back(cleared); });
    }

    TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
    std::vector<bool> _ends;
};

}  // namespace finbite_test

// The game's own interface scene, loaded from the assets as the game loads it.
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
#include "engine/ui/EventDelegate.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWidget.h"
#include "game/player/UIJoyStick.h"
#include "game/stage/GameManager.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/ui/ingame/GameUIManager.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using engine::GameObject;
using game::CommonDefine;
using game::GameUIManager;

namespace {

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // The assets as the game finds them from its executable, behind an optional folder of our own.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        _assetRoots = engine::Resources::roots();
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        Debug::TakeLines();
    }
    void TearDown() override {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    // Puts an empty stage content scene in front of the game's, so the interface is judged alone.
    void WithEmptyStageScene() {
        std::filesystem::create_directories(_folder / "Scenes");
        finbite_test::WriteFile(_folder / "Scenes" / "Game_1.json", R"({"objects": []})");
        std::vector<std::filesystem::path> roots{_folder.Path()};
        roots.insert(roots.end(), _assetRoots.begin(), _assetRoots.end());
        engine::Resources::SetRoots(roots);
    }
    // Loads the interface scene and runs two frames (the stage content scene loads in between).
    GameUIManager& Loaded() {
        const bool loaded = engine::SceneManager::LoadScene("GameScene");
        EXPECT_TRUE(loaded);
        if (!loaded)
            for (const Debug::Line& line : Debug::TakeLines()) ADD_FAILURE() << line.text;
        _rt->StepFrames(2);
        GameUIManager* hud = _rt->world.FindObjectOfType<GameUIManager>(true);
        EXPECT_NE(hud, nullptr);
        return *hud;
    }
    GameObject& At(const std::string& path) const {
        auto* root = _rt->world.FindObjectOfType<engine::UIRoot>(true);
        engine::Transform* t = root ? root->transform().Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    std::vector<std::string> Complaints() const {
        std::vector<std::string> out;
        for (const Debug::Line& line : Debug::TakeLines())
            if (line.level != Debug::Level::Info) out.push_back(line.text);
        return out;
    }

    finbite_test::TempFolder _folder;
    std::vector<std::filesystem::path> _assetRoots;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
};

TEST_F(GameSceneTest, TheInterfaceLoadsWithoutAComplaintAndStartsInItsRestingState) {
    WithEmptyStageScene();
    GameUIManager& hud = Loaded();
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_NE(engine::SceneManager::GetSceneByName("Game_1"), nullptr);

    EXPECT_TRUE(hud.TopUI->activeSelf());
    EXPECT_FALSE(hud.GameOverCanvas->activeSelf());
    EXPECT_FALSE(hud.GameClearCanvas->activeSelf());
    EXPECT_FALSE(At("OptionPanel").activeSelf());
    EXPECT_FALSE(At("TutorialPanel").activeSelf());
    EXPECT_FALSE(hud.GetScoreText()->gameObject().activeSelf());
    EXPECT_FALSE(hud.GetWarningText()->gameObject().activeSelf());
    EXPECT_FALSE(hud.GetArrowObj()->activeSelf());
    EXPECT_EQ(hud.LblContinueTime->text, "x1");
    EXPECT_EQ(hud.GetSliderGrownth()->type, engine::UISpriteType::Filled);
    EXPECT_EQ(hud.GetSliderGrownth()->fillDirection, engine::UIFillDirection::Horizontal);
    EXPECT_FLOAT_EQ(hud.GetSliderGrownth()->fillAmount, 0.f);
    EXPECT_EQ(hud.StartAbilityColor, (engine::Color{1.f, 0.f, 0.f, 1.f}));
    // Swipe is the saved default: the check mark sits on its button.
    EXPECT_EQ(At("OptionPanel/Controls/Check").transform().localPosition(),
              At("OptionPanel/Controls/BtnSwipe").transform().localPosition());
}

TEST_F(GameSceneTest, EveryBindingOfTheInterfaceReachesARegisteredOperation) {
    WithEmptyStageScene();
    GameUIManager& hud = Loaded();
    for (engine::UIButton* b : _rt->world.FindObjectsOfType<engine::UIButton>(true)) {
        EXPECT_EQ(engine::EventDelegate::Validate(b->onClick, b->gameObject().path()), 0);
        EXPECT_FALSE(b->onClick.empty()) << b->gameObject().path();
    }
    for (engine::UIToggle* t : _rt->world.FindObjectsOfType<engine::UIToggle>(true))
        EXPECT_EQ(engine::EventDelegate::Validate(t->onChange, t->gameObject().path()), 0);

    // Each control calls its operation on the HUD controller.
    const struct {
        const char* path;
        const char* method;
    } controls[] = {
        {"HUD/TopUI/ButtonPause", "OptionsTouched"},
        {"OptionPanel/Buttons/BtnResume", "ResumeTouched"},
        {"OptionPanel/Buttons/BtnSelect", "SelectTouched"},
        {"OptionPanel/Buttons/BtnTitle", "TitleTouched"},
        {"OptionPanel/Controls/BtnJoystick", "UseJoyStickToggle"},
        {"OptionPanel/Controls/BtnSwipe", "UseSwipeToggle"},
        {"GameOverCanvas/Panel/BtnContinue", "ContinueGameOverTouched"},
        {"GameOverCanvas/Panel/BtnRetry", "RetryTouched"},
        {"GameOverCanvas/Panel/BtnQuit", "QuitTouched"},
        {"GameClearCanvas/Panel/BtnNext", "ContinueGameClearTouched"},
    };
    for (const auto& c : controls) {
        auto* button = At(c.path).GetComponent<engine::UIButton>();
        ASSERT_NE(button, nullptr) << c.path;
        ASSERT_EQ(button->onClick.size(), 1u) << c.path;
        EXPECT_EQ(button->onClick[0].method, c.method) << c.path;
        auto receiver = button->onClick[0].FindReceiver();
        ASSERT_TRUE(receiver) << c.path;
        EXPECT_EQ(*receiver, &hud) << c.path;
    }
    const struct {
        const char* path;
        const engine::Ref<engine::UIToggle>& held;
        const char* method;
    } switches[] = {
        {"OptionPanel/Switches/SoundToggle", hud.SoundToggleObj, "SoundToggle"},
        {"OptionPanel/Switches/MusicToggle", hud.MusicToggleObj, "MusicToggle"},
        {"OptionPanel/Switches/VibrateToggle", hud.VibrateToggleObj, "VibrateToggle"},
    };
    for (const auto& s : switches) {
        auto* toggle = At(s.path).GetComponent<engine::UIToggle>();
        ASSERT_NE(toggle, nullptr) << s.path;
        EXPECT_EQ(s.held.get(), toggle) << s.path;
        ASSERT_EQ(toggle->onChange.size(), 1u);
        EXPECT_EQ(toggle->onChange[0].method, s.method);
        EXPECT_NE(toggle->checkmark.get(), nullptr);
    }

    // The pause button opens the options panel through its binding.
    engine::EventDelegate::Execute(At("HUD/TopUI/ButtonPause").GetComponent<engine::UIButton>()->onClick,
                                   "pause");
    EXPECT_TRUE(At("OptionPanel").activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
    engine::EventDelegate::Execute(
        At("OptionPanel/Buttons/BtnResume").GetComponent<engine::UIButton>()->onClick, "resume");
    EXPECT_FALSE(At("OptionPanel").activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

TEST_F(GameSceneTest, TheHudPiecesAreWiredToTheControllersLists) {
    WithEmptyStageScene();
    GameUIManager& hud = Loaded();
    // Three frenzy lines, top to bottom.
    hud.UpdateFrenzyText(2, 12);
    ASSERT_EQ(hud.ListFrenzyText.size(), 3u);
    float lastY = 1e9f;
    for (const auto& line : hud.ListFrenzyText) {
        ASSERT_TRUE(line.IsAlive());
        EXPECT_TRUE(line->gameObject().activeSelf());
        EXPECT_LT(line->transform().localPosition().y, lastY);
        lastY = line->transform().localPosition().y;
    }
    EXPECT_EQ(hud.ListFrenzyText[2]->text, "M");

    // One growth marker per size, on the growth bar; Big hides them all.
    const char* markers[] = {"HUD/TopUI/GrowthBar/Markers/Marker_Small",
                             "HUD/TopUI/GrowthBar/Markers/Marker_Normal",
                             "HUD/TopUI/GrowthBar/Markers/Marker_Big"};
    hud.UpLevel(static_cast<int>(game::FishSize::Normal));
    EXPECT_TRUE(At(markers[0]).activeSelf());
    EXPECT_FALSE(At(markers[1]).activeSelf());
    hud.UpLevel(static_cast<int>(game::FishSize::Big));
    for (const char* m : markers) EXPECT_FALSE(At(m).activeSelf()) << m;

    hud.UpdateAbilityProcess(1.f);
    auto* ability = At("HUD/TopUI/AbilityBar/Fill").GetComponent<engine::UISprite>();
    ASSERT_NE(ability, nullptr);
    EXPECT_FLOAT_EQ(ability->fillAmount, 1.f);
    EXPECT_NEAR(ability->color.g, 0.92157f, 1e-4f);

    hud.ShowGameOver(true);
    EXPECT_TRUE(At("GameOverCanvas").activeSelf());
    hud.ShowGameClear();
    EXPECT_TRUE(At("GameClearCanvas").activeSelf());
    EXPECT_TRUE(At("HUD/TopUI").activeSelf());
    EXPECT_EQ(At("GameOverCanvas/Panel/Title").GetComponent<engine::UILabel>()->text, "GAME OVER");
    EXPECT_EQ(At("GameClearCanvas/Panel/Title").GetComponent<engine::UILabel>()->text, "STAGE CLEAR");
}

TEST_F(GameSceneTest, TheJoystickIsALargeTouchAreaOverTheLowerScreenWithItsKnobAndDashButton) {
    WithEmptyStageScene();
    Loaded();
    auto* joystick = _rt->world.FindObjectOfType<game::UIJoyStick>(true);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(joystick->target.IsAlive());
    EXPECT_EQ(joystick->target->gameObject().name, "Knob");
    EXPECT_EQ(joystick->target->parent(), &joystick->transform());
    EXPECT_FLOAT_EQ(joystick->ClampRadius, 100.f);
    EXPECT_FLOAT_EQ(joystick->strength, 10.f);
    EXPECT_FALSE(joystick->restrictWithinPanel);

    auto* area = joystick->gameObject().GetComponent<engine::UIWidget>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->raycastTarget);
    EXPECT_GE(area->width, 1334.f);
    // The area reaches the bottom edge and stays below the middle of the screen.
    const float y = joystick->transform().localPosition().y;
    EXPECT_LE(y - area->height / 2.f, -375.f);
    EXPECT_LE(y + area->height / 2.f, 100.f);

    ASSERT_TRUE(joystick->ButtonDash.IsAlive());
    auto* dash = joystick->ButtonDash->gameObject().GetComponent<engine::UIButton>();
    ASSERT_NE(dash, nullptr);
    ASSERT_EQ(dash->onClick.size(), 1u);
    EXPECT_EQ(dash->onClick[0].method, "DashButtonTouched");
    auto receiver = dash->onClick[0].FindReceiver();
    ASSERT_TRUE(receiver);
    EXPECT_EQ(*receiver, joystick);
    // In front of the touch area, so a tap on it dashes instead of moving the joystick.
    EXPECT_GT(joystick->ButtonDash->depth, area->depth);
}

// With the game's own stage content: when it loads, its stage manager finds this HUD and takes the score
// label from it, and neither scene complains; when it cannot load yet, the only complaints are about it.
TEST_F(GameSceneTest, TheGamesStageContentSitsOnTopOfTheInterface) {
    CommonDefine::SetCurrentStage(1);
    GameUIManager& hud = Loaded();
    const std::vector<std::string> complaints = Complaints();
    if (engine::SceneManager::GetSceneByName("Game_1")) {
        EXPECT_EQ(complaints, std::vector<std::string>{});
        auto* stage = _rt->world.FindObjectOfType<game::GameManager>(true);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->UIManager(), &hud);
        EXPECT_EQ(stage->LblScore.get(), hud.LabelScore.get());
    } else {
        ASSERT_FALSE(complaints.empty());
        for (const std::string& line : complaints) EXPECT_NE(line.find("Game_1"), std::string::npos) << line;
    }
    EXPECT_NE(engine::SceneManager::GetSceneByName("GameScene"), nullptr);
}

}  // namespace

#include "game/ui/ingame/GameUIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIToggle.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameManager.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/IStageTransition.h"
#include "game/stage/SceneTransition.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"
#include "tests/game/stage/StageServiceFakes.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using engine::GameObject;
using engine::Trace;
using game::CommonDefine;
using game::ControlType;
using game::FishSize;
using game::GameManager;
using game::GameMode;
using game::GameUIManager;
using finbite_test::FakeFacade;
using finbite_test::FakeTransition;
using nlohmann::json;

FINBITE_REGISTER_COMPONENT(FakeFacade)
FINBITE_REGISTER_COMPONENT(FakeTransition)

namespace {

// A small interface scene: the HUD controller and every piece it drives, by name under "UI". The
// control-type buttons stand at different places so the check mark's moves show.
std::string HudScene(int frenzyLines = 3) {
    // Two fragments grow together: the objects, with a comma after each because more children
    // follow, and the references, with a comma before all but the first because they fill a closed
    // array. Two lines give F0 and F1 as objects and "/UI/F0:UILabel","/UI/F1:UILabel" as
    // references.
    std::string lines, refs;
    for (int i = 0; i < frenzyLines; ++i) {
        lines += R"({"name": "F)" + std::to_string(i) +
                 R"(", "active": false, "components": [{"type": "UILabel"}]},)";
        refs += std::string(i ? "," : "") + R"("/UI/F)" + std::to_string(i) + R"(:UILabel")";
    }
    // Several starting values differ on purpose from what the HUD sets on start: the options panel
    // is active, the bars stand at 0.7 and 0.9 and the continue label reads "?". A test that finds
    // the panel hidden, the bars at 0 and the label at "x1" therefore sees the HUD's work and not
    // the scene's defaults.
    return R"({"objects": [{"name": "UI", "components": [{"type": "UIRoot"}], "children": [
      {"name": "Manager", "components": [{"type": "GameUIManager",
        "GameOverCanvas": "/UI/GameOver", "GameClearCanvas": "/UI/GameClear", "TopUI": "/UI/Top",
        "_optionPanel": "/UI/Options",
        "SoundToggleObj": "/UI/Sound:UIToggle", "MusicToggleObj": "/UI/Music:UIToggle",
        "VibrateToggleObj": "/UI/Vibrate:UIToggle",
        "_listProcessBubbleOnHub": ["/UI/M0", "/UI/M1", "/UI/M2"],
        "_sliderGrownth": "/UI/Growth:UISprite", "_sliderAbility": "/UI/Ability:UISprite",
        "ListFrenzyText": [)" +
           refs + R"(],
        "ScoreText": "/UI/ScoreText:UILabel", "LabelScore": "/UI/LabelScore:UILabel",
        "WarningText": "/UI/Warning:UISprite", "ArrowObj": "/UI/Arrow",
        "LblContinueTime": "/UI/Continue:UILabel", "TestObj": "/UI/Test",
        "_listToogle": ["/UI/BtnJoystick:UIButton", "/UI/BtnSwipe:UIButton"],
        "_imgCheck": "/UI/Check", "_tutorialPanel": "/UI/Tutorial"}]},
      {"name": "GameOver", "active": false}, {"name": "GameClear", "active": false}, {"name": "Top"},
      {"name": "Options", "active": true},
      {"name": "Sound", "components": [{"type": "UIToggle", "value": true}]},
      {"name": "Music", "components": [{"type": "UIToggle", "value": true}]},
      {"name": "Vibrate", "components": [{"type": "UIToggle", "value": true}]},
      {"name": "M0"}, {"name": "M1"}, {"name": "M2"},
      {"name": "Growth", "components": [{"type": "UISprite", "spriteType": "Filled", "fillAmount": 0.7}]},
      {"name": "Ability", "components": [{"type": "UISprite", "spriteType": "Filled", "fillAmount": 0.9}]},
      )" + lines +
           R"(
      {"name": "ScoreText", "components": [{"type": "UILabel"}]},
      {"name": "LabelScore", "components": [{"type": "UILabel"}]},
      {"name": "Warning", "components": [{"type": "UISprite"}]}, {"name": "Arrow"},
      {"name": "Continue", "components": [{"type": "UILabel", "text": "?"}]}, {"name": "Test"},
      {"name": "BtnJoystick", "transform": {"position": [-120, 15]}, "components": [{"type": "UIButton"}]},
      {"name": "BtnSwipe", "transform": {"position": [130, -40]}, "components": [{"type": "UIButton"}]},
      {"name": "Check"}, {"name": "Tutorial", "active": false}]}]})";
}

// The stage content scene: the stage manager, with the real player controller when asked.
std::string StageScene(bool withPlayer) {
    // The reference to the player and the player object are added under the same flag, so the
    // manager's JSON never points at an object that is absent.
    return std::string(R"({"objects": [
      {"name": "GameManager", "components": [{"type": "GameManager")") +
           (withPlayer ? R"(, "_playerController": "/Player:PlayerController")" : "") + R"(}]})" +
           (withPlayer
                ? R"(, {"name": "Player", "tag": "Player", "components": [{"type": "PlayerController"}]})"
                : "") +
           "]}";
}

// Holds one runtime and one temporary folder per test. The usual order is to change settings or
// scene files, make the services the test needs, call Started(), and only then use Hud(), Stage()
// and Part(), which look into the loaded scenes.
class GameUIManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        // The preferences file lies in the test's own new folder, so the stage, the switches and
        // the control type begin at their defaults whatever an earlier test stored.
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        engine::Resources::SetRoots({_folder.Path()});
        _rt->scenes.SetBuildList(
            {"GameScene", "GameScene_Attack", "SelectScene", "Title", "Game_1", "Game_2", "Game_3"});
        // These scenes are only destinations: they have to load, but nothing in them is looked at.
        for (const char* name : {"GameScene_Attack", "SelectScene", "Title", "Game_2"})
            Write("Scenes/" + std::string(name) + ".json", R"({"objects": []})");
        Write("Scenes/GameScene.json", HudScene());
        // Only stage 1 gets a GameManager in its content scene. A test that moves to stage 2 or 3
        // before loading finds none there, so it cannot rely on Stage() from that scene.
        Write("Scenes/Game_1.json", StageScene(false));
        Write("Scenes/Game_3.json", R"({"objects": [{"name": "StageThree"}]})");
        Trace::Clear();
        Debug::TakeLines();
    }
    // The runtime goes first, while the singletons, preferences and resource roots still stand, so
    // objects that are torn down with it can still reach them. Preferences are closed here because
    // the folder holding their file is a member and goes only after this method.
    void TearDown() override {
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::Localization::Reset();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        Trace::Clear();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    // Creates the parent folder first, so a path such as "Scenes/Title.json" works in an empty
    // folder. Tests also use it to replace a scene already written, which takes effect at the next
    // load.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((_folder / relative).parent_path());
        finbite_test::WriteFile(_folder / relative, text);
    }
    FakeFacade& WithFacade() { return Kept<FakeFacade>("AdsvertMachine"); }
    FakeTransition& WithTransition() { return Kept<FakeTransition>("SceneTransition"); }
    // Puts a service on an object that survives scene loads, so it can be made before the
    // interface scene and still be there when the HUD asks for it. Each call makes a new object,
    // so a test that loops has to destroy the old one and step a frame before the next pass.
    template <class T>
    T& Kept(const char* name) {
        GameObject* g = GameObject::Create(name);
        _rt->world.DontDestroyOnLoad(*g);
        return *g->AddComponent<T>();
    }

    // Loads the interface scene and runs two frames: the HUD starts and asks for the stage scene, which
    // loads at the end of the first frame and starts in the second.
    GameUIManager& Started(const std::string& hud = HudScene()) {
        // Rewrites the interface scene on every call, so a test can load different HUDs in turn,
        // and a pass that removed the file does not affect the next one.
        Write("Scenes/GameScene.json", hud);
        // When the load fails, the engine's own debug lines are turned into test failures, so a
        // mistake in the scene JSON shows its cause.
        const bool loaded = engine::SceneManager::LoadScene("GameScene");
        EXPECT_TRUE(loaded);
        if (!loaded)
            for (const Debug::Line& line : Debug::TakeLines()) ADD_FAILURE() << line.text;
        _rt->StepFrames(2);
        // Trace records from starting up are dropped, so later counts cover only what the test
        // itself triggers. Debug lines are kept, so Complaints() still reports warnings from the
        // load unless the test takes them first.
        Trace::Clear();
        return *Hud();
    }
    // Searches anew on each call, so it follows a reload to the new HUD and gives null once the
    // interface scene has been left. A pointer kept by a test does neither.
    GameUIManager* Hud() const { return _rt->world.FindObjectOfType<GameUIManager>(true); }
    GameManager* Stage() const { return _rt->world.FindObjectOfType<GameManager>(true); }
    // Looks among the children of the HUD's parent, the "UI" object, so it needs a living HUD. A
    // piece nested deeper takes a second Find from its own parent, as the marker test does with
    // "Holder" and "Test".
    GameObject& Part(const std::string& name) const {
        engine::Transform* t = Hud()->transform().parent()->Find(name);
        EXPECT_NE(t, nullptr) << name;
        return t->gameObject();
    }
    template <class T>
    T& PartAs(const std::string& name) const {
        T* c = Part(name).GetComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    // Reads the object's own flag, so the answer does not depend on whether a parent is hidden.
    bool Shown(const std::string& name) const { return Part(name).activeSelf(); }
    // Reading takes the records out of the trace: a second call sees only sounds played since the
    // first. Tests that read after each tap therefore expect 1 again, not 2.
    std::vector<std::string> SoundsPlayed() const {
        std::vector<std::string> out;
        for (const json& r : Trace::Take(Trace::kSounds)) out.push_back(r.at("name").get<std::string>());
        return out;
    }
    // Empties the whole debug log but returns only lines above Info level, so Info lines read here
    // are gone for later calls too.
    std::vector<std::string> Complaints() const {
        std::vector<std::string> out;
        for (const Debug::Line& line : Debug::TakeLines())
            if (line.level != Debug::Level::Info) out.push_back(line.text);
        return out;
    }

    // Declared before the runtime, so it is built first and destroyed last; the scene files stay
    // in place for as long as the runtime might read them.
    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
};

int Count(const std::vector<std::string>& list, const std::string& s) {
    return static_cast<int>(std::count(list.begin(), list.end(), s));
}

// ---- start ----

TEST_F(GameUIManagerTest, StartMirrorsTheSettingsResetsTheBarsAndTheContinuesAndPlaysNothing) {
    // Both settings are changed before the scene loads because the HUD copies them into its
    // switches on start. Music keeps its default, so a HUD that showed one setting on all three
    // switches would fail.
    game::Singleton<game::SoundManager>::Instance()->setCanPlaySound(false);
    CommonDefine::setVibrate(false);
    GameUIManager& hud = Started();

    EXPECT_FALSE(PartAs<engine::UIToggle>("Sound").value());
    EXPECT_TRUE(PartAs<engine::UIToggle>("Music").value());
    EXPECT_FALSE(PartAs<engine::UIToggle>("Vibrate").value());
    EXPECT_FALSE(Shown("Options"));
    EXPECT_FLOAT_EQ(PartAs<engine::UISprite>("Growth").fillAmount, 0.f);
    EXPECT_FLOAT_EQ(PartAs<engine::UISprite>("Ability").fillAmount, 0.f);
    const engine::Color red{1.f, 0.f, 0.f, 1.f};
    EXPECT_EQ(hud.StartAbilityColor, red);
    EXPECT_EQ(hud.CurrentTimeGameOver(), 1);
    EXPECT_EQ(PartAs<engine::UILabel>("Continue").text, "x1");
    // Mirroring the switches is no tap: the settings stay as saved and no button sound plays.
    EXPECT_FALSE(game::Singleton<game::SoundManager>::Instance()->canPlaySound());
    EXPECT_FALSE(CommonDefine::IsVibrate());
    EXPECT_EQ(Count(SoundsPlayed(), "SE_Button"), 0);
    EXPECT_TRUE(Complaints().empty());
}

TEST_F(GameUIManagerTest, StartLoadsTheSavedStagesContentSceneOnTopOfTheInterface) {
    // Has to come before the load: the HUD picks the content scene from the current stage as it
    // starts, here 3, which leads to Game_3.
    CommonDefine::SetCurrentStage(3);
    Started();
    EXPECT_NE(engine::SceneManager::GetSceneByName("GameScene"), nullptr);
    EXPECT_NE(engine::SceneManager::GetSceneByName("Game_3"), nullptr);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Game_1"), nullptr);
    // Two scenes are loaded at once: the content scene is added beside the interface scene and
    // does not replace it.
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
}

TEST_F(GameUIManagerTest, TheStageManagerTakesTheScoreLabelFromTheHud) {
    // The two managers come from separate scene files, and the stage's JSON holds no reference to
    // the HUD or its label. The links checked here, the stage manager's HUD and its score label,
    // are made at run time.
    GameUIManager& hud = Started();
    ASSERT_NE(Stage(), nullptr);
    EXPECT_EQ(Stage()->UIManager(), &hud);
    EXPECT_EQ(Stage()->LblScore.get(), &PartAs<engine::UILabel>("LabelScore"));
    EXPECT_EQ(hud.GetSliderGrownth(), &PartAs<engine::UISprite>("Growth"));
    EXPECT_EQ(hud.GetWarningText(), &PartAs<engine::UISprite>("Warning"));
    EXPECT_EQ(hud.GetArrowObj(), &Part("Arrow"));
    EXPECT_EQ(hud.GetScoreText(), &PartAs<engine::UILabel>("ScoreText"));
}

// ---- bars, lines and markers ----

TEST_F(GameUIManagerTest, FrenzyLinesGrowOneLetterPerLevelSixStepsPerLine) {
    struct Case {
        int lines, frenzyLevel, currentLevel;
        std::vector<std::string> expected;  // the texts of the lines up to frenzyLevel; the others are hidden
    };
    const std::vector<Case> cases = {
        {1, 0, 0, {"M"}},
        {1, 0, 5, {"MADNES"}},
        {2, 1, 6, {"MADNESS", "M"}},
        {3, 1, 8, {"MADNESS", "MAD", ""}},
        {3, 2, 17, {"MADNESS", "MADNESS", "MADNES"}},
        {3, 0, 0, {"M", "", ""}},
        // A hungry fish (level -1): the first line is there, with no letter yet.
        {3, 0, -1, {"", "", ""}},
        // Beyond the last line every line is full.
        {3, 3, 18, {"MADNESS", "MADNESS", "MADNESS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.frenzyLevel) + "/" +
                     std::to_string(c.currentLevel));
        GameUIManager& hud = Started(HudScene(c.lines));
        // Every line visible and stale first, so hiding and rewriting both show.
        hud.UpdateFrenzyText(5, 5);
        hud.UpdateFrenzyText(c.frenzyLevel, c.currentLevel);
        // Text is compared only on visible lines. For a hidden line just the hiding counts, so its
        // entry in the table is a filler: in the case with three lines at 0/0 the two empty
        // strings are not compared.
        for (int i = 0; i < c.lines; ++i) {
            const std::string name = "F" + std::to_string(i);
            const std::string& want = c.expected[static_cast<std::size_t>(i)];
            EXPECT_EQ(Shown(name), i <= c.frenzyLevel) << name;
            if (i <= c.frenzyLevel) {
                EXPECT_EQ(PartAs<engine::UILabel>(name).text, want) << name;
            }
        }
    }
}

TEST_F(GameUIManagerTest, FrenzyLinesSpellTheWordOfTheLanguageLetterByLetterWithItsMarks) {
    ASSERT_TRUE(engine::Localization::LoadText("KEY,Eng,Thai\nMadness,MADNESS,\u0E04\u0E25\u0E31\u0E48\u0E07\n"));
    // Five code points make three letters: the middle one is a consonant followed by its vowel and
    // tone marks, and it appears as one step. The word is complete at level 2 and stays so through
    // level 5, because a line still spans six steps whatever the length of the word; level 6
    // begins the next line.
    const std::string ko = "\u0E04", lo = "\u0E25\u0E31\u0E48", ngo = "\u0E07";
    struct Case {
        int frenzyLevel, currentLevel;
        std::vector<std::string> expected;
    };
    // Three letters, the second carrying a vowel and a tone mark: a line never shows a mark alone.
    const std::vector<Case> cases = {{0, 0, {ko}},
                                     {0, 1, {ko + lo}},
                                     {0, 2, {ko + lo + ngo}},
                                     {0, 5, {ko + lo + ngo}},
                                     {1, 6, {ko + lo + ngo, ko}}};
    GameUIManager& hud = Started(HudScene(2));
    // The language changes after the HUD has started, so the word has to be looked up when the
    // lines are updated. A word kept from the start would still be the English one here.
    ASSERT_TRUE(engine::Localization::SetLanguage("Thai"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frenzyLevel) + "/" + std::to_string(c.currentLevel));
        hud.UpdateFrenzyText(c.frenzyLevel, c.currentLevel);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(PartAs<engine::UILabel>("F" + std::to_string(i)).text, c.expected[i]) << i;
    }
    ASSERT_TRUE(engine::Localization::SetLanguage("Eng"));
    hud.UpdateFrenzyText(1, 8);
    EXPECT_EQ(PartAs<engine::UILabel>("F0").text, "MADNESS");
    EXPECT_EQ(PartAs<engine::UILabel>("F1").text, "MAD");
}

TEST_F(GameUIManagerTest, TheAbilityBarFillsAndTurnsFromRedToYellowAtTwoThirds) {
    GameUIManager& hud = Started();
    auto& bar = PartAs<engine::UISprite>("Ability");
    // The colour moves in a straight line from red (1, 0, 0) to yellow (1, 0.9215686, 0.0156863)
    // and arrives at two thirds. At 0.5 the way covered is 0.5 / (2/3) = 0.75, so green is 0.75 *
    // 0.9215686 = 0.6911765 and blue is 0.0117647. From two thirds on the colour stays while the
    // fill goes on growing.
    const struct {
        float value, g, b;
    } cases[] = {{0.f, 0.f, 0.f},
                 {0.5f, 0.6911765f, 0.0117647f},
                 {2.f / 3.f, 0.9215686f, 0.0156863f},
                 {0.9f, 0.9215686f, 0.0156863f},
                 {1.f, 0.9215686f, 0.0156863f}};
    for (const auto& c : cases) {
        hud.UpdateAbilityProcess(c.value);
        EXPECT_FLOAT_EQ(bar.fillAmount, c.value);
        EXPECT_FLOAT_EQ(bar.color.r, 1.f) << c.value;
        EXPECT_NEAR(bar.color.g, c.g, 1e-5f) << c.value;
        EXPECT_NEAR(bar.color.b, c.b, 1e-5f) << c.value;
        EXPECT_FLOAT_EQ(bar.color.a, 1.f) << c.value;
    }
}

TEST_F(GameUIManagerTest, GrowthHidesItsOwnMarkerAndBigHidesThemAll) {
    GameUIManager& hud = Started();
    hud.UpdateGrownProcess(0.4f);
    EXPECT_FLOAT_EQ(PartAs<engine::UISprite>("Growth").fillAmount, 0.4f);

    // A size hides only the marker at its own index in the list. Normal takes away M1 and leaves
    // M0 and M2 as they were.
    hud.UpLevel(static_cast<int>(FishSize::Normal));
    EXPECT_TRUE(Shown("M0"));
    EXPECT_FALSE(Shown("M1"));
    EXPECT_TRUE(Shown("M2"));
    // Sizes the list has no marker for change nothing.
    hud.UpLevel(7);
    hud.UpLevel(-1);
    EXPECT_TRUE(Shown("M0"));
    EXPECT_TRUE(Shown("M2"));

    // Big is the exception: it clears the whole list. M0 was never hidden by an earlier call, so
    // its going here shows that Big does more than hide its own marker.
    hud.UpLevel(static_cast<int>(FishSize::Big));
    EXPECT_FALSE(Shown("M0"));
    EXPECT_FALSE(Shown("M1"));
    EXPECT_FALSE(Shown("M2"));
}

TEST_F(GameUIManagerTest, ThePlayersGrowthReachesTheMarkersOnceThroughTheStageManager) {
    // The content scene with a player has to be written before Started(), which loads it. The
    // default one has no player, and then there is no growth event to follow.
    Write("Scenes/Game_1.json", StageScene(true));
    GameUIManager& hud = Started();
    auto* player = _rt->world.FindObjectOfType<game::PlayerController>(true);
    ASSERT_NE(player, nullptr);
    // A second subscription request must not double the handler.
    hud.AddListener();
    // Starting the HUD has already led to one subscription, so the count stays at 1 after the
    // extra request. With a second handler every growth would be handled twice.
    EXPECT_EQ(player->Uplevel.Count(), 1u);
    player->Uplevel.Raise(FishSize::Normal);
    EXPECT_TRUE(Shown("M0"));
    EXPECT_FALSE(Shown("M1"));
    player->Uplevel.Raise(FishSize::Big);
    EXPECT_FALSE(Shown("M0"));
    EXPECT_FALSE(Shown("M2"));
}

TEST_F(GameUIManagerTest, TheCheckMarkFollowsTheSavedControlTypeWhileEnabled) {
    Started();
    // Swipe is the saved default.
    EXPECT_EQ(Part("Check").transform().localPosition(), glm::vec3(130.f, -40.f, 0.f));
    // The mark takes the position of the button for the chosen type. The scene puts the joystick
    // button at (-120, 15) and the swipe button at (130, -40), so the two results cannot be
    // confused.
    Hud()->UseJoyStickToggle();
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_EQ(Part("Check").transform().localPosition(), glm::vec3(-120.f, 15.f, 0.f));

    // While the HUD is disabled the setting changes to Swipe but the mark stays at the joystick
    // button, which shows that a disabled HUD does not react to the change.
    Hud()->SetEnabled(false);
    CommonDefine::SetControlType(ControlType::Swipe);
    EXPECT_EQ(Part("Check").transform().localPosition(), glm::vec3(-120.f, 15.f, 0.f));
    // The stored type is already Swipe at this point, so the mark has to catch up although the tap
    // stores the same value again.
    Hud()->SetEnabled(true);
    Hud()->UseSwipeToggle();
    EXPECT_EQ(Part("Check").transform().localPosition(), glm::vec3(130.f, -40.f, 0.f));
}

TEST_F(GameUIManagerTest, TheSpeedButtonsSoundFirstAndStoreOnlyRealControlTypes) {
    Started();
    std::vector<std::string> heard;
    // The sound comes before the store's notification: a listener of the change hears it already played.
    CommonDefine::UpdateControl.Add([&](ControlType) {
        // Counting takes the sounds out of the trace, so "1" means that exactly one new sound was
        // already there when the notification arrived.
        heard.push_back(std::to_string(Count(SoundsPlayed(), "SE_Button")));
    });
    Hud()->ToggleJoystickSpeed(0);
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_EQ(heard, std::vector<std::string>{"1"});
    // No control type has the value 7. The tap still sounds, but the stored type stays, one
    // warning names the number and listeners are not told; that is why heard has two entries after
    // three taps.
    Hud()->ToggleJoystickSpeed(7);
    EXPECT_EQ(CommonDefine::Control(), ControlType::JoySticks);
    EXPECT_EQ(Count(SoundsPlayed(), "SE_Button"), 1) << "a refused value still sounds the tap";
    const std::vector<std::string> complaints = Complaints();
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find("7"), std::string::npos) << complaints[0];
    Hud()->ToggleJoystickSpeed(1);
    EXPECT_EQ(CommonDefine::Control(), ControlType::Swipe);
    EXPECT_EQ(heard.size(), 2u);
}

// ---- tutorial and pause ----

TEST_F(GameUIManagerTest, TheTutorialPausesTheFirstStageOnly) {
    Started();
    Hud()->CheckShowTutorial();
    EXPECT_TRUE(Shown("Tutorial"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);

    // Half speed is neither the paused nor the normal value, so the check below proves that on
    // stage 2 the time scale is left alone, not set back to 1. The panel shown by the first call
    // has to be hidden again.
    engine::Time::SetTimeScale(0.5f);
    CommonDefine::SetCurrentStage(2);
    Hud()->CheckShowTutorial();
    EXPECT_FALSE(Shown("Tutorial"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
}

TEST_F(GameUIManagerTest, WithoutATutorialPanelTheFirstStageIsNotPaused) {
    Started();
    // Removes the panel at once, without waiting for a frame, so the next call already finds it
    // gone. Stopping time with no tutorial on screen would leave the player nothing to dismiss.
    _rt->world.DestroyImmediate(&Part("Tutorial"));
    Hud()->CheckShowTutorial();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(GameUIManagerTest, PauseStopsTimeAndPlayAndResumeStartsThemEvenOverTheTutorial) {
    FakeFacade& facade = WithFacade();
    Started();
    // Drops events sent while the scenes started, so the full list can be compared at the end.
    facade.events.clear();
    Stage()->IsPlayingGame = true;
    // The tutorial has already stopped time before the pause begins. Resume does not return to
    // that earlier state: it sets the time scale to 1 and leaves the tutorial panel up.
    Hud()->CheckShowTutorial();

    Hud()->OptionsTouched();
    EXPECT_TRUE(Shown("Options"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_FALSE(Stage()->IsPlayingGame);

    Hud()->ResumeTouched();
    EXPECT_FALSE(Shown("Options"));
    EXPECT_TRUE(Shown("Tutorial"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(Stage()->IsPlayingGame);
    EXPECT_EQ(facade.events, (std::vector<std::string>{"Options_Touched", "Options/Resume=1"}));
    EXPECT_EQ(Count(SoundsPlayed(), "SE_Button"), 2);
}

TEST_F(GameUIManagerTest, PauseIsIgnoredOnceTheStageHasEnded) {
    FakeFacade& facade = WithFacade();
    Started();
    // Ending the stage leaves its own records and events, which are cleared next. The checks below
    // then show that the ignored tap has no effect at all: no panel, no stopped time, no event and
    // no sound.
    Stage()->GameOver();
    Trace::Clear();
    facade.events.clear();

    Hud()->OptionsTouched();
    EXPECT_FALSE(Shown("Options"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(facade.events.empty());
    EXPECT_EQ(Count(SoundsPlayed(), "SE_Button"), 0);
}

// ---- switches ----

TEST_F(GameUIManagerTest, TheSwitchesStoreTheirValues) {
    Started();
    game::SoundManager& sound = *game::Singleton<game::SoundManager>::Instance();

    // The handlers take no argument and read the new value from the widget, so the widget has to
    // be set before the handler is called.
    PartAs<engine::UIToggle>("Sound").Set(false, false);
    Hud()->SoundToggle();
    EXPECT_FALSE(sound.canPlaySound());
    PartAs<engine::UIToggle>("Sound").Set(true, false);
    Hud()->SoundToggle();
    EXPECT_TRUE(sound.canPlaySound());

    // Switching music off also stops the tune being played, and switching it on starts the one the
    // stage manager names for the current level. The setting and the playback have to change
    // together.
    PartAs<engine::UIToggle>("Music").Set(false, false);
    Hud()->MusicToggle();
    EXPECT_FALSE(sound.canPlayMusic());
    EXPECT_TRUE(sound.PlayingMusicName().empty());
    PartAs<engine::UIToggle>("Music").Set(true, false);
    Hud()->MusicToggle();
    EXPECT_TRUE(sound.canPlayMusic());
    EXPECT_EQ(sound.PlayingMusicName(), Stage()->GetBgmNameByLevel());

    // Cleared so that only the two calls below can add vibrations. One record for two calls means
    // that switching on gives a short vibration as feedback and switching off gives none.
    Trace::Clear();
    PartAs<engine::UIToggle>("Vibrate").Set(false, false);
    Hud()->VibrateToggle();
    EXPECT_FALSE(CommonDefine::IsVibrate());
    PartAs<engine::UIToggle>("Vibrate").Set(true, false);
    Hud()->VibrateToggle();
    EXPECT_TRUE(CommonDefine::IsVibrate());
    EXPECT_EQ(Trace::Take(Trace::kVibrations).size(), 1u);
}

// ---- continue and leaving ----

TEST_F(GameUIManagerTest, AContinueHidesTheCanvasCountsDownAndRevivesAfterAQuarterSecondOfRealTime) {
    FakeFacade& facade = WithFacade();
    Started();
    Stage()->GameOver();
    ASSERT_TRUE(Shown("GameOver"));
    // With game time stopped, a delay measured in game time would never end. The revival below can
    // only come from a delay that counts real time.
    engine::Time::SetTimeScale(0.f);

    Hud()->ContinueGameOverTouched();
    // Hiding the panel, spending the continue and sending the event happen within the tap. Only
    // the revival waits.
    EXPECT_FALSE(Shown("GameOver"));
    EXPECT_EQ(PartAs<engine::UILabel>("Continue").text, "x0");
    EXPECT_EQ(Hud()->CurrentTimeGameOver(), 0);
    EXPECT_TRUE(Hud()->CanTouch);
    EXPECT_EQ(facade.events.back(), "Continue_GameOver/Rewarded_Sucess_Stage=1");

    // The quarter second has to end between the two checks, after 12 frames and after 18 in all.
    // At sixty frames a second those are 0.2 and 0.3 seconds.
    _rt->StepFrames(12);
    EXPECT_TRUE(Stage()->IsGameEnd);
    _rt->StepFrames(6);
    EXPECT_FALSE(Stage()->IsGameEnd);
    EXPECT_TRUE(Stage()->IsPlayingGame);
}

// The same continue behind a rewarded video: a watched video grants it, anything else brings the game-over
// panel back a quarter second later, with the count unspent.
TEST_F(GameUIManagerTest, AContinueByVideoIsGrantedOnlyForAWatchedVideo) {
    enum class Service { Ready, NotReady, None };
    struct Case {
        const char* name;
        Service service;
        bool watched;
        bool revived;
        std::vector<std::string> events;
    };
    // The last case has no service object, so there is nothing to record events and its list is
    // not compared. A missing service and a video that is not ready both have to end like a
    // refused continue.
    const std::vector<Case> cases = {
        {"watched", Service::Ready, true, true, {"Continue_GameOver/Rewarded_Sucess_Stage=1"}},
        {"closed early", Service::Ready, false, false, {"Continue_GameOver/Rewarded_Failed_Stage=1"}},
        {"no video ready", Service::NotReady, false, false, {"Continue_GameOver/Rewarded_Failed_Stage=1"}},
        {"no ad service", Service::None, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFacade* facade = c.service == Service::None ? nullptr : &WithFacade();
        if (facade) facade->videoReady = c.service == Service::Ready;
        GameUIManager& hud = Started();
        Stage()->GameOver();
        if (facade) facade->events.clear();
        Trace::Clear();

        hud.ContinueGameOverByVideoTouched();
        EXPECT_FALSE(Shown("GameOver"));
        if (facade) {
            EXPECT_EQ(facade->videoRequests, 1);
        }
        // Only a ready video leaves the answer open. In the other cases the refusal comes within
        // the tap itself, so touches are already allowed again when CanTouch is checked further
        // down.
        if (c.service == Service::Ready) {
            EXPECT_FALSE(hud.CanTouch) << "the video is up";
            // While the video is up both continue buttons have to be dead. A second request or a
            // spent continue would pay for one tap twice, so the request count and the continue
            // count both stay at 1.
            hud.ContinueGameOverByVideoTouched();
            hud.ContinueGameOverTouched();
            EXPECT_EQ(facade->videoRequests, 1) << "one tap wins";
            EXPECT_EQ(hud.CurrentTimeGameOver(), 1);
            // Thirty frames are well past the delay before a revival, so the stage still being
            // ended shows that the delay starts with the video's answer, not with the tap.
            _rt->StepFrames(30);
            EXPECT_TRUE(Stage()->IsGameEnd) << "nothing before the video's end";
            facade->Finish(c.watched);
        }
        // The notice appears only when no video could be played. A video that was closed early was
        // available, so it ends in a refusal without a message box.
        const auto boxes = Trace::Take(Trace::kMessages);
        EXPECT_EQ(boxes.size(), c.service == Service::Ready ? 0u : 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].at("title"), "Notice");
            EXPECT_EQ(boxes[0].at("text"), "Video unavailable! Please check your connection!");
        }
        EXPECT_TRUE(hud.CanTouch);
        // Eighteen frames pass the quarter second after which a granted continue revives the stage
        // and a refused one shows the panel again. Before that both cases look the same from
        // outside.
        _rt->StepFrames(18);
        EXPECT_EQ(Stage()->IsGameEnd, !c.revived);
        EXPECT_EQ(Shown("GameOver"), !c.revived);
        EXPECT_EQ(hud.CurrentTimeGameOver(), c.revived ? 0 : 1);
        EXPECT_EQ(PartAs<engine::UILabel>("Continue").text, c.revived ? "x0" : "x1");
        if (facade) {
            EXPECT_EQ(facade->events, c.events);
            _rt->world.Destroy(&facade->gameObject());
        }
        _rt->StepFrames(1);
    }
}

TEST_F(GameUIManagerTest, AVideoAnsweredAfterTheStageWasLeftReachesNothing) {
    FakeFacade& facade = WithFacade();
    facade.videoReady = true;
    Started();
    Stage()->GameOver();
    Hud()->ContinueGameOverByVideoTouched();
    // Loading the title scene destroys the HUD while the video request is still open, so the
    // answer below comes for an object that no longer exists.
    ASSERT_TRUE(engine::SceneManager::LoadScene("Title"));
    _rt->StepFrames(2);
    ASSERT_EQ(Hud(), nullptr);
    facade.Finish(true);
    // Gives anything the late answer might have scheduled more than a quarter second to run before
    // the check that the stage has not come back.
    _rt->StepFrames(20);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("GameScene"), nullptr);
}

TEST_F(GameUIManagerTest, EachGrantedContinueSpendsOneAsWrittenEvenPastTheLast) {
    // Whether a continue is offered is the game-over panel's business; the count here only follows.
    Started();
    // The count starts at 1, so two grants take it to 0 and then to -1. It is not held at zero,
    // and the label shows the number as it is.
    Hud()->Reward(true);
    Hud()->Reward(true);
    EXPECT_EQ(Hud()->CurrentTimeGameOver(), -1);
    EXPECT_EQ(PartAs<engine::UILabel>("Continue").text, "x-1");
}

TEST_F(GameUIManagerTest, ARefusedContinueShowsTheCanvasAgainAfterAQuarterSecondEvenWhilePaused) {
    FakeFacade& facade = WithFacade();
    Started();
    facade.events.clear();
    engine::Time::SetTimeScale(0.f);
    // Puts the HUD in the state it has while a video is up. The refusal has to allow touches at
    // once, although the panel returns only after the delay.
    Hud()->CanTouch = false;

    Hud()->Reward(false);
    EXPECT_TRUE(Hud()->CanTouch);
    _rt->StepFrames(12);
    // The stage never ended in this test, so the panel has been hidden from the start and can only
    // appear through the refusal. The event list is still empty here because the failure event is
    // sent together with the panel, not at the call.
    EXPECT_FALSE(Shown("GameOver"));
    EXPECT_TRUE(facade.events.empty());
    _rt->StepFrames(6);
    EXPECT_TRUE(Shown("GameOver"));
    EXPECT_EQ(facade.events, (std::vector<std::string>{"Continue_GameOver/Rewarded_Failed_Stage=1"}));
    EXPECT_EQ(Hud()->CurrentTimeGameOver(), 1);
}

TEST_F(GameUIManagerTest, TwoQuickRetryTapsStartOneTransitionToTheModesInterfaceScene) {
    for (GameMode mode : {GameMode::Normal, GameMode::TimeAttack}) {
        FakeFacade& facade = WithFacade();
        // The service decides which interface scene a retry leads to: the attack scene for
        // TimeAttack, GameScene for Normal.
        facade.mode = mode;
        FakeTransition& transition = WithTransition();
        Started();
        Part("GameOver").SetActive(true);
        Hud()->RetryTouched();
        Hud()->RetryTouched();
        EXPECT_FALSE(Shown("GameOver"));
        const std::string scene = mode == GameMode::TimeAttack ? "GameScene_Attack" : "GameScene";
        EXPECT_EQ(transition.fades, (std::vector<std::pair<std::string, float>>{{scene, 0.25f}}));
        _rt->world.Destroy(&facade.gameObject());
        _rt->world.Destroy(&transition.gameObject());
        _rt->StepFrames(1);
    }
}

TEST_F(GameUIManagerTest, LeavingOperationsFadeToTheirScenesWithTheirEvents) {
    struct Case {
        const char* op;
        const char* scene;
        float seconds;
        std::vector<std::string> events;
        int stageAfter;
    };
    const std::vector<Case> cases = {
        {"SelectTouched", "SelectScene", 0.2f, {"Options/Select=1"}, 2},
        {"TitleTouched", "Title", 0.2f, {"Options/Title=1"}, 2},
        {"QuitTouched", "SelectScene", 0.2f, {"Quit_Touched"}, 2},
        {"ContinueGameClearTouched", "SelectScene", 0.15f, {"GameClear_NextStage"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Set again for each case because the operation under test may change it. Of the four only
        // ContinueGameClearTouched stores the next stage, 2 to 3; the others leave it at 2.
        CommonDefine::SetCurrentStage(2);
        FakeFacade& facade = WithFacade();
        FakeTransition& transition = WithTransition();
        Started();
        // Opens the pause first, so time is stopped and the options panel is up when the operation
        // runs. Select and Title are expected to undo both, or the next scene would begin with
        // time standing still.
        Hud()->OptionsTouched();
        facade.events.clear();
        engine::Object* hud = Hud();
        auto info = engine::TypeRegistry::Of(*hud);
        ASSERT_TRUE(info);
        // Calls the operation by its registered name through reflection, which lets the table hold
        // plain strings and fails if a name is no longer registered.
        ASSERT_TRUE((*info)->Invoke(*hud, c.op));
        EXPECT_EQ(transition.fades, (std::vector<std::pair<std::string, float>>{{c.scene, c.seconds}}));
        EXPECT_EQ(facade.events, c.events);
        EXPECT_EQ(CommonDefine::GetCurrentStage(), c.stageAfter);
        if (std::string(c.op) != "QuitTouched" && std::string(c.op) != "ContinueGameClearTouched") {
            EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
            EXPECT_FALSE(Shown("Options"));
        }
        _rt->world.Destroy(&facade.gameObject());
        _rt->world.Destroy(&transition.gameObject());
        _rt->StepFrames(1);
    }
}

TEST_F(GameUIManagerTest, GuardedButtonsActOnceUntilARewardAndTitleIsUnguarded) {
    FakeTransition& transition = WithTransition();
    Started();
    // The first tap closes the guard shared by these buttons, so the next three do nothing: one
    // fade is recorded and the continue count stays at 1.
    Hud()->QuitTouched();
    Hud()->SelectTouched();
    Hud()->ContinueGameClearTouched();
    Hud()->ContinueGameOverTouched();
    EXPECT_EQ(transition.fades.size(), 1u);
    EXPECT_EQ(Hud()->CurrentTimeGameOver(), 1);
    // Title does not look at the guard, so it gets through although the quit has already been
    // accepted.
    Hud()->TitleTouched();
    EXPECT_EQ(transition.fades.back().first, "Title");
    // An answer to a continue, even a refusal, opens the guard again; without this call the retry
    // below would be ignored.
    Hud()->Reward(false);
    Hud()->RetryTouched();
    EXPECT_EQ(transition.fades.back().first, "GameScene");
}

TEST_F(GameUIManagerTest, RetryReloadsTheInterfaceSceneOnceBehindTheGamesOwnFade) {
    Started();
    GameUIManager* before = Hud();
    Part("GameOver").SetActive(true);
    before->RetryTouched();
    before->RetryTouched();
    auto* fade = dynamic_cast<game::SceneTransition*>(game::SceneTransition::Find());
    ASSERT_NE(fade, nullptr) << "the service is made on first use";
    EXPECT_EQ(fade->NextScene(), "GameScene");
    int reloads = 0;
    GameUIManager* seen = before;
    // Enough frames for the whole way: darkening, loading and lightening. A reload shows as a HUD
    // at a different address, and the loop runs on after the first one so that a second would be
    // counted too.
    for (int f = 0; f < 120; ++f) {
        _rt->StepFrames(1);
        if (Hud() && Hud() != seen) {
            seen = Hud();
            ++reloads;
        }
    }
    EXPECT_EQ(reloads, 1);
    ASSERT_NE(Hud(), nullptr);
    EXPECT_TRUE(Hud()->CanTouch);
    EXPECT_FALSE(fade->IsFading());
    // The new HUD has brought in its content scene again. A count of two shows that the old
    // interface and content scenes are gone and not piled up under the new ones.
    EXPECT_NE(engine::SceneManager::GetSceneByName("Game_1"), nullptr);
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
}

// A scene whose file is damaged is found out only by loading it behind the fade: the fade lightens back
// onto the stage, and the stage is left as playable as for a scene that is not built.
TEST_F(GameUIManagerTest, AFadeToADamagedSceneLightensBackOntoAPlayableStage) {
    enum class From { Pause, GameOver, Clear };
    struct Case {
        const char* op;
        const char* damaged;
        From from;
        GameMode mode;
    };
    const Case cases[] = {{"SelectTouched", "SelectScene", From::Pause, GameMode::Normal},
                          {"TitleTouched", "Title", From::Pause, GameMode::Normal},
                          {"QuitTouched", "SelectScene", From::GameOver, GameMode::Normal},
                          {"RetryTouched", "GameScene_Attack", From::GameOver, GameMode::TimeAttack},
                          {"ContinueGameClearTouched", "SelectScene", From::Clear, GameMode::Normal}};
    // The JSON breaks off in the middle of a key. The file exists, so a check for its presence
    // passes, and the damage appears only when the scene is read.
    for (const char* name : {"SelectScene", "Title", "GameScene_Attack"})
        Write("Scenes/" + std::string(name) + ".json", R"({"objects": [{"name": "Half", "components": [{"ty)");
    FakeFacade& facade = WithFacade();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        facade.mode = c.mode;
        GameUIManager& hud = Started();
        // Puts the stage in the state from which the player would reach the button, since what
        // counts as playable afterwards depends on it: resumed after a pause, the panel back after
        // a game over, still ended after a clear.
        switch (c.from) {
            case From::Pause:
                Stage()->IsPlayingGame = true;
                hud.OptionsTouched();
                break;
            case From::GameOver:
                Stage()->GameOver();
                break;
            case From::Clear:
                Stage()->IsGameEnd = true;
                break;
        }
        // Takes away lines from loading and from the set-up above, so a complaint found later
        // belongs to the failed fade.
        Debug::TakeLines();
        engine::Object* object = &hud;
        ASSERT_TRUE((*engine::TypeRegistry::Of(*object))->Invoke(*object, c.op));
        auto* fade = dynamic_cast<game::SceneTransition*>(game::SceneTransition::Find());
        ASSERT_NE(fade, nullptr);
        EXPECT_TRUE(fade->IsFading()) << "the file looks fine until it is read";
        _rt->StepFrames(100);

        // The same address means that the stage was kept, not loaded again. A reload would also
        // look playable but would have lost the player's progress.
        ASSERT_EQ(Hud(), &hud) << "the stage stayed";
        EXPECT_FALSE(fade->IsFading());
        EXPECT_FLOAT_EQ(fade->OverlayOpacity(), 0.f);
        const std::vector<std::string> complaints = Complaints();
        EXPECT_TRUE(std::any_of(complaints.begin(), complaints.end(),
                                [&](const std::string& l) { return l.find(c.damaged) != std::string::npos; }))
            << "a line names " << c.damaged;
        EXPECT_TRUE(hud.CanTouch);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
        switch (c.from) {
            case From::Pause:
                EXPECT_FALSE(Shown("Options"));
                EXPECT_TRUE(Stage()->IsPlayingGame);
                break;
            case From::GameOver:
                EXPECT_TRUE(Shown("GameOver")) << "the game-over panel is there to choose again";
                // Seeing the panel is not enough, so a continue is used from it. The revival shows
                // that the guard, the time scale and the stage state all survived the failed fade.
                hud.ContinueGameOverTouched();
                _rt->StepFrames(20);
                EXPECT_FALSE(Stage()->IsGameEnd);
                EXPECT_TRUE(Stage()->IsPlayingGame);
                break;
            case From::Clear:
                EXPECT_FALSE(Stage()->IsPlayingGame) << "an ended stage does not play on";
                EXPECT_EQ(CommonDefine::GetCurrentStage(), 1) << "the next tap stores stage 2 again, not 3";
                break;
        }
    }
}

// A scene that is not built yet: the tap does nothing visible but a debug line, and the stage is as
// playable as before it (taps work, the game runs, the end panel it came from is back).
TEST_F(GameUIManagerTest, AButtonLeadingToASceneNotBuiltLeavesTheStagePlayable) {
    struct Case {
        const char* op;
        const char* missing;
        bool fromGameOver;
    };
    const Case cases[] = {{"SelectTouched", "SelectScene", false},
                          {"TitleTouched", "Title", false},
                          {"QuitTouched", "SelectScene", true},
                          {"RetryTouched", "GameScene", true}};
    for (const Case& c : cases) {
        // Both ways of leaving are tried, since the missing scene has to be noticed with and
        // without a transition service. With one, it has to be noticed before the fade starts.
        for (bool withTransition : {false, true}) {
            SCOPED_TRACE(std::string(c.op) + (withTransition ? " with the fade" : " without the fade"));
            Write("Scenes/GameScene.json", HudScene());
            GameUIManager& hud = Started();
            // Removed only after Started(), because for the retry case the missing scene is
            // GameScene itself, which has to load once before it can go missing.
            std::filesystem::remove(_folder / "Scenes" / (std::string(c.missing) + ".json"));
            FakeTransition* transition = withTransition ? &WithTransition() : nullptr;
            if (c.fromGameOver) {
                Stage()->GameOver();
            } else {
                Stage()->IsPlayingGame = true;
                hud.OptionsTouched();
            }
            // The count further down has to be exactly one line, so anything logged while loading
            // or ending the stage is dropped first.
            Debug::TakeLines();
            engine::Object* object = &hud;
            ASSERT_TRUE((*engine::TypeRegistry::Of(*object))->Invoke(*object, c.op));
            _rt->StepFrames(2);

            EXPECT_EQ(Hud(), &hud) << "the scene stayed";
            if (transition) {
                EXPECT_TRUE(transition->fades.empty()) << "no fade to a scene that cannot come";
            }
            const std::vector<std::string> complaints = Complaints();
            ASSERT_EQ(complaints.size(), 1u);
            EXPECT_NE(complaints[0].find(c.missing), std::string::npos) << complaints[0];
            EXPECT_TRUE(hud.CanTouch);
            EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
            if (c.fromGameOver) {
                EXPECT_TRUE(Shown("GameOver")) << "the game-over panel is still there to choose from";
                // Its continue works.
                hud.ContinueGameOverTouched();
                _rt->StepFrames(20);
            } else {
                EXPECT_FALSE(Shown("Options"));
            }
            EXPECT_TRUE(Stage()->IsPlayingGame);
            EXPECT_FALSE(Stage()->IsGameEnd);

            // Puts the removed scene back for the next pass. GameScene gets the full HUD again and
            // not an empty scene, because it is the scene the tests start in.
            Write("Scenes/" + std::string(c.missing) + ".json",
                  std::string(c.missing) == "GameScene" ? HudScene() : R"({"objects": []})");
            if (transition) _rt->world.Destroy(&transition->gameObject());
            _rt->StepFrames(1);
        }
    }
}

TEST_F(GameUIManagerTest, NextFromTheLastStageBuiltStoresNoStageThatCannotLoad) {
    struct Case {
        int stage;
        std::vector<const char*> removed;
        const char* leadsTo;
        int stored;
    };
    // Two results are checked per case. The button leads to the select screen if it is there.
    // Without it, it leads straight into GameScene when a next stage exists, as from stage 2, and
    // otherwise to the title, then to GameScene. The stored stage goes up by one only if that
    // stage can be played: 2 becomes 3, while 3 and 40 stay.
    const std::vector<Case> cases = {
        // Game_4 is not built: stage 3 is the last one.
        {3, {}, "SelectScene", 3},
        {3, {"SelectScene"}, "Title", 3},
        {3, {"SelectScene", "Title"}, "GameScene", 3},
        // With a next stage and no select screen, the button goes straight into it.
        {2, {"SelectScene"}, "GameScene", 3},
        // Past the last stage of the game, even with a scene of that name.
        {40, {}, "SelectScene", 40},
    };
    // The file for stage 41 exists, so stage 40 staying as it is cannot be put down to a missing
    // file.
    Write("Scenes/Game_41.json", R"({"objects": []})");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " to " + c.leadsTo);
        // Earlier cases delete these scenes, so both are written again before the next one deletes
        // its own.
        for (const char* scene : {"SelectScene", "Title"}) Write("Scenes/" + std::string(scene) + ".json", R"({"objects": []})");
        CommonDefine::SetCurrentStage(c.stage);
        FakeTransition& transition = WithTransition();
        Started();
        for (const char* scene : c.removed) std::filesystem::remove(_folder / "Scenes" / (std::string(scene) + ".json"));
        Hud()->ContinueGameClearTouched();
        EXPECT_EQ(transition.fades, (std::vector<std::pair<std::string, float>>{{c.leadsTo, 0.15f}}));
        EXPECT_EQ(CommonDefine::GetCurrentStage(), c.stored);
        _rt->world.Destroy(&transition.gameObject());
        _rt->StepFrames(1);
    }
}

TEST_F(GameUIManagerTest, TheMarkerIsPlacedOverAWorldPointAsTheInterfaceShowsIt) {
    Write("Scenes/Game_1.json", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"name": "GameManager", "components": [{"type": "GameManager"}]}]})");
    // The interface's camera, and the marker under a moved parent.
    std::string hud = HudScene();
    // The replaced text has to match HudScene() letter for letter, spaces included. If that scene
    // is reworded, find returns npos and replace throws out_of_range, so the two have to be
    // changed together.
    hud.replace(hud.find(R"({"name": "Test"})"), std::string(R"({"name": "Test"})").size(),
                R"({"name": "Holder", "transform": {"position": [100, 50]}, "children": [{"name": "Test"}]},
                   {"name": "Camera", "components": [{"type": "UICamera"}]})");
    // The object now sits one level deeper, so the HUD's reference has to follow it to its new
    // path.
    hud.replace(hud.find(R"("TestObj": "/UI/Test")"), std::string(R"("TestObj": "/UI/Test")").size(),
                R"("TestObj": "/UI/Holder/Test")");
    GameUIManager& manager = Started(hud);
    // The world camera shows 10 units of height on 750 interface units: 75 units per world unit.
    manager.AssignDesiredPlayerPosPoint(2.f, -1.f, 0.f);
    // The camera's size of 5 is half its height, so 10 world units cover the 750 interface units.
    // The point (2, -1) lands at (150, -75), and taking off the parent's (100, 50) gives a local
    // position of (50, -125). A marker placed without regard to its parent would be off by exactly
    // that offset.
    const glm::vec3 local = Part("Holder").transform().Find("Test")->localPosition();
    EXPECT_NEAR(local.x, 150.f - 100.f, 0.5f);
    EXPECT_NEAR(local.y, -75.f - 50.f, 0.5f);
    EXPECT_NEAR(local.z, 0.f, 1e-3f);
}

TEST_F(GameUIManagerTest, EndCanvasesSwitchWhileTheTopBarStaysAndTestClearClearsTheStage) {
    Started();
    Hud()->ShowGameOver(true);
    EXPECT_TRUE(Shown("GameOver"));
    Hud()->ShowGameOver(false);
    EXPECT_FALSE(Shown("GameOver"));
    Hud()->ShowGameClear();
    EXPECT_TRUE(Shown("GameClear"));
    EXPECT_TRUE(Shown("Top"));
    // Goes through the stage manager and not just the panel: the flag checked next belongs to the
    // stage, which ShowGameClear() alone is not asked to set here.
    Hud()->TestClear();
    EXPECT_TRUE(Stage()->IsGameEnd);
}

}  // namespace

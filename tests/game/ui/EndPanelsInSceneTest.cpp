// The stage-clear and game-over panels as a player meets them in the game's own interface scene: shown by
// the HUD, played through their titles and tallies, in each of the game's languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/ui/ingame/GameClearUI.h"
#include "game/ui/ingame/GameUIManager.h"
#include "tests/engine/store/TempFolder.h"
#include "tests/game/stage/StageServiceFakes.h"

using engine::Debug;
using engine::GameObject;
using engine::Localization;
using game::CommonDefine;

namespace {

// Runs the HUD and both end panels from the game's real scenes, with progress saved in a temporary
// folder. One runtime lives through a whole test, so a test that loops over languages reloads
// scenes into the same world, and what it stores in Prefs carries over from one pass to the next.
class EndPanelsInSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // The game's assets, behind a folder of empty stage scenes: the panels are judged alone.
        engine::Resources::UseDefaultRoots(std::filesystem::read_symlink("/proc/self/exe"));
        std::filesystem::create_directories(_folder / "Scenes");
        for (const char* stage : {"Game_1.json", "Game_40.json"})
            finbite_test::WriteFile(_folder / "Scenes" / stage, R"({"objects": []})");
        // Order matters here: the temporary folder has to come before the game's roots, so that
        // its empty Game_1 and Game_40 are found in place of the real stages. The current roots
        // are copied first because SetRoots replaces the list.
        std::vector<std::filesystem::path> roots{_folder.Path()};
        for (const auto& root : engine::Resources::roots()) roots.push_back(root);
        engine::Resources::SetRoots(roots);
        ASSERT_TRUE(_rt->scenes.LoadBuildList());
        // The game's own table, whatever an earlier test of the program read.
        Localization::Reset();
        Debug::TakeLines();
    }
    void TearDown() override {
        // The world goes first, while the registry, Prefs and the language table are still there
        // for objects that use them as they are destroyed. The rest is shared by the whole program
        // and is put back for the next test.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        Localization::Reset();
        engine::Prefs::Close();
        engine::Resources::SetRoots({});
        engine::Time::Reset();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    game::GameUIManager& Loaded(const std::string& scene, int stage) {
        // The stage number is stored before the load, so objects that read it while the scene
        // starts already find this case's stage.
        CommonDefine::SetCurrentStage(stage);
        EXPECT_TRUE(engine::SceneManager::LoadScene(scene)) << scene;
        _rt->StepFrames(2);
        auto* hud = _rt->world.FindObjectOfType<game::GameUIManager>(true);
        EXPECT_NE(hud, nullptr);
        return *hud;
    }
    // Paths start below the interface root, for example "GameOverCanvas/Panel/Title". Panels are
    // looked up while still switched off, so finding a node says nothing about its being visible.
    GameObject& At(const std::string& path) const {
        auto* root = _rt->world.FindObjectOfType<engine::UIRoot>(true);
        engine::Transform* t = root ? root->transform().Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    bool RunUntil(const std::string& path, int frames = 900) {
        // The check comes before the step, so a panel that is already up costs no frame.
        // Visibility needs every parent switched on too. A panel that never appears ends the wait
        // after 900 frames, about 15 seconds of play, and gives false.
        for (int i = 0; i < frames && !At(path).activeInHierarchy(); ++i) _rt->StepFrames(1);
        return At(path).activeInHierarchy();
    }
    std::string Text(const std::string& path) const { return At(path).GetComponent<engine::UILabel>()->text; }

    // Every text the panel shows now: in the table's language (in Thai no English word: two Latin letters
    // in a row; "x1" is a count), no key or placeholder left, and capitals of about 12 px at the smallest
    // window (800 x 450, 0.6 pixel per unit; the font's capitals stand 0.714 of its size).
    void ExpectShownTextsRead(const std::string& panel, const std::string& language, int atLeast) {
        auto* root = _rt->world.FindObjectOfType<engine::UIRoot>(true);
        ASSERT_NE(root, nullptr);
        // Counts the labels that were really checked. Without the minimum at the end, a panel
        // showing no text at all would pass.
        int shown = 0;
        for (engine::UILabel* label : At(panel).GetComponentsInChildren<engine::UILabel>(false)) {
            if (label->text.empty()) continue;
            const std::string where = label->gameObject().path() + " \"" + label->text + "\"";
            ++shown;
            EXPECT_EQ(label->text.find('{'), std::string::npos) << where;
            if (!label->key.empty()) {
                EXPECT_NE(label->text, label->key) << where;
            }
            // Dividing by the root's scale leaves the label's size in interface units. With no
            // scaling or shrinking, a font size of 28 gives 28 * 0.6 * 0.714 = 11.995 and just
            // fails, while 29 gives about 12.4.
            const float scale = label->transform().lossyScale().y / root->transform().lossyScale().y;
            EXPECT_GE(label->fontSize * scale * label->shrinkFactor() * 0.6f * 0.714f, 12.f) << where;
            if (language != "Thai") continue;
            const auto latin = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
            // The scan goes byte by byte, which works on UTF-8 because the bytes of a Thai
            // character all lie outside the ASCII letters. It stops at the first pair, so a label
            // is reported once.
            for (std::size_t i = 0; i + 1 < label->text.size(); ++i)
                if (latin(label->text[i]) && latin(label->text[i + 1])) {
                    ADD_FAILURE() << where << " is not in Thai";
                    break;
                }
        }
        EXPECT_GE(shown, atLeast) << panel;
    }

    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
    // Kept across scene loads, so one facade serves all cases of a test. The reference starts out
    // empty, which is why the test asks IsAlive before creating one.
    engine::Ref<finbite_test::FakeFacade> _facade;
};

// These are the names SetLanguage takes. "Thai" is also compared literally in
// ExpectShownTextsRead, where it switches on the search for Latin letters.
const char* const kLanguages[] = {"Eng", "Indo", "Thai", "Viet"};

TEST_F(EndPanelsInSceneTest, TheGameOverPanelSpeaksTheLanguageBeingPlayed) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(Localization::SetLanguage(language));
        game::GameUIManager& hud = Loaded("GameScene", 1);
        hud.ShowGameOver(true);
        ASSERT_TRUE(RunUntil("GameOverCanvas/Panel"));
        // The expected text comes from the table itself, so a reworded translation does not break
        // the test. What is checked is that the panel uses the right key in the current language.
        EXPECT_EQ(Text("GameOverCanvas/Panel/Title"), Localization::Get("GameOver"));
        EXPECT_EQ(Text("GameOverCanvas/Panel/ContinueLeft"),
                  engine::TextFormat::Format(Localization::Get("ContinueLeft"), 1));
        ExpectShownTextsRead("GameOverCanvas", language, 3);
    }
    // English keeps the game's own words.
    ASSERT_TRUE(Localization::SetLanguage("Eng"));
    // The panel on screen is still the one loaded for the last language in the list. No scene is
    // reloaded and no frame is stepped after the switch to English, so its labels must follow the
    // language by themselves.
    EXPECT_EQ(Text("GameOverCanvas/Panel/Title"), "GAME OVER");
    EXPECT_EQ(Text("GameOverCanvas/Panel/ContinueLeft"), "Continue Left: 1");
}

TEST_F(EndPanelsInSceneTest, TheClearTallyAndTheAllClearSpeakTheLanguageBeingPlayed) {
    struct Case {
        const char* scene;
        int stage;
    };
    for (const char* language : kLanguages) {
        // An ordinary clear, a time-attack clear with its extra clock line, and the last stage,
        // which alone goes on to the all-clear content.
        for (const Case& c : {Case{"GameScene", 1}, Case{"GameScene_Attack", 1}, Case{"GameScene", 40}}) {
            SCOPED_TRACE(std::string(language) + " " + c.scene + " stage " + std::to_string(c.stage));
            ASSERT_TRUE(Localization::SetLanguage(language));
            // Set again for each case so that the figure starts at 100. With nothing caught it
            // must still read 100 once the tally and count-down are over.
            CommonDefine::SetFoodBank(100);
            const bool attack = std::string(c.scene) == "GameScene_Attack";
            // The mode is the facade's, as the title sets it.
            if (!_facade.IsAlive()) {
                engine::GameObject* kept = engine::GameObject::Create("AdsvertMachine");
                _rt->world.DontDestroyOnLoad(*kept);
                _facade = kept->AddComponent<finbite_test::FakeFacade>();
            }
            _facade->mode = attack ? game::GameMode::TimeAttack : game::GameMode::Normal;
            game::GameUIManager& hud = Loaded(c.scene, c.stage);
            hud.ShowGameClear();
            ASSERT_TRUE(RunUntil("GameClearCanvas/Panel"));
            auto* panel = At("GameClearCanvas").GetComponent<game::GameClearUI>();
            // The title and the tally played (an empty sea: nothing to count into the bank).
            for (int i = 0; i < 900 && !panel->shouldUpdate(); ++i) _rt->StepFrames(1);
            ASSERT_TRUE(panel->shouldUpdate());
            // Two more seconds after the count-down begins let the figures settle before they are
            // read.
            _rt->StepFrames(120);
            EXPECT_EQ(Text("GameClearCanvas/Panel/Normal/Title"), Localization::Get("StageClear"));
            EXPECT_EQ(Text("GameClearCanvas/Panel/Normal/FoodBank"),
                      engine::TextFormat::Format(Localization::Get("FoodBank"), 100));
            EXPECT_EQ(At("GameClearCanvas/Panel/Normal/TimeAttackClock").activeInHierarchy(), attack);
            // Time attack must show one text more, as its clock line is visible.
            ExpectShownTextsRead("GameClearCanvas", language, attack ? 4 : 3);
            if (c.stage < CommonDefine::Max_Stage) continue;
            panel->ContinueGameClearTouched();
            // The content has to change within the tap itself, before another frame runs. The
            // texts are read one frame later.
            ASSERT_TRUE(At("GameClearCanvas/Panel/AllClear").activeInHierarchy());
            _rt->StepFrames(1);
            EXPECT_EQ(Text("GameClearCanvas/Panel/AllClear/Title"), Localization::Get("Congratulations"));
            ExpectShownTextsRead("GameClearCanvas", language, 2);
        }
    }
}

}  // namespace

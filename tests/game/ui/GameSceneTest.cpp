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
#include "engine/ui/Localization.h"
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
#include "game/ui/ingame/ButtonsController.h"
#include "game/ui/ingame/GameClearUI.h"
#include "game/ui/ingame/GameUIManager.h"
#include "game/ui/menus/TutorialManager.h"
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
        engine::Localization::Reset();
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
    // The game's own stage content scene `name` in the place of "Game_1".
    void UseStageScene(const std::string& name) {
        std::filesystem::create_directories(_folder / "Scenes");
        // From the game's own assets, not from the folder put in front of them.
        engine::Resources::SetRoots(_assetRoots);
        const auto file = engine::Resources::FindAsset("Scenes/" + name + ".json");
        ASSERT_TRUE(file) << name;
        std::filesystem::copy_file(*file, _folder / "Scenes" / "Game_1.json",
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::filesystem::path> roots{_folder.Path()};
        roots.insert(roots.end(), _assetRoots.begin(), _assetRoots.end());
        engine::Resources::SetRoots(roots);
    }
    void ExpectTutorialText(const std::string& stageScene, bool canInhale);
    // The smallest window the desktop game opens is 800 x 450: 0.6 pixel per interface unit. Our font's
    // capitals and digits stand 0.714 of its size, so a text of fontSize f under scale s shows capitals
    // of f x s x shrink x 0.6 x 0.714 pixels. Every text a player reads must reach about 12 px there.
    void ExpectEveryTextReadable();
    // Loads the interface scene and runs two frames (the stage content scene loads in between).
    GameUIManager& Loaded(const std::string& scene = "GameScene") {
        const bool loaded = engine::SceneManager::LoadScene(scene);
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
    // The clear panel's buttons are the panel's own: it knows the last stage.
    auto* clearPanel = At("GameClearCanvas").GetComponent<game::GameClearUI>();
    ASSERT_NE(clearPanel, nullptr);
    for (const auto& [path, method] : {std::pair{"GameClearCanvas/Panel/Normal/BtnNext", "ContinueGameClearTouched"},
                                       std::pair{"GameClearCanvas/Panel/Normal/BtnHome", "SelectTouched"},
                                       std::pair{"GameClearCanvas/Panel/AllClear/BtnTitle", "SelectTouched"}}) {
        auto* button = At(path).GetComponent<engine::UIButton>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_EQ(button->onClick.size(), 1u) << path;
        EXPECT_EQ(button->onClick[0].method, method) << path;
        auto receiver = button->onClick[0].FindReceiver();
        ASSERT_TRUE(receiver) << path;
        EXPECT_EQ(*receiver, clearPanel) << path;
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
    // The titles are keyed: each shows its text of the table once its label is drawn.
    for (const auto& [path, text] : {std::pair{"GameOverCanvas/Panel/Title", "GAME OVER"},
                                     std::pair{"GameClearCanvas/Panel/Normal/Title", "STAGE CLEAR!"}}) {
        const auto* title = At(path).GetComponent<engine::UILabel>();
        ASSERT_NE(title, nullptr) << path;
        EXPECT_EQ(engine::Localization::Get(title->key), text) << path;
    }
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


void GameSceneTest::ExpectEveryTextReadable() {
    constexpr float kPixelsPerUnit = 450.f / 750.f;
    constexpr float kCapitalHeight = 0.714f;
    constexpr float kSmallestCapitals = 12.f;
    auto* root = _rt->world.FindObjectOfType<engine::UIRoot>(true);
    ASSERT_NE(root, nullptr);
    int checked = 0;
    for (engine::UILabel* label : root->gameObject().GetComponentsInChildren<engine::UILabel>(true)) {
        if (label->text.empty()) continue;
        // The time-attack count stays hidden on an ordinary stage, where it holds a goal nobody reaches.
        if (!label->transform().parent()->gameObject().activeSelf() && label->gameObject().name == "Label" &&
            label->transform().parent()->gameObject().name == "Count")
            continue;
        const float scale = label->transform().lossyScale().y / root->transform().lossyScale().y;
        const float capitals = label->fontSize * scale * label->shrinkFactor() * kPixelsPerUnit * kCapitalHeight;
        EXPECT_GE(capitals, kSmallestCapitals)
            << label->gameObject().path() << " \"" << label->text << "\" shows " << capitals << " px";
        ++checked;
    }
    EXPECT_GE(checked, 12) << "the interface's labels were found";
}

TEST_F(GameSceneTest, NoTextAPlayerReadsIsSmallerThanTwelvePixelsInTheSmallestWindow) {
    UseStageScene("Game_1");
    for (const char* scene : {"GameScene", "GameScene_Attack"}) {
        SCOPED_TRACE(scene);
        Loaded(scene);
        // Each panel shown once, so every label takes the text it shows.
        auto* tutorial = _rt->world.FindObjectOfType<game::TutorialManager>(true);
        ASSERT_NE(tutorial, nullptr);
        tutorial->gameObject().SetActive(true);
        _rt->StepFrames(1);
        ExpectEveryTextReadable();
    }
}

// Every text of the stage's own interface (the bars, the pause panel, the tutorial, the buttons) comes from
// the language table: played in Thai, no English word is left on it, every keyed label shows its text,
// and each language stays readable in the smallest window.
TEST_F(GameSceneTest, TheStagesInterfaceSpeaksTheLanguageBeingPlayedAndStaysReadableInEach) {
    UseStageScene("Game_1");
    CommonDefine::SetCurrentStage(1);
    ASSERT_EQ(engine::Localization::knownLanguages(), (std::vector<std::string>{"Eng", "Indo", "Thai", "Viet"}));
    for (const char* language : {"Eng", "Indo", "Thai", "Viet"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(engine::Localization::SetLanguage(language));
        GameUIManager& hud = Loaded();
        // Every panel and line shown, so each label holds the text a player would read.
        At("OptionPanel").SetActive(true);
        At("TutorialPanel").SetActive(true);
        hud.UpdateFrenzyText(2, 14);
        _rt->StepFrames(1);
        ExpectEveryTextReadable();

        std::vector<engine::UILabel*> labels;
        for (const char* part : {"HUD", "Controls", "ItemButtons", "OptionPanel", "TutorialPanel"})
            for (engine::UILabel* l : At(part).GetComponentsInChildren<engine::UILabel>(true)) labels.push_back(l);
        ASSERT_GE(labels.size(), 10u);
        for (engine::UILabel* label : labels) {
            const std::string where = label->gameObject().path() + " \"" + label->text + "\"";
            if (!label->key.empty()) {
                EXPECT_TRUE(engine::Localization::Exists(label->key)) << where;
                EXPECT_EQ(label->text, engine::Localization::Get(label->key)) << where;
            }
            if (std::string(language) != "Thai") continue;
            // Two Latin letters in a row are an English word (a count such as "x1" is not).
            for (std::size_t i = 0; i + 1 < label->text.size(); ++i) {
                const auto latin = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
                if (latin(label->text[i]) && latin(label->text[i + 1])) {
                    ADD_FAILURE() << where << " is not in Thai";
                    break;
                }
            }
        }
        EXPECT_EQ(At("OptionPanel/StageName").GetComponent<engine::UILabel>()->text,
                  engine::Localization::Get("StageTitle_1"));
        EXPECT_EQ(At("TutorialPanel/MenuText").GetComponent<engine::UILabel>()->text,
                  engine::Localization::Get("TutorialWithoutInhale"))
            << "the first skin has no inhale";
        EXPECT_EQ(At("HUD/FrenzyLines/Line_1").GetComponent<engine::UILabel>()->text,
                  engine::Localization::Get("Madness"));
    }
}

// A picture drawn whole (not sliced into borders and middle, not a bar's fill) keeps the proportions of its
// art: a round button drawn narrower than tall, or a pill squeezed square, reads as broken art.
TEST_F(GameSceneTest, TheStagesInterfaceDrawsNoPictureOutOfItsProportions) {
    WithEmptyStageScene();
    // The growth bar keeps the stage's own fish: stage 1 has a tall butterflyfish, 15 a long barracuda and
    // 17 a lionfish with its fins spread.
    for (const char* empty : {"Game_15.json", "Game_17.json"})
        finbite_test::WriteFile(_folder / "Scenes" / empty, R"({"objects": []})");
    struct Case {
        const char* scene;
        int stage;
    };
    for (const Case& c : {Case{"GameScene", 1}, Case{"GameScene_Attack", 1}, Case{"GameScene", 15},
                          Case{"GameScene_Attack", 17}}) {
        SCOPED_TRACE(std::string(c.scene) + " on stage " + std::to_string(c.stage));
        CommonDefine::SetCurrentStage(c.stage);
        Loaded(c.scene);
        int checked = 0;
        for (const char* part : {"HUD", "Controls", "ItemButtons", "OptionPanel", "TutorialPanel", "GameOverCanvas",
                                 "GameClearCanvas"}) {
            for (engine::UISprite* sprite : At(part).GetComponentsInChildren<engine::UISprite>(true)) {
                if (!sprite->sprite || sprite->type != engine::UISpriteType::Simple) continue;
                const glm::vec3 scale = sprite->transform().lossyScale();
                const float drawn = sprite->width * scale.x / (sprite->height * scale.y);
                const float art = sprite->sprite->width() / sprite->sprite->height();
                EXPECT_NEAR(drawn / art, 1.f, 0.1f)
                    << sprite->gameObject().path() << " draws " << sprite->spriteName() << " at " << sprite->width
                    << " x " << sprite->height;
                ++checked;
            }
        }
        EXPECT_GE(checked, 20);
    }
}

// A text on a framed button (a sliced frame such as the tutorial's control choices) is written on the
// frame's light middle, not over its ring: the ring takes about the outer half of the slice border.
TEST_F(GameSceneTest, ATextOnAFramedButtonStaysOffTheFramesRing) {
    WithEmptyStageScene();
    for (const char* language : {"Eng", "Indo", "Thai", "Viet"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(engine::Localization::SetLanguage(language));
        Loaded();
        At("OptionPanel").SetActive(true);
        At("TutorialPanel").SetActive(true);
        _rt->StepFrames(1);
        int checked = 0;
        for (const char* part : {"OptionPanel", "TutorialPanel"}) {
            for (engine::UILabel* label : At(part).GetComponentsInChildren<engine::UILabel>(true)) {
                if (label->text.empty()) continue;
                engine::UISprite* frame = nullptr;
                for (engine::Transform* t = label->transform().parent(); t && !frame; t = t->parent())
                    if (auto* s = t->gameObject().GetComponent<engine::UISprite>();
                        s && s->type == engine::UISpriteType::Sliced)
                        frame = s;
                if (!frame || frame->gameObject().name == part) continue;  // the panel's own backdrop
                // The text's box (its width, its capitals' height) in the frame's own units.
                const float scale = label->transform().lossyScale().y / frame->transform().lossyScale().y;
                const glm::vec3 centre = frame->transform().InverseTransformPoint(label->worldCenter());
                const glm::vec2 half = glm::vec2(label->printedSize().x, label->fontSize * 0.714f) *
                                       (0.5f * scale * label->shrinkFactor());
                const glm::vec4 r = frame->localRect();
                const glm::vec4 ring = frame->border * 0.5f;  // left, bottom, right, top
                const std::string where = label->gameObject().path() + " \"" + label->text + "\"";
                EXPECT_GE(centre.x - half.x, r.x + ring.x) << where;
                EXPECT_GE(centre.y - half.y, r.y + ring.y) << where;
                EXPECT_LE(centre.x + half.x, r.z - ring.z) << where;
                EXPECT_LE(centre.y + half.y, r.w - ring.w) << where;
                ++checked;
            }
        }
        EXPECT_GE(checked, 2) << "the tutorial's two choices";
    }
}

// The flying score numbers are copies of a template laid out beside the score counter: a number flies to
// the counter itself and the counter shows the new total the moment it lands.
TEST_F(GameSceneTest, AFlyingScoreLandsOnTheCounterAndTheCounterUpdatesAsItLands) {
    CommonDefine::SetCurrentStage(1);
    UseStageScene("Game_1");
    GameUIManager& hud = Loaded();
    ASSERT_EQ(hud.GetScoreText()->transform().parent(), hud.GetLabelScore()->transform().parent())
        << "the numbers and the counter share one space";
    auto* stage = _rt->world.FindObjectOfType<game::GameManager>();
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->LblScore.get(), hud.GetLabelScore());

    stage->AddScore(game::FishSize::Small, glm::vec3(-3.f, -2.f, 0.f));
    engine::UILabel* counter = hud.GetLabelScore();
    engine::Transform* top = counter->transform().parent();
    const auto flying = [&]() -> engine::UILabel* {
        for (engine::UILabel* l : top->gameObject().GetComponentsInChildren<engine::UILabel>())
            if (l != counter && l->text == "+10" && l->gameObject().activeInHierarchy()) return l;
        return nullptr;
    };
    ASSERT_NE(flying(), nullptr);
    glm::vec3 last{};
    int frames = 0;
    while (flying() && frames < 200) {
        last = flying()->transform().position();
        EXPECT_EQ(counter->text, "0") << "the counter waits for the number, frame " << frames;
        _rt->StepFrames(1);
        ++frames;
    }
    EXPECT_EQ(counter->text, "10");
    // Where it landed: on the counter's digits (the counter's left edge plus the first digits).
    const glm::vec3 digits = counter->transform().position();
    EXPECT_NEAR(last.x, digits.x + 40.f, 30.f);
    EXPECT_NEAR(last.y, digits.y, 30.f);
}

// The tutorial only promises what the fish being played can do: the first skin has no inhale, the second
// has. (One stage content per test: a loaded scene file is read once per run of a test.)
void GameSceneTest::ExpectTutorialText(const std::string& stageScene, bool canInhale) {
    CommonDefine::SetCurrentStage(1);
    UseStageScene(stageScene);
    Loaded();
    // The player drops in, the tutorial opens.
    auto* tutorial = _rt->world.FindObjectOfType<game::TutorialManager>(true);
    ASSERT_NE(tutorial, nullptr);
    for (int f = 0; f < 200 && !tutorial->gameObject().activeSelf(); ++f) _rt->StepFrames(1);
    ASSERT_TRUE(tutorial->gameObject().activeSelf());
    const std::string text = tutorial->MenuText->GetComponent<engine::UILabel>()->text;
    EXPECT_EQ(text.find("inhale") != std::string::npos, canInhale) << text;
    EXPECT_NE(text.find("Eat fish"), std::string::npos) << text;
    ExpectEveryTextReadable();
}

TEST_F(GameSceneTest, TheTutorialPromisesNoInhaleToTheFirstSkin) { ExpectTutorialText("Game_1", false); }

TEST_F(GameSceneTest, TheTutorialTellsTheSecondSkinOfItsInhale) { ExpectTutorialText("Game_1_Skin2", true); }

TEST_F(GameSceneTest, TheTimeAttackInterfaceIsTheStagesWithItsClockInTheTopBarsSpace) {
    WithEmptyStageScene();
    GameUIManager& hud = Loaded("GameScene_Attack");
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
    EXPECT_FALSE(At("OptionPanel").activeSelf());
    EXPECT_NE(_rt->world.FindObjectOfType<game::ButtonsController>(true), nullptr);
    EXPECT_NE(_rt->world.FindObjectOfType<game::UIJoyStick>(true), nullptr);
    EXPECT_NE(hud.GameOverCanvas.get(), nullptr);
    // A starfish's "+5" flies to the clock's local position: the clock stands in the top bar's space.
    EXPECT_EQ(At("AttackClock").transform().position(), hud.TopUI->transform().position());
    EXPECT_EQ(At("AttackClock/Time").GetComponent<engine::UILabel>()->text, "01:30");
}
}  // namespace

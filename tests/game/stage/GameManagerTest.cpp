/*
 * Drives the stage manager through whole scenes and checks what it tells the parts around it. A
 * test writes a scene as JSON, loads it and usually steps one frame so that the start step has
 * run, then calls the manager and compares its state with what was recorded. Fake player, fish,
 * HUD, effects, leaderboard and spawner components count or list the calls they receive, while
 * sounds, vibrations and opened links are read back from the trace. Facade, transition and effects
 * template must be in place before the scene loads if the manager is to meet them at creation.
 * Reading the trace or the log also empties it, so each check covers what happened since the last
 * one.
 */
#include "game/stage/GameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/stage/IStageEffects.h"
#include "game/stage/IStageFacade.h"
#include "game/stage/IStageFish.h"
#include "game/stage/IStageHud.h"
#include "game/stage/IStageLeaderboard.h"
#include "game/stage/IStagePlayer.h"
#include "game/stage/IStageSpawner.h"
#include "game/stage/IStageTransition.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"
#include "tests/engine/audio/SoundFiles.h"
#include "tests/engine/store/TempFolder.h"
#include "tests/game/DrawSeeds.h"
#include "tests/game/stage/StageServiceFakes.h"

using engine::Color;
using engine::Debug;
using engine::GameObject;
using engine::Trace;
using game::CommonDefine;
using game::FishSize;
using game::GameManager;
using game::GameMode;
using game::ItemType;
using finbite_test::FakeFacade;
using finbite_test::FakeTransition;
using nlohmann::json;

// ---- stand-ins for the stage's other parts, each implementing the interface the stage manager calls ----

class FakePlayer : public engine::Behaviour, public game::IStagePlayer {
public:
    // The names given here are the keys a scene file may set on the component, so a test can write
    // "size": "Normal" or "hasMermaid": true and have the value in place before the manager's
    // start step.
    static void Reflect(engine::TypeInfo<FakePlayer>& t) {
        t.Field("size", &FakePlayer::size).Field("hasMermaid", &FakePlayer::hasMermaid);
    }
    FishSize size = FishSize::Small;
    bool hasMermaid = false;
    // Plain call counters. They live on the component, so a newly loaded scene starts again from
    // zero.
    int revived = 0, cleared = 0, mermaidAsked = 0;

    // A loss switches the player's object off, so reviving has to switch it on again, or the
    // manager would go on with an inactive player.
    void Revive() override {
        ++revived;
        gameObject().SetActive(true);
    }
    void Clear() override { ++cleared; }
    // The answer decides how a clear goes on: true keeps the water looping and brings the
    // mermaid's sound, false lets the manager silence everything.
    bool ShowMermaid() override {
        ++mermaidAsked;
        return hasMermaid;
    }
    FishSize SizeOfFish() const override { return size; }
};

// A fish that stays where it is put: GoOutSide only counts, so a change of position seen in a test
// comes from the manager's push and not from the fish.
class FakeFish : public engine::Behaviour, public game::IStageFish {
public:
    static void Reflect(engine::TypeInfo<FakeFish>& t) { t.Field("size", &FakeFish::size); }
    FishSize size = FishSize::Small;
    int wentOut = 0;
    void GoOutSide() override { ++wentOut; }
    FishSize SizeOfFish() const override { return size; }
};

// Builds its own parts, as the real HUD has them in its scene.
class FakeHud : public engine::Behaviour, public game::IStageHud {
public:
    static void Reflect(engine::TypeInfo<FakeHud>&) {}
    // These parts are handed out by raw pointer through the getters below. The refs are filled in
    // Awake, so before that the getters have no part to give.
    engine::Ref<engine::UILabel> labelScore, scoreText;
    engine::Ref<engine::UISprite> warning, growth;
    engine::Ref<GameObject> arrow;
    // One list for the forwarded calls, with their arguments in the text, so a test can compare
    // content and order at once. The getters leave no entry.
    std::vector<std::string> calls;

    // The parts are made in Awake rather than in the start step, because the manager's own start
    // step already asks for them and passes them on to the effects.
    void Awake() override {
        GameObject* label = GameObject::Create("LabelScore", &transform());
        // A position far from the player and from the origin, so a score effect that flies to
        // (300, 200, 0) can only have taken its target from this label.
        label->transform().SetLocalPosition({300.f, 200.f, 0.f});
        labelScore = label->AddComponent<engine::UILabel>();
        scoreText = GameObject::Create("ScoreText", &transform())->AddComponent<engine::UILabel>();
        warning = GameObject::Create("Warning", &transform())->AddComponent<engine::UISprite>();
        growth = GameObject::Create("Growth", &transform())->AddComponent<engine::UISprite>();
        arrow = GameObject::Create("Arrow", &transform());
    }
    void AddListener() override { calls.push_back("AddListener"); }
    // The flag becomes part of the text, so showing the panel reads "ShowGameOver 1" and hiding it
    // "ShowGameOver 0", and a test can count one without the other.
    void ShowGameOver(bool value) override { calls.push_back(std::string("ShowGameOver ") + (value ? "1" : "0")); }
    void ShowGameClear() override { calls.push_back("ShowGameClear"); }
    void CheckShowTutorial() override { calls.push_back("CheckShowTutorial"); }
    // std::to_string prints a float with six decimals, so 0.5 is stored as "0.500000". An expected
    // value has to be built the same way.
    void UpdateAbilityProcess(float value) override { calls.push_back("UpdateAbilityProcess " + std::to_string(value)); }
    void UpdateFrenzyText(int frenzyLevel, int currentLevel) override {
        calls.push_back("UpdateFrenzyText " + std::to_string(frenzyLevel) + " " + std::to_string(currentLevel));
    }
    engine::UILabel* GetLabelScore() const override { return labelScore.get(); }
    engine::UILabel* GetScoreText() const override { return scoreText.get(); }
    engine::UISprite* GetWarningText() const override { return warning.get(); }
    GameObject* GetArrowObj() const override { return arrow.get(); }
    engine::UISprite* GetSliderGrownth() const override { return growth.get(); }
};

// One recorded effect, wide enough for the arguments of each operation. Fields an operation
// doesn't have keep their defaults, so a score of 0 or an empty text may just mean that the
// operation carries none.
struct EffectCall {
    std::string op;
    glm::vec3 from{0.f}, to{0.f};
    int score = 0;
    FishSize size = FishSize::Small;
    std::string text;
    Color color;
    float scale = 0.f;
};

class FakeEffects : public engine::Behaviour, public game::IStageEffects {
public:
    static void Reflect(engine::TypeInfo<FakeEffects>&) {}
    engine::UILabel* scoreText = nullptr;
    engine::UISprite* warningImg = nullptr;
    GameObject* warningArrow = nullptr;
    // All operations share this list, so the order between different effects, such as the score
    // text before the eat particle, can be checked by index.
    std::vector<EffectCall> calls;

    void SetScoreText(engine::UILabel* text) override { scoreText = text; }
    void SetWarningText(engine::UISprite* img, GameObject* arrow) override {
        warningImg = img;
        warningArrow = arrow;
    }
    // Keeps the target's name instead of its pointer, so the record stays readable after the
    // target is gone. A null target is recorded as an empty name.
    void AddWarningMark(engine::Transform* target) override {
        EffectCall& c = Record("AddWarningMark");
        c.text = target ? target->gameObject().name : "";
    }
    void AddParticleEat(glm::vec3 atPos) override { Record("AddParticleEat").from = atPos; }
    void AddParticlePearl(glm::vec3 atPos) override { Record("AddParticlePearl").from = atPos; }
    void AddEffectScoreFrom(glm::vec3 from, glm::vec3 to, int score, FishSize sizeofFish) override {
        EffectCall& c = Record("AddEffectScoreFrom");
        c.from = from;
        c.to = to;
        c.score = score;
        c.size = sizeofFish;
    }
    void AddTextEffect(glm::vec3 from, const std::string& text, Color color, float scale) override {
        EffectCall& c = Record("AddTextEffect");
        c.from = from;
        c.text = text;
        c.color = color;
        c.scale = scale;
    }
    void AddTextEffectTo(glm::vec3 from, glm::vec3 to, const std::string& text, float factorScale) override {
        EffectCall& c = Record("AddTextEffectTo");
        c.from = from;
        c.to = to;
        c.text = text;
        c.scale = factorScale;
    }
    void AddTextEffectFadeTo(glm::vec3 from, glm::vec3 to, const std::string& text, Color color,
                             float factorScale) override {
        EffectCall& c = Record("AddTextEffectFadeTo");
        c.from = from;
        c.to = to;
        c.text = text;
        c.color = color;
        c.scale = factorScale;
    }

private:
    // Appends an empty entry and returns it for the caller to fill in. The reference points into
    // the vector, so it must be used up before the next call, whose growth may move the entries.
    EffectCall& Record(std::string op) {
        calls.emplace_back();
        calls.back().op = std::move(op);
        return calls.back();
    }
};

class FakeLeaderboard : public engine::Behaviour, public game::IStageLeaderboard {
public:
    static void Reflect(engine::TypeInfo<FakeLeaderboard>&) {}
    int shown = 0;
    void ShowLeaderboard() override { ++shown; }
};

class FakeSpawner : public engine::Behaviour, public game::IStageSpawner {
public:
    static void Reflect(engine::TypeInfo<FakeSpawner>&) {}
    // Tells the spawners apart when read together with the object's name: 1 for a spawner the
    // manager reached, 0 for one it left alone.
    int fetched = 0;
    void Fetch() override { ++fetched; }
};

// Registration ties each class to the name that scene and template files give as "type". Without
// the line for a class, a scene that names it could not create the component.
FINBITE_REGISTER_COMPONENT(FakePlayer)
FINBITE_REGISTER_COMPONENT(FakeFish)
FINBITE_REGISTER_COMPONENT(FakeHud)
FINBITE_REGISTER_COMPONENT(FakeEffects)
FINBITE_REGISTER_COMPONENT(FakeFacade)
FINBITE_REGISTER_COMPONENT(FakeTransition)
FINBITE_REGISTER_COMPONENT(FakeLeaderboard)
FINBITE_REGISTER_COMPONENT(FakeSpawner)

namespace {

// 8 kHz, 8-bit mono clips of `ms` milliseconds.
std::string Wav(std::uint32_t ms) {
    // At 8000 samples a second and one byte a sample, a millisecond takes 8 bytes: 100 ms gives
    // 800 bytes of data and 60000 ms gives 480000.
    finbite_test::WavSpec w;
    w.rate = 8000;
    w.bits = 8;
    w.dataBytes = 8 * ms;
    return finbite_test::MakeWav(w);
}

// A stage content scene: the stage manager (at x = 1) with its four markers under a moved parent, the
// player at (2, 1), the HUD, and the given extra nodes.
std::string StageScene(const std::string& extraNodes = "", const std::string& managerChildren = "") {
    // Tests edit this text by searching for exact pieces such as "[-12, 0]", "[8, 0]" and {"type":
    // "FakePlayer"} and replacing a fixed number of characters, so a change of spacing or numbers
    // here must be repeated there. The comma before extraNodes is added only when there are any,
    // since JSON allows no trailing comma. With the parent at (0.5, -1), the left marker ends up
    // at world x -11.5 and the top one at y 5.
    return R"({"objects": [
      {"name": "GameManager", "transform": {"position": [1, 0, 0]},
       "components": [{"type": "GameManager", "_limitLeft": "/Limits/Left", "_limitRight": "/Limits/Right",
                       "_limitTop": "/Limits/Top", "_limitBottom": "/Limits/Bottom", "_playerController": "/Player"}],
       "children": [)" + managerChildren + R"(]},
      {"name": "Limits", "transform": {"position": [0.5, -1]}, "children": [
        {"name": "Left", "transform": {"position": [-12, 0]}},
        {"name": "Right", "transform": {"position": [8, 0]}},
        {"name": "Top", "transform": {"position": [0, 6]}},
        {"name": "Bottom", "transform": {"position": [0, -4]}}]},
      {"name": "Player", "tag": "Player", "transform": {"position": [2, 1]}, "components": [{"type": "FakePlayer"}]},
      {"name": "Hud", "components": [{"type": "FakeHud"}]})" +
           (extraNodes.empty() ? "" : "," + extraNodes) + "]}";
}

// A root node with a FakeFish on it. The size is written as the enum's name and read through
// reflection, and a false active flag gives a fish that searches over active objects pass by.
std::string FishNode(const std::string& name, const std::string& size, float x, float y, bool active = true) {
    return R"({"name": ")" + name + R"(", "tag": "Fish", "active": )" + (active ? "true" : "false") +
           R"(, "transform": {"position": [)" + std::to_string(x) + "," + std::to_string(y) +
           R"(]}, "components": [{"type": "FakeFish", "size": ")" + size + R"("}]})";
}

// Keeps the order of the records. A record without a "name" throws, which fails the test instead
// of passing over it.
std::vector<std::string> Names(const std::vector<json>& records) {
    std::vector<std::string> out;
    for (const json& r : records) out.push_back(r.at("name").get<std::string>());
    return out;
}

// Each comparison adds 0 or 1, so a name that isn't there gives 0.
int CountOf(const std::vector<std::string>& names, const std::string& name) {
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

// Gives each test its own folder, database and runtime. The folder serves as the resource root and
// also holds the scenes and the saved values, so files a test writes with Write are found by the
// engine with no further set-up.
class GameManagerTest : public ::testing::Test {
protected:
    // The runtime already exists here, because it is a member with an initializer. What is reset
    // is state held outside the test object: clock, singletons, events, clip cache and listener
    // pause would otherwise carry over from the test before.
    void SetUp() override {
        engine::Time::Reset();
        Debug::SetEcho(false);
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::AudioClip::ClearCache();
        engine::AudioListener::SetPause(false);
        ASSERT_TRUE(engine::Prefs::Open(_folder / "prefs.db"));
        // Short effects end within a frame or two; the music and the ambience outlast every test.
        for (const char* name : {"SE_Eat_Small", "SE_Eat_Normal", "SE_Eat_Big", "SE_Eat_Before", "SE_Button",
                                 "SE_GameOver", "SE_Mermaid", "SE_SchoolEat", "SE_Fail"})
            Write("Resources/Audios/" + std::string(name) + ".wav", Wav(100));
        for (const char* name : {"SE_WaterFlow", "BGM_Game_1", "BGM_Game_2", "BGM_Game_3", "BGM_BonusStage"})
            Write("Resources/Audios/" + std::string(name) + ".wav", Wav(60000));
        engine::Resources::SetRoots({_folder.Path()});
        // Scenes are loaded by name from this list. "Empty" is there so that a test can leave the
        // stage and see what goes with it.
        _rt->scenes.SetBuildList({"Game_1", "Empty"});
        Write("Scenes/Empty.json", R"({"objects": []})");
        // Drops what the set-up itself has logged or traced, so a test begins with both empty.
        Trace::Clear();
        Debug::TakeLines();
    }
    void TearDown() override {
        // The runtime goes first, taking the world and its components with it while the
        // singletons, the database and the resource roots they may still use are there. The rest
        // is taken down after that.
        _rt.reset();
        game::SingletonRegistry::ResetAll();
        CommonDefine::ResetEvents();
        engine::Prefs::Close();
        engine::AudioClip::ClearCache();
        engine::Resources::SetRoots({});
        Trace::Clear();
        Debug::TakeLines();
        Debug::SetEcho(true);
    }

    // Creates the folders on the way, so a caller can name a file at any depth. Writing the same
    // path again replaces the file, which is how tests load different contents as "Game_1".
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((_folder / relative).parent_path());
        finbite_test::WriteFile(_folder / relative, text);
    }
    // Must run before Load, because the manager copies the template while it is being created.
    // Without the template Effects() on the manager is null and the stage runs without effects.
    // The template is inactive on purpose, so a test can see that the copy was switched on.
    void WithEffectsTemplate() {
        Write("Resources/Prefaps/EffectManager.json",
              R"({"name": "EffectManager", "active": false, "components": [{"type": "FakeEffects"}]})");
    }
    // The facade lives on a kept object, as the app-wide service does.
    FakeFacade& WithFacade() {
        // Kept objects survive LoadScene, so a facade made before Load is still there when the
        // stage is created and receives its entry event. It also outlives the stage, so a test
        // that loads several stages with one facade each has to destroy it by hand.
        GameObject* g = GameObject::Create("AdsvertMachine");
        _rt->world.DontDestroyOnLoad(*g);
        return *g->AddComponent<FakeFacade>();
    }

    // Loads the stage scene (creation steps run) without starting it.
    GameManager& Load(const std::string& scene) {
        // Writes the text over the stage's scene file and loads it. Creation has run when this
        // returns but the start step has not, so a test can still set flags or look at the state
        // in between.
        Write("Scenes/Game_1.json", scene);
        const bool loaded = engine::SceneManager::LoadScene("Game_1");
        EXPECT_TRUE(loaded);
        // A scene that fails to load is mostly a mistake in the JSON, so the log lines are turned
        // into test failures to show the reason.
        if (!loaded)
            for (const Debug::Line& line : Debug::TakeLines()) ADD_FAILURE() << line.text;
        GameManager* gm = _rt->world.FindObjectOfType<GameManager>();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }
    // Loads it and runs one frame, so every start step has run; the traces are emptied.
    GameManager& Started(const std::string& scene = StageScene()) {
        // The single frame runs the start steps. Clearing the trace afterwards removes the sounds
        // of creation, such as the water loop, so that SoundsPlayed reports the test's own. The
        // facade's events are not cleared here, so tests that compare them clear them first.
        GameManager& gm = Load(scene);
        _rt->StepFrames(1);
        Trace::Clear();
        return gm;
    }

    // Includes inactive objects, which matters after a loss, when the player's object is switched
    // off. Gives null when there is no such component.
    template <class T>
    T* Find() const {
        return _rt->world.FindObjectOfType<T>(true);
    }
    // The manager hands out the interface, and the cast gets back to the fake and its records. It
    // needs WithEffectsTemplate to have been called before the scene was loaded.
    FakeEffects& Effects(const GameManager& gm) const {
        auto* e = dynamic_cast<FakeEffects*>(gm.Effects());
        EXPECT_NE(e, nullptr);
        return *e;
    }
    game::SoundManager& Sound() const { return *game::Singleton<game::SoundManager>::Instance(); }
    // Lists the clips sounding right now, in the order of the sources, unlike SoundsPlayed, which
    // tells what was started. The looping water counts as an effect, while the music has a source
    // of its own and doesn't appear.
    std::vector<std::string> PlayingEffects() const {
        std::vector<std::string> out;
        for (const auto& s : Sound().audioSources())
            if (s->isPlaying()) out.push_back(s->clip()->name());
        return out;
    }
    // Taking the records removes them, so a second call reports only what was played after the
    // first. Tests that count sounds in a loop rely on that.
    std::vector<std::string> SoundsPlayed() const { return Names(Trace::Take(Trace::kSounds)); }
    // Warnings and errors in the log since the last call.
    std::vector<std::string> Complaints() const {
        // Information lines are dropped along with the rest of the log, since taking the lines
        // empties it whatever their level.
        std::vector<std::string> out;
        for (const Debug::Line& line : Debug::TakeLines())
            if (line.level != Debug::Level::Info) out.push_back(line.text);
        return out;
    }

    // Declared before the runtime so that it is built first and destroyed last: the files outlive
    // whatever may still have them open.
    finbite_test::TempFolder _folder;
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
};

// ---- creation and start ----

TEST_F(GameManagerTest, TheBoundsAndTheMiddleComeFromTheFourMarkersWorldPositions) {
    // In both pairs x is the lower bound: left then right, bottom then top. Left is -12 + 0.5 =
    // -11.5, right 8 + 0.5 = 8.5, bottom -4 - 1 = -5 and top 6 - 1 = 5. The middle is -11.5 + 20 /
    // 2 = -1.5. The manager's own position at x = 1 plays no part.
    GameManager& gm = Load(StageScene());
    // The markers' parent sits at (0.5, -1).
    EXPECT_FLOAT_EQ(gm.LimitHorizontal.x, -11.5f);
    EXPECT_FLOAT_EQ(gm.LimitHorizontal.y, 8.5f);
    EXPECT_FLOAT_EQ(gm.LimitVertical.x, -5.f);
    EXPECT_FLOAT_EQ(gm.LimitVertical.y, 5.f);
    EXPECT_FLOAT_EQ(gm.MiddlePoint, -1.5f);
}

TEST_F(GameManagerTest, TheMiddleIsHalfTheWidthRightOfTheLeftMarkerEvenWhenTheMarkersAreSwapped) {
    // Swapping puts left at 9 + 0.5 = 9.5 and right at -3 + 0.5 = -2.5. The width is taken as a
    // distance, 12, so the middle comes out at 9.5 + 6 = 15.5 and not at 3.5 between the markers.
    // The bounds are not put in order either.
    std::string scene = StageScene();
    scene.replace(scene.find("[-12, 0]"), 8, "[9, 0]");
    scene.replace(scene.find("[8, 0]"), 6, "[-3, 0]");
    GameManager& gm = Load(scene);
    EXPECT_FLOAT_EQ(gm.LimitHorizontal.x, 9.5f);
    EXPECT_FLOAT_EQ(gm.LimitHorizontal.y, -2.5f);
    EXPECT_FLOAT_EQ(gm.MiddlePoint, 9.5f + 12.f * 0.5f);
}

TEST_F(GameManagerTest, CreationStartsTheStageMusicTheLoopedWaterAndLogsTheEntry) {
    // Stage, facade and template are all set before Load, because creation already picks the
    // music, logs the entry and copies the template.
    CommonDefine::SetCurrentStage(6);
    FakeFacade& facade = WithFacade();
    WithEffectsTemplate();
    GameManager& gm = Load(StageScene());

    EXPECT_EQ(Sound().PlayingMusicName(), "BGM_Game_2");
    EXPECT_TRUE(Sound().musicSource->isPlaying());
    bool waterLooped = false;
    // The trace holds other sounds too, so the water is picked out by name. It has to be both
    // looped and really started, which a missing clip would prevent.
    for (const json& r : Trace::Take(Trace::kSounds))
        if (r.at("name") == "SE_WaterFlow") waterLooped = r.at("loop") == true && r.at("played") == true;
    EXPECT_TRUE(waterLooped);
    // The value is 1 on stage 6, so it marks that the event happened and isn't the stage number.
    EXPECT_EQ(facade.events, std::vector<std::string>{"InGame/EnterLevel=1"});

    // The effects manager is a copy of the template, active, under the stage manager.
    ASSERT_NE(gm.Effects(), nullptr);
    const GameObject& effects = Effects(gm).gameObject();
    EXPECT_TRUE(effects.activeSelf());
    EXPECT_EQ(effects.parentObject(), &gm.gameObject());
    EXPECT_EQ(effects.name, "EffectManager");
}

TEST_F(GameManagerTest, TheStartStepWiresTheHudAndAnnouncesTheStageManager) {
    CommonDefine::SetCurrentStage(13);
    WithEffectsTemplate();
    // The listener is added before the scene loads, so an announcement made too early, during
    // creation, would be caught by the check right after Load.
    std::vector<GameManager*> announced;
    CommonDefine::SpawnGameManager.Add([&](GameManager* gm) { announced.push_back(gm); });

    GameManager& gm = Load(StageScene());
    EXPECT_TRUE(announced.empty());  // the start step announces, not the creation
    // Both flags are raised between creation and the first frame to prove that the start step
    // lowers them, rather than their merely keeping their defaults.
    gm.IsGameEnd = true;
    gm.IsPlayingGame = true;
    _rt->StepFrames(1);

    EXPECT_EQ(announced, std::vector<GameManager*>{&gm});
    EXPECT_EQ(gm.CurrentStage(), 13);
    EXPECT_FALSE(gm.IsGameEnd);
    EXPECT_FALSE(gm.IsPlayingGame);
    FakeHud* hud = Find<FakeHud>();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(gm.UIManager(), hud);
    // The start step makes one recorded call to the HUD. The other parts are fetched through
    // getters, which is why they are checked by comparing pointers instead.
    EXPECT_EQ(hud->calls, std::vector<std::string>{"AddListener"});
    EXPECT_EQ(gm.LblScore.get(), hud->labelScore.get());
    FakeEffects& effects = Effects(gm);
    EXPECT_EQ(effects.scoreText, hud->scoreText.get());
    EXPECT_EQ(effects.warningImg, hud->warning.get());
    EXPECT_EQ(effects.warningArrow, hud->arrow.get());
    EXPECT_EQ(game::SceneSingleton<GameManager>::Instance(), &gm);
    EXPECT_EQ(gm.Player(), Find<FakePlayer>());
}

TEST_F(GameManagerTest, EveryStagePlaysTheMusicOfItsGroup) {
    // One running stage is enough for the whole table, because the manager reads the current stage
    // at each call and doesn't keep the music chosen at creation.
    GameManager& gm = Started();
    const std::vector<int> game2{6, 7, 11, 14, 18, 22, 26, 29};
    const std::vector<int> game3{3, 5, 10, 12, 17, 23, 27, 30};
    const std::vector<int> bonus{2, 8, 13, 16, 20, 24, 28, 32};
    const auto in = [](const std::vector<int>& list, int stage) {
        return std::find(list.begin(), list.end(), stage) != list.end();
    };
    for (int stage = 1; stage <= CommonDefine::Max_Stage; ++stage) {
        // The three lists share no stage, so the order of these tests doesn't matter. A stage in
        // none of them, such as 1, 4 or 33, falls through to BGM_Game_1.
        const std::string expected = in(game2, stage)   ? "BGM_Game_2"
                                     : in(game3, stage) ? "BGM_Game_3"
                                     : in(bonus, stage) ? "BGM_BonusStage"
                                                        : "BGM_Game_1";
        CommonDefine::SetCurrentStage(stage);
        EXPECT_EQ(gm.GetBgmNameByLevel(), expected) << "stage " << stage;
    }
    // Spot checks against the table as written, so a shared mistake in the lists above shows.
    const std::vector<std::pair<int, std::string>> spots{{33, "BGM_Game_1"}, {32, "BGM_BonusStage"},
                                                         {36, "BGM_Game_1"}, {39, "BGM_Game_1"},
                                                         {1, "BGM_Game_1"},  {30, "BGM_Game_3"},
                                                         {29, "BGM_Game_2"}};
    for (const auto& [stage, music] : spots) {
        CommonDefine::SetCurrentStage(stage);
        EXPECT_EQ(gm.GetBgmNameByLevel(), music) << "stage " << stage;
    }

    // The stage number changes under a running stage, and PlayBGMMusic has to replace the track
    // that is already playing.
    CommonDefine::SetCurrentStage(32);
    gm.PlayBGMMusic();
    EXPECT_EQ(Sound().PlayingMusicName(), "BGM_BonusStage");
    EXPECT_TRUE(Sound().musicSource->isPlaying());
}

// ---- scoring ----

TEST_F(GameManagerTest, EachSizeScoresTenTimesItsValuePlusOneAndFliesFromThePlayer) {
    // With the sizes numbered from 0, the points are 10 x (0 + 1) = 10 for Small up to 10 x (3 +
    // 1) = 40 for Monster, and the running total goes 10, 30, 60, 100.
    WithEffectsTemplate();
    GameManager& gm = Started();
    FakeEffects& effects = Effects(gm);
    const glm::vec3 player{2.f, 1.f, 0.f};
    const glm::vec3 label{300.f, 200.f, 0.f};

    const std::vector<std::pair<FishSize, int>> cases{
        {FishSize::Small, 10}, {FishSize::Normal, 20}, {FishSize::Big, 30}, {FishSize::Monster, 40}};
    int total = 0;
    for (const auto& [size, points] : cases) {
        // Cleared on each round so that the two expected effects stand at index 0 and 1.
        // SoundsPlayed empties itself in the same way, which is why one SE_Eat_Before is expected
        // each time.
        effects.calls.clear();
        gm.AddScore(size);
        total += points;
        EXPECT_EQ(gm.GetScore(), total);
        ASSERT_EQ(effects.calls.size(), 2u);
        EXPECT_EQ(effects.calls[0].op, "AddEffectScoreFrom");
        EXPECT_EQ(effects.calls[0].from, player);
        EXPECT_EQ(effects.calls[0].to, label);
        EXPECT_EQ(effects.calls[0].score, points);
        EXPECT_EQ(effects.calls[0].size, size);
        EXPECT_EQ(effects.calls[1].op, "AddParticleEat");
        EXPECT_EQ(effects.calls[1].from, player);
        EXPECT_EQ(CountOf(SoundsPlayed(), "SE_Eat_Before"), 1);
    }

    // From the eaten fish's position, the fury way.
    effects.calls.clear();
    // With a position given, both the score text and the particle start there instead of at the
    // player. The points are the same, 100 + 20 = 120, and the fish is the second Normal one in
    // the tally.
    gm.AddScore(FishSize::Normal, glm::vec3(-4.f, 3.f, 0.f));
    EXPECT_EQ(gm.GetScore(), total + 20);
    ASSERT_EQ(effects.calls.size(), 2u);
    EXPECT_EQ(effects.calls[0].from, glm::vec3(-4.f, 3.f, 0.f));
    EXPECT_EQ(effects.calls[1].from, glm::vec3(-4.f, 3.f, 0.f));
    EXPECT_EQ(gm.GetFishNumber(FishSize::Normal), 2);
}

TEST_F(GameManagerTest, APenaltyNeverTakesTheScoreBelowZeroAndShowsItsOwnValue) {
    WithEffectsTemplate();
    GameManager& gm = Started();
    FakeEffects& effects = Effects(gm);
    // 25 - 40 would be -15, so the score stops at 0, while the effect still shows the full -40
    // rather than the 25 that were really lost.
    gm.AddScore(25);
    gm.AddScore(-40);
    EXPECT_EQ(gm.GetScore(), 0);
    ASSERT_EQ(effects.calls.size(), 2u);
    EXPECT_EQ(effects.calls[1].op, "AddEffectScoreFrom");
    EXPECT_EQ(effects.calls[1].score, -40);
    EXPECT_EQ(effects.calls[1].size, FishSize::Small);
    EXPECT_EQ(effects.calls[1].from, glm::vec3(2.f, 1.f, 0.f));
    // No sound and no tally for a plain value.
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_EQ(gm.GetFishNumber(FishSize::Small), 0);

    // The score counts up from the zero it was held at, with no debt left from the penalty: 0 + 15
    // = 15, not 0.
    gm.AddScore(15);
    EXPECT_EQ(gm.GetScore(), 15);
    // Huge values saturate instead of wrapping round to a negative score.
    gm.AddScore(INT_MAX);
    // The score already stands at the limit, and 30 more must leave it there. This also covers the
    // overload by size, which must not add in a way of its own.
    gm.AddScore(FishSize::Big);
    EXPECT_EQ(gm.GetScore(), INT_MAX);
}

TEST_F(GameManagerTest, TheTalliesCountEachSizeAndIgnoreMonsters) {
    // The list holds three Small, one Normal, two Big and one Monster. CountFish changes only
    // tallies and sounds, so no effects template is needed.
    GameManager& gm = Started();
    const std::vector<FishSize> eaten{FishSize::Small, FishSize::Big,    FishSize::Small, FishSize::Normal,
                                      FishSize::Small, FishSize::Monster, FishSize::Big};
    for (FishSize s : eaten) gm.CountFish(s);
    EXPECT_EQ(gm.GetFishNumber(FishSize::Small), 3);
    EXPECT_EQ(gm.GetFishNumber(FishSize::Normal), 1);
    EXPECT_EQ(gm.GetFishNumber(FishSize::Big), 2);
    // Any other size reads the big tally; the monster added nothing to it.
    EXPECT_EQ(gm.GetFishNumber(FishSize::Monster), 2);

    _rt->StepFrames(30);  // the earlier meals' sounds are out of the way
    Trace::Clear();
    // Checked again by itself, because among the other meals a wrong sound for the monster could
    // hide behind theirs.
    gm.CountFish(FishSize::Monster);
    _rt->StepFrames(30);
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_EQ(gm.GetFishNumber(FishSize::Big), 2);
}

TEST_F(GameManagerTest, EachSizePlaysOneEatSoundPerWindowWhileEveryFishCounts) {
    // The first fish of a size closes that size's gate and schedules one sound 0.25 s later. Fish
    // that follow inside the window are counted but schedule nothing. Each size has its own gate,
    // so Small and Normal don't block each other.
    GameManager& gm = Started();
    for (int i = 0; i < 5; ++i) gm.CountFish(FishSize::Small);
    gm.CountFish(FishSize::Normal);
    gm.CountFish(FishSize::Normal);
    EXPECT_EQ(gm.GetFishNumber(FishSize::Small), 5);
    EXPECT_EQ(gm.GetFishNumber(FishSize::Normal), 2);

    _rt->StepFrames(10);  // inside the window: nothing yet
    EXPECT_TRUE(SoundsPlayed().empty());
    // These three raise the tally from 5 to 8 and neither start a second sound nor push the
    // pending one back, which the check ten frames later would show.
    for (int i = 0; i < 3; ++i) gm.CountFish(FishSize::Small);  // gate still closed

    _rt->StepFrames(10);  // past 0.25 s
    std::vector<std::string> sounds = SoundsPlayed();
    EXPECT_EQ(CountOf(sounds, "SE_Eat_Small"), 1);
    EXPECT_EQ(CountOf(sounds, "SE_Eat_Normal"), 1);
    EXPECT_EQ(sounds.size(), 2u);
    // The normal size's light vibration came with its sound, and only once.
    const std::vector<json> vibrations = Trace::Take(Trace::kVibrations);
    ASSERT_EQ(vibrations.size(), 1u);
    EXPECT_EQ(vibrations[0].at("durationsMs"), json::array({20}));
    EXPECT_EQ(gm.GetFishNumber(FishSize::Small), 8);

    // The gate is open again: the next meal schedules another sound.
    gm.CountFish(FishSize::Small);
    // Big vibrates for 40 ms where Normal had 20. Small is eaten in the same window and adds no
    // vibration, so one record is expected.
    gm.CountFish(FishSize::Big);
    _rt->StepFrames(20);
    sounds = SoundsPlayed();
    EXPECT_EQ(CountOf(sounds, "SE_Eat_Small"), 1);
    EXPECT_EQ(CountOf(sounds, "SE_Eat_Big"), 1);
    const std::vector<json> bigVibration = Trace::Take(Trace::kVibrations);
    ASSERT_EQ(bigVibration.size(), 1u);
    EXPECT_EQ(bigVibration[0].at("durationsMs"), json::array({40}));
}

TEST_F(GameManagerTest, APendingEatSoundDiesWithItsStage) {
    GameManager& gm = Started();
    // The sound is still pending when the scene is replaced. Thirty frames are well past its
    // delay, so silence means it was dropped with the stage and not that it is yet to come.
    gm.CountFish(FishSize::Small);
    ASSERT_TRUE(engine::SceneManager::LoadScene("Empty"));
    _rt->StepFrames(30);
    EXPECT_EQ(CountOf(SoundsPlayed(), "SE_Eat_Small"), 0);
}

TEST_F(GameManagerTest, TheSchoolBonusShowsItsTextAndAddsFiveHundred) {
    WithEffectsTemplate();
    GameManager& gm = Started();
    FakeEffects& effects = Effects(gm);
    // Starts from 10 points to show that the bonus is added, 10 + 500 = 510, and does not replace
    // the score. The meal's effects and sound are then cleared out of the way.
    gm.AddScore(FishSize::Small);
    effects.calls.clear();
    Trace::Clear();

    gm.AddSchoolBonus();
    EXPECT_EQ(gm.GetScore(), 510);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"SE_SchoolEat"});
    ASSERT_EQ(effects.calls.size(), 2u);
    EXPECT_EQ(effects.calls[0].op, "AddTextEffect");
    EXPECT_EQ(effects.calls[0].text, "SCHOOL BONUS");
    // The words appear one unit above the player, who stands at (2, 1). The flying score starts at
    // the player's own position and goes through the same path as a plain value, hence the size
    // Small.
    EXPECT_EQ(effects.calls[0].from, glm::vec3(2.f, 2.f, 0.f));
    EXPECT_EQ(effects.calls[0].color, (Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_FLOAT_EQ(effects.calls[0].scale, 1.25f);
    EXPECT_EQ(effects.calls[1].op, "AddEffectScoreFrom");
    EXPECT_EQ(effects.calls[1].score, 500);
    EXPECT_EQ(effects.calls[1].size, FishSize::Small);
    EXPECT_EQ(effects.calls[1].from, glm::vec3(2.f, 1.f, 0.f));
    EXPECT_EQ(effects.calls[1].to, glm::vec3(300.f, 200.f, 0.f));
}

// ---- pickups and texts ----

TEST_F(GameManagerTest, ItemsAndPearlsKeepTheirOwnTalliesAndGiveNoPoints) {
    WithEffectsTemplate();
    GameManager& gm = Started();
    FakeEffects& effects = Effects(gm);
    const glm::vec3 at{3.f, -2.f, 0.f};

    // For one pickup: the starfish tally it should leave when starting from 0, and how many
    // particle effects it should cause.
    struct Case {
        ItemType type;
        int starfish;
        std::size_t particles;
    };
    const std::vector<Case> cases{{ItemType::Pearl, 0, 1},     {ItemType::StarFish, 1, 1}, {ItemType::None, 0, 0},
                                  {ItemType::JellyFish, 0, 0}, {ItemType::Shield, 0, 0},   {ItemType::Boom, 0, 0}};
    for (const Case& c : cases) {
        effects.calls.clear();
        // Each case starts from zero, so the expected tally is what this one pickup adds. A pearl
        // gives a particle here but no tally, since pearls are counted through AddPearl.
        gm.SetTotalStarfish(0);
        gm.GetItem(c.type, at);
        EXPECT_EQ(gm.GetTotalStarfish(), c.starfish) << static_cast<int>(c.type);
        ASSERT_EQ(effects.calls.size(), c.particles) << static_cast<int>(c.type);
        if (c.particles) {
            EXPECT_EQ(effects.calls[0].op, "AddParticlePearl");
            EXPECT_EQ(effects.calls[0].from, at);
        }
    }
    // The argument picks the colour: true counts as black, false as white.
    gm.AddPearl(true);
    gm.AddPearl(false);
    gm.AddPearl(false);
    EXPECT_EQ(gm.TotalPearlBlack, 1);
    EXPECT_EQ(gm.TotalPearlWhite, 2);
    EXPECT_EQ(gm.GetScore(), 0);
}

TEST_F(GameManagerTest, TheTimeBonusAndThePlayersWordsFloatFromThePlayer) {
    WithEffectsTemplate();
    GameManager& gm = Started();
    FakeEffects& effects = Effects(gm);

    // The argument is where the "+5" flies to, passed on unchanged. The longer text stays with the
    // player, starting one unit above at (2, 2).
    gm.AddEffectGetTimer(glm::vec3(-200.f, 300.f, 0.f));
    ASSERT_EQ(effects.calls.size(), 2u);
    EXPECT_EQ(effects.calls[0].op, "AddTextEffect");
    EXPECT_EQ(effects.calls[0].text, "+5 seconds");
    EXPECT_EQ(effects.calls[0].from, glm::vec3(2.f, 2.f, 0.f));
    EXPECT_EQ(effects.calls[0].color, (Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_FLOAT_EQ(effects.calls[0].scale, 1.25f);
    EXPECT_EQ(effects.calls[1].op, "AddTextEffectTo");
    EXPECT_EQ(effects.calls[1].text, "+5");
    EXPECT_EQ(effects.calls[1].from, glm::vec3(2.f, 1.f, 0.f));
    EXPECT_EQ(effects.calls[1].to, glm::vec3(-200.f, 300.f, 0.f));
    EXPECT_FLOAT_EQ(effects.calls[1].scale, 1.f);

    effects.calls.clear();
    gm.AddText("Yummy!", Color{1.f, 0.5f, 0.f, 1.f}, 0.8f);
    ASSERT_EQ(effects.calls.size(), 1u);
    EXPECT_EQ(effects.calls[0].op, "AddTextEffectFadeTo");
    EXPECT_EQ(effects.calls[0].from, glm::vec3(2.f, 1.f, 0.f));
    // The player's words rise 1.5 units while they fade, from y = 1 to y = 2.5, with x unchanged.
    // Colour and scale are the caller's.
    EXPECT_EQ(effects.calls[0].to, glm::vec3(2.f, 2.5f, 0.f));
    EXPECT_EQ(effects.calls[0].color, (Color{1.f, 0.5f, 0.f, 1.f}));
    EXPECT_FLOAT_EQ(effects.calls[0].scale, 0.8f);

    effects.calls.clear();
    gm.ShowMonsterWarning(&Find<FakePlayer>()->transform());
    ASSERT_EQ(effects.calls.size(), 1u);
    EXPECT_EQ(effects.calls[0].op, "AddWarningMark");
    EXPECT_EQ(effects.calls[0].text, "Player");
}

TEST_F(GameManagerTest, TheScoreLabelAndTheHudForwardersReachTheHud) {
    GameManager& gm = Started();
    FakeHud* hud = Find<FakeHud>();
    // Removes the AddListener entry from the start step, so the list compared at the end holds
    // just the forwarded calls.
    hud->calls.clear();

    gm.UpdateLabelScore(1234);
    // The score text and the growth bar are written straight to the label and the sprite, so these
    // two don't show up among the HUD's recorded calls.
    EXPECT_EQ(hud->labelScore->text, "1234");
    gm.UpdateGrownProcess(0.4f);
    EXPECT_FLOAT_EQ(hud->growth->fillAmount, 0.4f);
    gm.UpdateAbilityProcess(0.5f);
    gm.UpdateFrenzyText(1, 7);
    gm.CheckShowTutorial();
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"UpdateAbilityProcess " + std::to_string(0.5f),
                                                    "UpdateFrenzyText 1 7", "CheckShowTutorial"}));
}

// ---- the end of the stage ----

TEST_F(GameManagerTest, TheStageEndsExactlyOnceWhateverComesAfter) {
    // One case is a sequence of end calls on a fresh stage and the result the first of them fixes.
    // The later call must change nothing.
    struct Case {
        const char* name;
        std::vector<bool> calls;  // true = GameClear, false = GameOver
        bool result;
    };
    const std::vector<Case> cases{{"clear then over", {true, false}, true},
                                  {"over then clear", {false, true}, false},
                                  {"clear twice", {true, true}, true},
                                  {"over twice", {false, false}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFacade& facade = WithFacade();
        GameManager& gm = Started();
        facade.events.clear();
        std::vector<bool> raised;
        gm.OnGameEnd.Add([&](bool cleared) { raised.push_back(cleared); });

        for (bool clear : c.calls) clear ? gm.GameClear() : gm.GameOver();
        EXPECT_EQ(raised, std::vector<bool>{c.result});
        EXPECT_TRUE(gm.IsGameEnd);
        // An end logs two events. Four would mean that the second call had got through and logged
        // its own pair.
        EXPECT_EQ(facade.events.size(), 2u);
        FakeHud* hud = Find<FakeHud>();
        EXPECT_EQ(CountOf(hud->calls, "ShowGameOver 1"), c.result ? 0 : 1);
        // The manager asks for the mermaid on a clear only, so the counter also shows that a late
        // clear after a loss didn't run.
        EXPECT_EQ(Find<FakePlayer>()->mermaidAsked, c.result ? 1 : 0);

        // The facade would survive the scene change and meet the one the next case makes, so it is
        // destroyed here. Loading the empty scene and stepping a frame takes the old stage away
        // before the next begins.
        facade.gameObject().world().Destroy(&facade.gameObject());
        ASSERT_TRUE(engine::SceneManager::LoadScene("Empty"));
        _rt->StepFrames(1);
    }
}

TEST_F(GameManagerTest, AnEndCalledFromInsideTheOtherEndIsIgnored) {
    GameManager& gm = Started();
    std::vector<bool> raised;
    // A goal counter whose clock runs out as it hears of the clear.
    gm.OnGameEnd.Add([&](bool cleared) {
        raised.push_back(cleared);
        // The listener ends the stage again while the clear is still being announced. This holds
        // only if the manager marks the stage as ended before it raises the event; with the order
        // reversed, the loss would run and raise the event anew.
        gm.GameOver();
    });
    gm.GameClear();
    EXPECT_EQ(raised, std::vector<bool>{true});
    EXPECT_TRUE(Find<FakePlayer>()->gameObject().activeSelf());  // the loss never ran
    EXPECT_EQ(CountOf(SoundsPlayed(), "SE_GameOver"), 0);
}

TEST_F(GameManagerTest, AClearSendsTheActiveFishOffAndWithoutAMermaidSilencesEverything) {
    CommonDefine::SetCurrentStage(3);
    FakeFacade& facade = WithFacade();
    GameManager& gm =
        Started(StageScene(FishNode("A", "Small", 0, 0) + "," + FishNode("B", "Big", 4, 0) + "," +
                           FishNode("Asleep", "Small", 1, 1, false)));
    facade.events.clear();
    gm.IsPlayingGame = true;
    // Makes sure something is sounding first; otherwise the empty list after the clear would prove
    // nothing.
    ASSERT_FALSE(PlayingEffects().empty());  // the water loops

    gm.GameClear();
    // The search includes inactive fish, so the sleeping one is found and can be shown not to have
    // been called.
    for (FakeFish* f : _rt->world.FindObjectsOfType<FakeFish>(true))
        EXPECT_EQ(f->wentOut, f->gameObject().name == "Asleep" ? 0 : 1) << f->gameObject().name;
    EXPECT_EQ(facade.events,
              (std::vector<std::string>{"Game/Game_GameClear_Level_3=1", "InGame/GameClear=1"}));
    const std::vector<json> vibrations = Trace::Take(Trace::kVibrations);
    ASSERT_EQ(vibrations.size(), 1u);
    EXPECT_EQ(vibrations[0].at("durationsMs"), json::array({20, 20, 80}));  // the success pattern
    EXPECT_EQ(Sound().PlayingMusicName(), "");
    EXPECT_FALSE(Sound().musicSource->isPlaying());
    EXPECT_TRUE(PlayingEffects().empty());
    EXPECT_TRUE(gm.IsGameEnd);
    // The clear itself leaves the flag up. It is ShowGameClearLayout that lowers it, as the test
    // of the clear layout shows.
    EXPECT_TRUE(gm.IsPlayingGame);  // until the clear layout shows
}

TEST_F(GameManagerTest, WithAMermaidTheWaterKeepsLoopingAndHerSoundPlays) {
    std::string scene = StageScene();
    // The 22 characters replaced are the exact length of {"type": "FakePlayer"}, so the player's
    // node stays valid JSON with the extra field inside.
    scene.replace(scene.find(R"({"type": "FakePlayer"})"), 22, R"({"type": "FakePlayer", "hasMermaid": true})");
    GameManager& gm = Started(scene);
    gm.GameClear();
    EXPECT_EQ(Find<FakePlayer>()->mermaidAsked, 1);
    const std::vector<std::string> playing = PlayingEffects();
    EXPECT_EQ(CountOf(playing, "SE_WaterFlow"), 1);
    EXPECT_EQ(CountOf(playing, "SE_Mermaid"), 1);
}

TEST_F(GameManagerTest, TheClearLayoutShowsThePanelFreezesThePlayerAndHidesTheFish) {
    GameManager& gm = Started(StageScene(FishNode("A", "Small", 0, 0) + "," + FishNode("B", "Big", 4, 0)));
    gm.IsPlayingGame = true;
    // The clear comes first, as in play, and the layout is a separate step that the manager
    // doesn't take by itself.
    gm.GameClear();
    gm.ShowGameClearLayout();
    EXPECT_FALSE(gm.IsPlayingGame);
    EXPECT_EQ(CountOf(Find<FakeHud>()->calls, "ShowGameClear"), 1);
    EXPECT_EQ(Find<FakePlayer>()->cleared, 1);
    // The search has to include inactive fish. Without that it would find none after they are
    // hidden, and the loop would pass with nothing checked.
    for (FakeFish* f : _rt->world.FindObjectsOfType<FakeFish>(true)) EXPECT_FALSE(f->gameObject().activeSelf());
}

// What a stage's end leaves is in the database file itself, not only in its write-ahead log: the file
// alone, copied as a player would copy it, holds the latest values.
TEST_F(GameManagerTest, TheEndOfAStageIsACheckpointOfTheSavedFile) {
    // Copies the main database file without the log beside it and reads the mark from the copy.
    // The mark names a folder, which has to be new at each call because copy_file fails when the
    // target exists. A key that isn't in the file reads as -1.
    const auto valueInFileAlone = [&](int mark) {
        const std::filesystem::path copy = _folder / "copy" / std::to_string(mark) / "prefs.db";
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(_folder / "prefs.db", copy);
        engine::KeyValueStore store;
        EXPECT_TRUE(store.Open(copy));
        return store.GetInt("Mark", -1);
    };
    for (const char* how : {"GameOver", "GameClear", "ShowGameClearLayout"}) {
        GameManager& gm = Started();
        // Each round needs a value the file can't already hold, since the round before has
        // checkpointed its own. The folders follow from it: mark 2 uses 20 before the end and 21
        // after.
        static int mark = 0;
        ++mark;
        ASSERT_TRUE(engine::Prefs::SetInt("Mark", mark));
        // The control for the check below: if the value were in the main file already, finding it
        // there after the end would say nothing about the checkpoint.
        EXPECT_NE(valueInFileAlone(mark * 10), mark) << how << ": written only to the log before the end";
        const std::string h = how;
        if (h == "GameOver") gm.GameOver();
        else if (h == "GameClear") gm.GameClear();
        else gm.ShowGameClearLayout();
        EXPECT_EQ(valueInFileAlone(mark * 10 + 1), mark) << how;
    }
}

TEST_F(GameManagerTest, ALossPausesTheMusicShowsThePanelAndTakesThePlayerAway) {
    CommonDefine::SetCurrentStage(9);
    FakeFacade& facade = WithFacade();
    GameManager& gm = Started();
    facade.events.clear();
    gm.IsPlayingGame = true;

    gm.GameOver();
    EXPECT_EQ(facade.events, (std::vector<std::string>{"Game/Game_Over_Level_9=1", "InGame/GameOver=1"}));
    // The music is paused rather than stopped, which lets a continue take it up again. The water,
    // in contrast, is gone: the game-over sound is the only effect left playing.
    EXPECT_TRUE(Sound().IsPausedMusic());
    EXPECT_EQ(PlayingEffects(), std::vector<std::string>{"SE_GameOver"});
    EXPECT_EQ(Find<FakeHud>()->calls.back(), "ShowGameOver 1");
    EXPECT_FALSE(Find<FakePlayer>()->gameObject().activeSelf());
    EXPECT_FALSE(gm.IsPlayingGame);
    EXPECT_TRUE(gm.IsGameEnd);
}

TEST_F(GameManagerTest, AContinueRevivesThePlayerAndTheNextLossEndsTheStageAgain) {
    GameManager& gm = Started();
    std::vector<bool> raised;
    gm.OnGameEnd.Add([&](bool cleared) { raised.push_back(cleared); });
    gm.GameOver();
    // The clips are 100 ms long, so the game-over sound has run out by now and the later list of
    // playing effects holds the water alone.
    _rt->StepFrames(10);  // the game-over sound is over
    Trace::Clear();

    // Reviving takes the loss back: it lowers IsGameEnd and raises IsPlayingGame, and without the
    // first the next loss would be ignored as a second end.
    gm.RevivePlayer();
    EXPECT_FALSE(gm.IsGameEnd);
    EXPECT_TRUE(gm.IsPlayingGame);
    EXPECT_EQ(Find<FakePlayer>()->revived, 1);
    EXPECT_TRUE(Find<FakePlayer>()->gameObject().activeSelf());
    EXPECT_TRUE(Sound().musicSource->isPlaying());
    EXPECT_EQ(PlayingEffects(), std::vector<std::string>{"SE_WaterFlow"});
    // The water sits on the first source here and must loop again, since the loss had stopped it
    // and a single run would end after its clip.
    EXPECT_TRUE(Sound().audioSources()[0]->loop());

    // A second grant while playing changes nothing: no second water loop, no second revive.
    gm.RevivePlayer();
    EXPECT_EQ(Find<FakePlayer>()->revived, 1);
    EXPECT_EQ(PlayingEffects().size(), 1u);

    gm.GameOver();
    // Both losses are announced, so a listener has to expect more than one end from the same stage
    // once a continue has been granted.
    EXPECT_EQ(raised, (std::vector<bool>{false, false}));
}

TEST_F(GameManagerTest, AContinuePushesOnlyBiggerFishNearTheStageManagerAside) {
    // The stage manager stands at (1, 0); the player is Normal.
    std::string scene = StageScene(FishNode("BigNear", "Big", 3, 2) + "," + FishNode("MonsterNear", "Monster", 1, -4.9f) +
                                   "," + FishNode("BigAtFive", "Big", 6, 0) + "," +
                                   FishNode("NormalNear", "Normal", 1, 1) + "," + FishNode("SmallNear", "Small", 0, 0) +
                                   "," + FishNode("BigAsleep", "Big", 1, 0, false));
    // Makes the player Normal, so that Big and Monster count as bigger while a fish of the same
    // size does not.
    scene.replace(scene.find(R"({"type": "FakePlayer"})"), 22, R"({"type": "FakePlayer", "size": "Normal"})");
    GameManager& gm = Started(scene);
    gm.GameOver();

    struct Case {
        const char* name;
        float x;
        bool pushed;
    };
    // Distances from (1, 0): BigNear is about 2.83 away and MonsterNear 4.9, both inside the
    // radius of 5. BigAtFive is at exactly 5 and stays, so the limit itself is outside. The others
    // are near enough but too small or inactive.
    const std::vector<Case> cases{{"BigNear", 3.f, true},     {"MonsterNear", 1.f, true}, {"BigAtFive", 6.f, false},
                                  {"NormalNear", 1.f, false}, {"SmallNear", 0.f, false},  {"BigAsleep", 1.f, false}};
    // A fixed seed makes the run repeatable. The direction of each push is random, so only its
    // length of 10 is checked here; the test after this one covers the side.
    engine::Random::InitState(7);
    gm.RevivePlayer();
    _rt->StepFrames(1);
    for (const Case& c : cases) {
        GameObject* fish = nullptr;
        for (FakeFish* f : _rt->world.FindObjectsOfType<FakeFish>(true))
            if (f->gameObject().name == c.name) fish = &f->gameObject();
        ASSERT_NE(fish, nullptr) << c.name;
        const float moved = fish->transform().localPosition().x - c.x;
        if (c.pushed)
            EXPECT_FLOAT_EQ(std::abs(moved), 10.f) << c.name;
        else
            EXPECT_FLOAT_EQ(moved, 0.f) << c.name;
    }
}

TEST_F(GameManagerTest, AContinuePushesLeftOnADrawOfFiftyOrLessAndRightAbove) {
    // One draw per pushed fish: 0..50 (51 in 100) sends it left, 51..99 right.
    struct Case {
        int draw;
        float moved;
    };
    // The cases sit on both ends of each range. From x = 3 the fish lands at -7 for a draw of 0 or
    // 50 and at 13 for 51 or 99.
    for (const Case& c : {Case{0, -10.f}, Case{50, -10.f}, Case{51, 10.f}, Case{99, 10.f}}) {
        std::string scene = StageScene(FishNode("BigNear", "Big", 3, 2));
        scene.replace(scene.find(R"({"type": "FakePlayer"})"), 22, R"({"type": "FakePlayer", "size": "Normal"})");
        GameManager& gm = Started(scene);
        gm.GameOver();
        const std::uint64_t seed = draw_seeds::SeedGiving(c.draw);
        FakeFish* big = _rt->world.FindObjectOfType<FakeFish>();
        ASSERT_NE(big, nullptr);
        // Seeded right before the revive, after the stage has been loaded and lost, so no other
        // draw can come between the seed and the one that decides the push. The scene has a single
        // fish to push, so that is the draw being tested.
        engine::Random::InitState(seed);
        gm.RevivePlayer();
        _rt->StepFrames(1);
        EXPECT_FLOAT_EQ(big->transform().localPosition().x - 3.f, c.moved) << "draw " << c.draw;
    }
}

TEST_F(GameManagerTest, TheEndingOnlyRunsWhileThePlayerIsInControl) {
    GameManager& gm = Started();
    // The stage has started but the player has not tapped, so IsPlayingGame is still false and the
    // call must do nothing: no sound, and the music plays on.
    gm.GameEnd();
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_TRUE(Sound().musicSource->isPlaying());

    gm.IsPlayingGame = true;
    gm.GameEnd();
    EXPECT_FALSE(gm.IsPlayingGame);
    EXPECT_FALSE(Sound().musicSource->isPlaying());
    EXPECT_EQ(CountOf(SoundsPlayed(), "SE_Fail"), 1);
}

// ---- taps and set-up aids ----

TEST_F(GameManagerTest, TheTapsPlayTheButtonSoundAndDoTheirWork) {
    FakeFacade& facade = WithFacade();
    // The services sit on a kept object made before the stage, so they stay through the scene load
    // and are there when the taps look for them.
    GameObject* services = GameObject::Create("Services");
    _rt->world.DontDestroyOnLoad(*services);
    FakeTransition* transition = services->AddComponent<FakeTransition>();
    FakeLeaderboard* leaderboard = services->AddComponent<FakeLeaderboard>();
    GameManager& gm = Started();

    gm.TapStartTouched();
    EXPECT_TRUE(gm.IsPlayingGame);
    gm.RetryTouched();
    // The mode is changed between the two retries, so the same tap has to choose the scene anew
    // each time: GameScene first, then GameScene_Attack.
    facade.mode = GameMode::TimeAttack;
    gm.RetryTouched();
    EXPECT_EQ(transition->fades, (std::vector<std::pair<std::string, float>>{{"GameScene", 0.25f},
                                                                             {"GameScene_Attack", 0.25f}}));
    gm.RankTouched();
    EXPECT_EQ(leaderboard->shown, 1);
    gm.RateTouched();
    const std::vector<json> urls = Trace::Take(Trace::kUrls);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].at("url"), std::string(CommonDefine::Link_Store));
    EXPECT_EQ(urls[0].at("opened"), true);
    // One sound for each of the five taps: start, two retries, rank and rate. Taking the link
    // records before this leaves the sound records in place.
    EXPECT_EQ(CountOf(SoundsPlayed(), "SE_Button"), 5);
}

TEST_F(GameManagerTest, WithoutATransitionServiceRetryReloadsTheStageAtOnce) {
    // Replaces the list from the set-up, because the retry loads GameScene by name and that scene
    // isn't in the usual one.
    _rt->scenes.SetBuildList({"Game_1", "GameScene"});
    // The interface scene here loads the stage's content on top of itself, as the game's does.
    Write("Scenes/GameScene.json", R"({"objects": [{"name": "Interface"}]})");
    GameManager& before = Started();
    before.RetryTouched();
    // The reference to the old manager must not be used from here on, since its scene leaves with
    // the load.
    _rt->StepFrames(1);
    EXPECT_NE(engine::SceneManager::GetSceneByName("GameScene"), nullptr);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Game_1"), nullptr) << "the old stage left with the load";
    EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
    EXPECT_TRUE(Complaints().empty());
}

TEST_F(GameManagerTest, FetchingSpawnersReachesOnlyThoseUnderTheStageManager) {
    // The stray spawner is a root node, while S1 and S2 are children of the manager. S2 is
    // inactive and still has to be reached.
    GameManager& gm = Started(
        StageScene(R"({"name": "Stray", "components": [{"type": "FakeSpawner"}]})",
                   R"({"name": "S1", "components": [{"type": "FakeSpawner"}]},
                      {"name": "S2", "active": false, "components": [{"type": "FakeSpawner"}]})"));
    gm.FetchSpawnFishs();
    for (FakeSpawner* s : _rt->world.FindObjectsOfType<FakeSpawner>(true))
        EXPECT_EQ(s->fetched, s->gameObject().name == "Stray" ? 0 : 1) << s->gameObject().name;
}

// ---- missing parts ----

TEST_F(GameManagerTest, AStageWithoutPlayerHudEffectsOrServicesStillKeepsScoreSilently) {
    // The scene holds nothing but the manager: no markers, player or HUD, and neither template nor
    // services were set up, so each call below meets a missing part.
    GameManager& gm = Started(R"({"objects": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]})");
    // Throws away what the start-up logged, so the check at the end speaks for the calls made
    // here.
    Complaints();
    std::vector<bool> raised;
    gm.OnGameEnd.Add([&](bool cleared) { raised.push_back(cleared); });

    EXPECT_EQ(gm.Player(), nullptr);
    EXPECT_EQ(gm.UIManager(), nullptr);
    EXPECT_EQ(gm.Effects(), nullptr);
    EXPECT_EQ(gm.LimitHorizontal, glm::vec2(0.f));
    gm.AddScore(FishSize::Big);
    gm.AddScore(FishSize::Small, glm::vec3(1.f));
    gm.AddScore(-5);
    gm.AddSchoolBonus();
    gm.GetItem(ItemType::StarFish, glm::vec3(0.f));
    gm.GetItem(ItemType::Pearl, glm::vec3(0.f));
    gm.AddEffectGetTimer(glm::vec3(0.f));
    gm.AddText("hi", Color{}, 1.f);
    gm.ShowMonsterWarning(nullptr);
    gm.UpdateLabelScore(3);
    gm.UpdateGrownProcess(0.5f);
    gm.UpdateAbilityProcess(0.5f);
    gm.UpdateFrenzyText(1, 2);
    gm.CheckShowTutorial();
    gm.FetchSpawnFishs();
    gm.GameOver();
    gm.RevivePlayer();
    gm.GameClear();
    gm.ShowGameClearLayout();
    gm.RankTouched();
    // Runs long enough for the delayed eat sounds to come due, so that a complaint from them would
    // be caught too.
    _rt->StepFrames(30);

    // Big gives 30, Small 10, the penalty takes 5 and the school bonus adds 500, which makes 535.
    // The scoring works with no effects to show it.
    EXPECT_EQ(gm.GetScore(), 30 + 10 - 5 + 500);
    EXPECT_EQ(gm.GetTotalStarfish(), 1);
    // The continue reopens the stage even without a player to revive, which is why the clear after
    // the loss is announced as well.
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Complaints().empty());
}

TEST_F(GameManagerTest, ADestroyedHudOrPlayerReadsAsAbsentAtOnce) {
    GameManager& gm = Started();
    FakeHud* hud = Find<FakeHud>();
    _rt->world.Destroy(&hud->gameObject());
    _rt->world.Destroy(&Find<FakePlayer>()->gameObject());
    // Still in memory until the frame ends, but already gone for the stage manager.
    EXPECT_EQ(gm.UIManager(), nullptr);
    EXPECT_EQ(gm.Player(), nullptr);
    gm.GameOver();
    // The HUD's memory is valid only until the frame ends, so its list has to be read before the
    // StepFrames call below.
    EXPECT_EQ(hud->calls, std::vector<std::string>{"AddListener"});  // the start step's only
    _rt->StepFrames(1);
    gm.RevivePlayer();
    gm.UpdateLabelScore(5);
    EXPECT_TRUE(Complaints().empty());
}

// ---- reflection ----

TEST_F(GameManagerTest, TheDriverReachesFieldsAndPicksAddScoreByItsArguments) {
    GameManager& gm = Started();
    auto info = engine::TypeRegistry::Find("GameManager");
    ASSERT_TRUE(info);
    const engine::ClassInfo& c = *info.value();

    // The overload follows from the kind of JSON value: a string is taken as a size, a number as
    // plain points, and a string with an array of three as a size with a position. The score goes
    // 10, 15, 45.
    ASSERT_TRUE(c.Invoke(gm, "AddScore", json::array({"Small"})));
    EXPECT_EQ(gm.GetScore(), 10);
    ASSERT_TRUE(c.Invoke(gm, "AddScore", json::array({5})));
    EXPECT_EQ(gm.GetScore(), 15);
    ASSERT_TRUE(c.Invoke(gm, "AddScore", json::array({"Big", json::array({1, 2, 3})})));
    EXPECT_EQ(gm.GetScore(), 45);
    EXPECT_EQ(gm.GetFishNumber(FishSize::Big), 1);
    ASSERT_TRUE(c.Invoke(gm, "GetItem", json::array({"StarFish", json::array({0, 0, 0})})));

    EXPECT_EQ(c.GetMember(gm, "_score").value(), 45);
    EXPECT_EQ(c.GetMember(gm, "_totalFishSmall").value(), 1);
    EXPECT_EQ(c.GetMember(gm, "_totalStarfish").value(), 1);
    EXPECT_EQ(c.GetMember(gm, "CurrentStage").value(), 1);
    // The gate for Small reads false because a Small fish was counted above and no frame has run
    // since to open it again.
    EXPECT_EQ(c.GetMember(gm, "_shouldPlaySoundEatSmall").value(), false);
    EXPECT_EQ(c.GetMember(gm, "MiddlePoint").value(), -1.5);
    EXPECT_EQ(c.Invoke(gm, "GetBgmNameByLevel").value(), "BGM_Game_1");
    // Raised by hand through reflection, as a driver would do it in place of the start tap, and
    // read back from the object itself to show that the write reached it.
    ASSERT_TRUE(c.SetMember(gm, "IsPlayingGame", true));
    EXPECT_TRUE(gm.IsPlayingGame);
    ASSERT_TRUE(c.Invoke(gm, "GameOver"));
    EXPECT_EQ(c.GetMember(gm, "IsGameEnd").value(), true);
    EXPECT_TRUE(engine::TypeRegistry::CheckRegistrations().empty());
}

}  // namespace

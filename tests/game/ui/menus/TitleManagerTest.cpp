/*
 * Runs the title menu's controller in a headless scene and checks what its start-up and button
 * handlers do to saved settings, music, scene changes and analytics events. A fixture supplies a
 * runtime, fake facade and transition services and a small UI tree; each test then calls the
 * handlers directly, with no simulated pointer input. Results are read back from the fakes, from
 * CommonDefine and SoundManager, and from the global Trace. Saved values and the playing track
 * must be set before the title is built, because it reads them as it starts. Trace, the singletons
 * and the network override are shared by the whole process, so the fixture resets them around each
 * test.
 */
#include "game/ui/menus/TitleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIToggle.h"
#include "game/stage/Singleton.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"
#include "tests/game/stage/StageServiceFakes.h"
#include "tests/game/state/SavedStoreFixture.h"

using engine::GameObject;
using engine::Trace;
using finbite_test::FakeFacade;
using finbite_test::FakeTransition;
using game::AudiosName;
using game::CommonDefine;
using game::GameMode;
using game::SoundManager;
using game::TitleManager;

namespace {

class TitleManagerTest : public finbite_test::SavedStoreFixture {
protected:
    void SetUp() override {
        SavedStoreFixture::SetUp();
        // Singletons left by an earlier test go first, so that the fakes and the sound manager
        // created below belong to this test's runtime.
        game::SingletonRegistry::ResetAll();
        engine::NetworkReachability::SetOverride(true);
        _facade = Kept<FakeFacade>("Facade");
        _transition = Kept<FakeTransition>("Transition");
        // Called for its side effect: the sound manager is fetched before the frame below, and
        // whatever that start-up traces is cleared with the rest.
        Sound();
        _rt.StepFrames(1);
        Trace::Clear();
    }
    void TearDown() override {
        // An empty optional lifts the override; left in place, it would carry over into tests that
        // use other fixtures.
        engine::NetworkReachability::SetOverride(std::nullopt);
        game::SingletonRegistry::ResetAll();
        Trace::Clear();
        SavedStoreFixture::TearDown();
    }
    // Puts a T on a new object that survives scene loads. The object belongs to the runtime's
    // world, so the caller must not delete the pointer.
    template <class T>
    T* Kept(const char* name) {
        GameObject* g = GameObject::Create(name);
        _rt.world.DontDestroyOnLoad(*g);
        return g->AddComponent<T>();
    }
    static SoundManager& Sound() { return *game::Singleton<SoundManager>::Instance(); }

    // The title's controller with its options panel, switches and time-attack button, started.
    TitleManager& Title() {
        // Each call builds a whole new UI tree and points the fixture's members at it. An earlier
        // tree stays in the world unless the test destroys it.
        GameObject* ui = GameObject::Create("UI");
        ui->AddComponent<engine::UIRoot>();
        _options = GameObject::Create("Options", &ui->transform());
        const auto toggle = [&](const char* name) {
            return GameObject::Create(name, &_options->transform())->AddComponent<engine::UIToggle>();
        };
        _music = toggle("Music");
        _sound = toggle("Sound");
        _vibrate = toggle("Vibrate");
        _timeAttackArea = GameObject::Create("TimeAttack", &ui->transform())->AddComponent<engine::UISprite>();
        _timeAttackArea->raycastTarget = true;
        _clearAll = GameObject::Create("ClearAll", &ui->transform());
        GameObject* holder = GameObject::Create("Title", &ui->transform());
        // The holder stays inactive while the controller's fields are filled in, so its start-up
        // finds them all set once the holder is activated. Added to an active object, the
        // controller could wake with null fields.
        holder->SetActive(false);
        auto* title = holder->AddComponent<TitleManager>();
        title->_optionPanel = _options;
        title->_musicToggle = _music;
        title->_soundToggle = _sound;
        title->_vibrateToggle = _vibrate;
        title->_btnTimeAttack = _timeAttackArea;
        title->_lblClearAll = _clearAll;
        holder->SetActive(true);
        _rt.StepFrames(1);
        return *title;
    }
    // Lists the traced names in order without draining the trace. Records of sounds that were held
    // back are in the same trace, marked with a reason, so a name here does not prove the sound
    // was heard.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const nlohmann::json& r : Trace::Peek(Trace::kSounds)) out.push_back(r.at("name").get<std::string>());
        return out;
    }

    engine::Runtime _rt;
    // These are plain pointers to components and objects owned by the world of _rt. Those that
    // Title() sets are null until its first call and dangle once its UI is destroyed.
    FakeFacade* _facade = nullptr;
    FakeTransition* _transition = nullptr;
    GameObject* _options = nullptr;
    engine::UIToggle* _music = nullptr;
    engine::UIToggle* _sound = nullptr;
    engine::UIToggle* _vibrate = nullptr;
    engine::UISprite* _timeAttackArea = nullptr;
    GameObject* _clearAll = nullptr;
};

TEST_F(TitleManagerTest, StartsWithTheSavedSwitchesTimeAttackOpenAndTheOptionsHidden) {
    // Sound and vibration are turned off but music is left alone, so a title that copied one
    // setting to all three switches would fail below.
    Sound().setCanPlaySound(false);
    CommonDefine::setVibrate(false);
    Title();
    EXPECT_TRUE(CommonDefine::IsUnlockAttackMode()) << "stored as soon as the title is created";
    EXPECT_FALSE(_options->activeSelf());
    EXPECT_TRUE(_music->value());
    EXPECT_FALSE(_sound->value());
    EXPECT_FALSE(_vibrate->value());
    EXPECT_FALSE(_clearAll->activeSelf());
    // Title() had already set this to true, so the check is that start-up does not turn it off.
    EXPECT_TRUE(_timeAttackArea->raycastTarget);
    EXPECT_EQ(Sound().PlayingMusicName(), AudiosName::BGM_TITLE);
}

TEST_F(TitleManagerTest, EachPlayButtonChoosesItsModeAndItsUnlockedStage) {
    struct Case {
        void (TitleManager::*tap)();
        GameMode mode;
        int stage;
        const char* event;
    };
    const Case cases[] = {
        {&TitleManager::StartGameTouched, GameMode::Normal, 12, "Title/Normal_Touched=1"},
        {&TitleManager::TimeAttackTouched, GameMode::TimeAttack, 3, "Title/Time_Attack_Touched=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Three different numbers show where the stage comes from: 12 for normal play, 3 for time
        // attack, and 7 if the handler never wrote the current stage.
        CommonDefine::SetUnlockedStage(12);
        CommonDefine::SetUnlockStageAttackMode(3);
        CommonDefine::SetCurrentStage(7);
        // Starts from the opposite mode, so a handler that forgets to set the mode is caught.
        _facade->mode = c.mode == GameMode::Normal ? GameMode::TimeAttack : GameMode::Normal;
        _facade->events.clear();
        _transition->fades.clear();
        // Each case needs its own title, since a successful tap blocks further taps on the same
        // one.
        TitleManager& title = Title();
        // Building the title starts its music; without this clear, Sounds() would list that track
        // before the button's sound.
        Trace::Clear();
        (title.*c.tap)();
        EXPECT_EQ(_facade->mode, c.mode);
        EXPECT_EQ(CommonDefine::GetCurrentStage(), c.stage);
        EXPECT_EQ(_facade->events, std::vector<std::string>{c.event});
        ASSERT_EQ(_transition->fades.size(), 1u);
        EXPECT_EQ(_transition->fades[0].first, "SelectScene");
        EXPECT_FLOAT_EQ(_transition->fades[0].second, 0.2f);
        EXPECT_EQ(Sounds(), std::vector<std::string>{std::string(AudiosName::SE_BUTTON)});
        // The title's parent is the UI root, so the whole tree goes. The frame that follows lets
        // the removal finish before the next case builds another.
        engine::Destroy(&title.transform().parent()->gameObject());
        _rt.StepFrames(1);
    }
}

TEST_F(TitleManagerTest, WithoutANetworkThePlayButtonsOnlySayWhy) {
    TitleManager& title = Title();
    // The network goes down after the title is built, so the handlers have to look at it on each
    // tap.
    engine::NetworkReachability::SetOverride(false);
    title.StartGameTouched();
    title.TimeAttackTouched();
    const std::vector<nlohmann::json> messages = Trace::Take(Trace::kMessages);
    ASSERT_EQ(messages.size(), 2u);
    for (const nlohmann::json& m : messages) {
        EXPECT_EQ(m.at("title"), "Connection error");
        EXPECT_EQ(m.at("text"), "Please check your network connection.");
    }
    EXPECT_TRUE(_transition->fades.empty());
    EXPECT_TRUE(_facade->events.empty());
    // A refused tap must not take the lock that a started transition takes, or the retry below
    // would do nothing.
    EXPECT_TRUE(title.CanTouch);

    engine::NetworkReachability::SetOverride(true);
    title.StartGameTouched();
    EXPECT_EQ(_transition->fades.size(), 1u) << "the player can try again";
}

TEST_F(TitleManagerTest, TwoQuickTapsStartOneTransitionAndAFailedLoadFreesTheButtons) {
    TitleManager& title = Title();
    title.StartGameTouched();
    title.StartGameTouched();
    title.TimeAttackTouched();
    EXPECT_EQ(_transition->fades.size(), 1u);
    // Still Normal: the blocked time-attack tap changed no mode either, besides starting no fade.
    EXPECT_EQ(_facade->mode, GameMode::Normal);

    _transition->Fail();
    EXPECT_TRUE(title.CanTouch);
    title.TimeAttackTouched();
    EXPECT_EQ(_transition->fades.size(), 2u);
}

TEST_F(TitleManagerTest, TheTitleMusicGoesOnUnbrokenWhenItIsAlreadyPlaying) {
    Sound().PlayMusic(AudiosName::BGM_TITLE);
    Trace::Clear();
    Title();
    EXPECT_TRUE(Sounds().empty()) << "coming back from the stage select restarts nothing";

    // With another track playing, a second title has to switch the music, and it traces exactly
    // one sound in doing so.
    Sound().PlayMusic(AudiosName::BGM_GAME_1);
    Trace::Clear();
    Title();
    EXPECT_EQ(Sounds(), std::vector<std::string>{std::string(AudiosName::BGM_TITLE)});
}

TEST_F(TitleManagerTest, MusicOffStopsTheTrackAndOnStartsItAgain) {
    TitleManager& title = Title();
    // The handler reads the switch itself, so the switch is set first. The argument passed next is
    // its opposite, which would give the wrong result if it were used.
    _music->Set(false, false);
    title.MusicToggle(true);  // the argument is not looked at
    EXPECT_FALSE(Sound().canPlayMusic());
    EXPECT_EQ(Sound().PlayingMusicName(), "");

    Trace::Clear();
    _music->Set(true, false);
    title.MusicToggle(false);
    EXPECT_TRUE(Sound().canPlayMusic());
    EXPECT_EQ(Sound().PlayingMusicName(), AudiosName::BGM_TITLE);
    // Counts the title track alone, because the trace may hold other sounds from the same tap.
    const std::vector<std::string> heard = Sounds();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), std::string(AudiosName::BGM_TITLE)), 1)
        << "the track starts again from its beginning";
    EXPECT_EQ(_facade->events, (std::vector<std::string>{"Title/Music_Touched=1", "Title/Music_Touched=1"}));
}

TEST_F(TitleManagerTest, TheSoundSwitchIsStoredBeforeItsTapIsHeard) {
    TitleManager& title = Title();
    _sound->Set(false, false);
    title.SoundToggle(true);
    EXPECT_FALSE(Sound().canPlaySound());
    _sound->Set(true, false);
    title.SoundToggle(false);
    EXPECT_TRUE(Sound().canPlaySound());
    int switchedOff = 0;
    // A record without a reason yields an empty string and adds 0; one marked "sound off" adds 1.
    for (const nlohmann::json& r : Trace::Peek(Trace::kSounds)) switchedOff += r.value("reason", "") == "sound off";
    EXPECT_EQ(switchedOff, 1) << "the tap that turned the effects off is not heard";
}

TEST_F(TitleManagerTest, TheFirstVibrateReportAfterStartDoesNotVibrate) {
    TitleManager& title = Title();
    Trace::Clear();
    // Moves the switch, calls the handler and drains the vibration trace, so each count covers
    // that one report.
    const auto report = [&](bool on) {
        _vibrate->Set(on, false);
        title.VibrateToggle(on);
        return Trace::Take(Trace::kVibrations).size();
    };
    EXPECT_EQ(report(true), 0u) << "the first report of the switch being on";
    EXPECT_EQ(report(false), 0u);
    EXPECT_FALSE(CommonDefine::IsVibrate());
    EXPECT_EQ(report(true), 1u);
    // Reporting "on" again while it is already on still vibrates: the handler does not wait for a
    // change.
    EXPECT_EQ(report(true), 1u);
    EXPECT_TRUE(CommonDefine::IsVibrate());
}

TEST_F(TitleManagerTest, OptionsOpenAndClose) {
    TitleManager& title = Title();
    // Start-up has hidden the panel by now, so finding it active afterwards is this call's doing.
    title.GameOptionTouched();
    EXPECT_TRUE(_options->activeSelf());
    EXPECT_EQ(_facade->events, std::vector<std::string>{"Title/Option_Touched=1"});
    title.CloseOptionTouched();
    EXPECT_FALSE(_options->activeSelf());
}

}  // namespace

/*
 * Drives the sound service with generated WAV files and stepped frames, checking which player
 * takes a request, what the sound trace records and how the two saved switches gate it. Effects go
 * to a pool of fifteen players, while music and randomized effects have a player each. A test
 * usually gets the service from Started, which runs its start step and empties the trace, then
 * makes requests and reads the players and the trace. The registry, clip cache, store, trace and
 * clock are app-wide, so SetUp and TearDown put them back, and the runtime must go before the
 * store closes.
 */
#include "game/state/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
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
#include "engine/store/Prefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/stage/Singleton.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/AudiosName.h"
#include "tests/engine/audio/SoundFiles.h"
#include "tests/engine/store/TempFolder.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Prefs;
using engine::Trace;
using game::AudiosName;
using game::Singleton;
using game::SoundManager;
using nlohmann::json;

namespace {

// 8 kHz, 8-bit mono: one byte per sample, so a clip of n milliseconds has 8 * n data bytes.
std::string WavOfMilliseconds(std::uint32_t ms) {
    finbite_test::WavSpec w;
    w.rate = 8000;
    w.bits = 8;
    w.channels = 1;
    // At 8000 samples a second a millisecond takes 8 bytes, so the 100 ms clips hold 800 bytes and
    // the 60000 ms clips 480000.
    w.dataBytes = 8 * ms;
    return finbite_test::MakeWav(w);
}

// Keeps the order of the records, so a comparison also checks the order of the requests. A record
// without a name throws and fails the test.
std::vector<std::string> Names(const std::vector<json>& records) {
    std::vector<std::string> out;
    for (const json& r : records) out.push_back(r.at("name").get<std::string>());
    return out;
}

// Gives each test its own folder of clips and its own store, along with a runtime whose frames are
// stepped by hand, so that play times are repeatable.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::Debug::SetEcho(false);
        // Instance() hands back a registered service, so one left from another test would bring
        // its players and state along.
        game::SingletonRegistry::ResetAll();
        AudioClip::ClearCache();
        engine::AudioListener::SetPause(false);
        // The service's sound and music switches live in this store, so it has to be open before a
        // test asks for the service.
        ASSERT_TRUE(Prefs::Open(_folder / "prefs.db"));
        std::filesystem::create_directories(_folder / "Resources" / "Audios");
        // Short effects end within a frame or two; long ones outlast every test.
        for (const char* name : {"SE_Button", "SE_Eat_Small", "SE_Eat_Big"}) AddClip(name, 100);
        for (const char* name : {"SE_FuryStart", "SE_FuryEnd", "SE_WaterFlow", "SE_Long", "BGM_Title",
                                 "BGM_Game_1"})
            AddClip(name, 60000);
        // This name is contained in both SE_FuryStart and SE_FuryEnd, which lets the StopSound
        // test tell a substring match from an exact one.
        AddClip("SE_Fury", 60000);
        // The root is the folder above Resources. Clips are asked for as "Audios/SE_Long", without
        // the Resources part or the .wav ending.
        engine::Resources::SetRoots({_folder.Path()});
        Trace::Clear();
    }
    void TearDown() override {
        _rt.reset();  // destroys the service while the store is still open
        game::SingletonRegistry::ResetAll();
        Prefs::Close();
        AudioClip::ClearCache();
        Trace::Clear();
        engine::Debug::TakeLines();
        engine::Debug::SetEcho(true);
    }

    void AddClip(const std::string& name, std::uint32_t ms) {
        finbite_test::WriteFile(_folder / ("Resources/Audios/" + name + ".wav"), WavOfMilliseconds(ms));
    }

    // The service created by its first request, past its start step, with the trace emptied.
    SoundManager& Started() {
        SoundManager* m = Singleton<SoundManager>::Instance();
        // A fatal ASSERT cannot be used in a function that returns a value, so this is an EXPECT.
        EXPECT_NE(m, nullptr);
        _rt->StepFrames(1);
        Trace::Clear();
        return *m;
    }

    // Walks the pool in creation order, so the expected lists in the tests are ordered by player
    // and not by time of request. The music player and efxSource are left out.
    std::vector<std::string> PlayingEffects(const SoundManager& m) const {
        std::vector<std::string> out;
        for (const auto& s : m.audioSources())
            if (s->isPlaying()) out.push_back(s->clip()->name());
        return out;
    }

    finbite_test::TempFolder _folder;
    // Held by pointer so that TearDown can destroy the runtime at a chosen moment. A plain member
    // would live on until the fixture itself is destroyed, after the store has closed.
    std::unique_ptr<engine::Runtime> _rt = std::make_unique<engine::Runtime>();
};

TEST_F(SoundManagerTest, CreationGivesTwoPlayersAndTheStartStepTheListenerAndAPoolOfFifteen) {
    // No frame has been stepped yet, so the checks up to StepFrames see just what creation sets
    // up: the two named players, with no pool and no listener.
    SoundManager* m = Singleton<SoundManager>::Instance();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->efxSource);
    ASSERT_TRUE(m->musicSource);
    EXPECT_NE(m->efxSource.get(), m->musicSource.get());
    EXPECT_EQ(m->PlayingMusicName(), "");
    EXPECT_TRUE(m->audioSources().empty());
    EXPECT_EQ(m->GetComponent<engine::AudioListener>(), nullptr);

    _rt->StepFrames(1);
    EXPECT_NE(m->GetComponent<engine::AudioListener>(), nullptr);
    ASSERT_EQ(m->audioSources().size(), 15u);
    // Starts with the two named players, so a pool entry that reused either of them would leave
    // the set short of 2 + 15.
    std::set<const AudioSource*> distinct{m->efxSource.get(), m->musicSource.get()};
    for (const auto& s : m->audioSources()) {
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->playOnAwake);
        EXPECT_FLOAT_EQ(s->volume(), 1.f);
        EXPECT_FALSE(s->loop());
        EXPECT_FALSE(s->isPlaying());
        // The pooled players are components of the service's own object, so they share its
        // lifetime.
        EXPECT_EQ(&s->gameObject(), &m->gameObject());
        distinct.insert(s.get());
    }
    EXPECT_EQ(distinct.size(), 17u);  // the pool, the music and efxSource are all separate players

    // A second start step (there is none, but a later request) never grows the pool.
    m->PlaySound(AudiosName::SE_BUTTON, false);
    EXPECT_EQ(m->audioSources().size(), 15u);
}

TEST_F(SoundManagerTest, SixteenEffectsInOneFrameFillThePoolAndTheSixteenthIsDroppedAndRecorded) {
    SoundManager& m = Started();
    // No frame passes between the requests, so no player can fall free and the sixteenth finds all
    // fifteen busy.
    for (int i = 0; i < 16; ++i) m.PlaySound("SE_Long", false);

    EXPECT_EQ(PlayingEffects(m).size(), 15u);
    const std::vector<json> sounds = Trace::Take(Trace::kSounds);
    // A dropped request leaves a record too, which makes sixteen records for fifteen playing
    // effects.
    ASSERT_EQ(sounds.size(), 16u);  // one record per request, none twice
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(sounds[i].at("name"), "SE_Long") << i;
        EXPECT_EQ(sounds[i].at("played"), true) << i;
        EXPECT_EQ(sounds[i].at("loop"), false) << i;
    }
    EXPECT_EQ(sounds[15].at("name"), "SE_Long");
    EXPECT_EQ(sounds[15].at("played"), false);
    EXPECT_EQ(sounds[15].at("reason"), "pool full");

    // The older effects were never cut short for the newcomer.
    _rt->StepFrames(30);
    // Thirty frames are half a second, far less than the 60 s clips last, so a missing effect here
    // would have been cut off and not finished.
    EXPECT_EQ(PlayingEffects(m).size(), 15u);
}

TEST_F(SoundManagerTest, TheFirstFinishedPlayerInCreationOrderTakesTheNextEffect) {
    SoundManager& m = Started();
    m.PlaySound(AudiosName::SE_BUTTON, false);  // player 0, 0.1 s
    m.PlaySound("SE_Long", false);              // player 1
    m.PlaySound(AudiosName::SE_EAT_SMALL, false);  // player 2, 0.1 s
    ASSERT_TRUE(m.audioSources()[0]->isPlaying());

    // Twelve frames make 0.2 s, so a frame is a sixtieth of a second and the 0.1 s clips have had
    // twice the time they need.
    _rt->StepFrames(12);  // 0.2 s: the short effects are over
    EXPECT_FALSE(m.audioSources()[0]->isPlaying());
    EXPECT_TRUE(m.audioSources()[1]->isPlaying());
    EXPECT_FALSE(m.audioSources()[2]->isPlaying());

    // Players 0 and 2 are both free; the search starts from the front, so player 0 is taken.
    m.PlaySound(AudiosName::SE_EAT_BIG, true);
    EXPECT_EQ(m.audioSources()[0]->clip()->name(), "SE_Eat_Big");
    EXPECT_TRUE(m.audioSources()[0]->isPlaying());
    EXPECT_TRUE(m.audioSources()[0]->loop());
    // Player 0 now loops and player 1 is still on its long clip, so the search goes on to player
    // 2.
    m.PlaySound(AudiosName::SE_BUTTON, false);
    EXPECT_EQ(m.audioSources()[2]->clip()->name(), "SE_Button");
    EXPECT_FALSE(m.audioSources()[2]->loop());  // the loop flag is set for every new effect
    EXPECT_EQ(m.audioSources()[1]->clip()->name(), "SE_Long");
}

TEST_F(SoundManagerTest, ALoopedEffectHoldsItsPlayerUntilStopped) {
    SoundManager& m = Started();
    m.PlaySound(AudiosName::SE_BUTTON, true);  // a 0.1 s clip, looped
    m.PlaySound(AudiosName::SE_BUTTON, false);
    // One second is ten lengths of the clip. The plain copy on player 1 has long ended, while the
    // looped one on player 0 starts over each time.
    _rt->StepFrames(60);
    ASSERT_EQ(PlayingEffects(m), std::vector<std::string>{"SE_Button"});
    EXPECT_TRUE(m.audioSources()[0]->isPlaying());

    // A new effect walks past the held player.
    m.PlaySound(AudiosName::SE_EAT_SMALL, false);
    EXPECT_EQ(m.audioSources()[1]->clip()->name(), "SE_Eat_Small");

    // The name is enough to end a loop; the caller needs no handle to the player.
    m.StopSound(AudiosName::SE_BUTTON);
    EXPECT_FALSE(m.audioSources()[0]->isPlaying());

    // Player 1 still holds SE_Eat_Small, since no frame has passed, so these two loops land on
    // players 0 and 2. StopAllSounds then has looped and plain effects to end.
    m.PlaySound(AudiosName::SE_FURYSTART, true);
    m.PlaySound(AudiosName::SE_WATERFLOW, true);
    m.StopAllSounds();
    EXPECT_TRUE(PlayingEffects(m).empty());
}

// The names in stillPlaying follow pool order, as PlayingEffects returns them.
struct StopCase {
    const char* query;
    std::vector<std::string> stillPlaying;
};

TEST_F(SoundManagerTest, StopSoundStopsTheEffectsWhoseClipNameContainsTheText) {
    // The match asks whether the clip's name contains the query, not the reverse: "SE_FuryStartX"
    // contains a clip name but stops nothing.
    const StopCase cases[] = {
        {"SE_FuryStart", {"SE_FuryEnd", "SE_Fury", "SE_WaterFlow"}},
        {"SE_Fury", {"SE_WaterFlow"}},  // a substring: all three fury clips
        {"Fury", {"SE_WaterFlow"}},
        {"fury", {"SE_FuryStart", "SE_FuryEnd", "SE_Fury", "SE_WaterFlow"}},  // case-sensitive
        {"SE_FuryStartX", {"SE_FuryStart", "SE_FuryEnd", "SE_Fury", "SE_WaterFlow"}},
        {"Flow", {"SE_FuryStart", "SE_FuryEnd", "SE_Fury"}},
        {"", {}},  // every name contains the empty text
    };
    SoundManager& m = Started();
    for (const StopCase& c : cases) {
        // Emptying the pool first puts the four effects on players 0 to 3 in every round, which
        // fixes the order of the expected names.
        m.StopAllSounds();
        m.PlaySound(AudiosName::SE_FURYSTART, true);
        m.PlaySound(AudiosName::SE_FURYEND, false);
        m.PlaySound("SE_Fury", true);
        m.PlaySound(AudiosName::SE_WATERFLOW, true);
        m.StopSound(c.query);
        EXPECT_EQ(PlayingEffects(m), c.stillPlaying) << "StopSound(\"" << c.query << "\")";
    }
}

TEST_F(SoundManagerTest, StoppingEffectsLeavesTheMusicAndTheRandomPlayerAlone) {
    SoundManager& m = Started();
    m.PlayMusic("SE_Long");  // any clip will do as music
    // With one clip in the list the random choice is settled, so efxSource plays the same clip as
    // the music and the pool.
    m.RandomizeSfx({AudioClip::Load("Audios/SE_Long")});
    m.PlaySound("SE_Long", true);

    // The same clip now sounds on three kinds of player. Matching by name must reach the pooled
    // one alone.
    m.StopSound("SE_Long");
    m.StopAllSounds();
    EXPECT_TRUE(PlayingEffects(m).empty());
    EXPECT_TRUE(m.musicSource->isPlaying());
    EXPECT_TRUE(m.efxSource->isPlaying());
}

TEST_F(SoundManagerTest, PlayMusicReplacesTheTrackAndLoopsItAtTheCeiling) {
    SoundManager& m = Started();
    m.PlayMusic(AudiosName::BGM_TITLE);
    // Moves the first track half a second in; without this, the later check for time 0 would hold
    // even if the position had been carried over.
    _rt->StepFrames(30);
    m.PlayMusic(AudiosName::BGM_GAME_1);

    AudioSource& music = *m.musicSource;
    EXPECT_EQ(m.PlayingMusicName(), "BGM_Game_1");
    ASSERT_TRUE(music.clip());
    EXPECT_EQ(music.clip()->name(), "BGM_Game_1");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.loop());
    EXPECT_FLOAT_EQ(music.volume(), SoundManager::MaxMusicVolume);
    EXPECT_FLOAT_EQ(SoundManager::MaxMusicVolume, 0.75f);
    EXPECT_FLOAT_EQ(music.time(), 0.f);  // the new track starts from its beginning
    EXPECT_TRUE(PlayingEffects(m).empty());  // music never takes a pooled player

    const std::vector<json> sounds = Trace::Take(Trace::kSounds);
    // The replaced track keeps its record, because the trace lists requests and not what is
    // sounding now.
    EXPECT_EQ(Names(sounds), (std::vector<std::string>{"BGM_Title", "BGM_Game_1"}));
    for (const json& r : sounds) EXPECT_EQ(r.at("loop"), true);

    // Stopping also clears the name, so an empty PlayingMusicName means that no track is
    // requested.
    m.stopMusic();
    EXPECT_EQ(m.PlayingMusicName(), "");
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(SoundManagerTest, MusicVolumeIsCappedAtTheCeiling) {
    // Pairs a requested volume with the one that must result. Requests are held between 0 and
    // 0.75: 0.9 comes down to 0.75, 0.5 passes unchanged and -1 comes up to 0.
    const struct {
        float asked;
        float set;
    } cases[] = {{1.f, 0.75f}, {0.9f, 0.75f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0.f, 0.f}, {-1.f, 0.f}};
    SoundManager& m = Started();
    m.PlayMusic(AudiosName::BGM_TITLE);
    for (const auto& c : cases) {
        m.SetVolumeMusic(c.asked);
        EXPECT_FLOAT_EQ(m.musicSource->volume(), c.set) << "SetVolumeMusic(" << c.asked << ")";
    }
    // A new track comes back at the ceiling.
    m.PlayMusic(AudiosName::BGM_GAME_1);
    // The last case left the volume at 0, so 0.75 can only have been set by PlayMusic.
    EXPECT_FLOAT_EQ(m.musicSource->volume(), 0.75f);
}

TEST_F(SoundManagerTest, PausedMusicHoldsItsPlaceAndResumesFromIt) {
    SoundManager& m = Started();
    // Being paused is more than not playing: a music player without a clip is silent but does not
    // count as paused.
    EXPECT_FALSE(m.IsPausedMusic());  // no clip yet
    m.PlayMusic(AudiosName::BGM_TITLE);
    _rt->StepFrames(30);
    EXPECT_FALSE(m.IsPausedMusic());

    m.PauseMusic();
    // Thirty frames bring the track to about 0.5 s; the bound of 0.4 leaves room for rounding and
    // for the frame in which play begins.
    const float at = m.musicSource->time();
    EXPECT_GT(at, 0.4f);
    EXPECT_TRUE(m.IsPausedMusic());
    _rt->StepFrames(60);
    // A second of stepped frames must not move the position while the music is paused.
    EXPECT_FLOAT_EQ(m.musicSource->time(), at);

    m.ResumeMusic();
    EXPECT_FALSE(m.IsPausedMusic());
    _rt->StepFrames(30);
    EXPECT_GT(m.musicSource->time(), at + 0.4f);

    // The form with a flag covers both directions: true pauses and false resumes.
    m.PauseMusic(true);
    EXPECT_TRUE(m.IsPausedMusic());
    m.PauseMusic(false);
    EXPECT_TRUE(m.musicSource->isPlaying());
    EXPECT_EQ(m.PlayingMusicName(), "BGM_Title");  // pausing keeps the track's name
}

TEST_F(SoundManagerTest, SwitchesReadAsOnUntilSavedOffAndAreWrittenDurably) {
    SoundManager& m = Started();
    // Nothing has been saved yet, and a missing key reads as on.
    EXPECT_TRUE(m.canPlaySound());
    EXPECT_TRUE(m.canPlayMusic());

    // The key's name suggests the opposite of its meaning: 0 under IsMute turns effects off. The
    // service notices a value written straight to the store, so it does not rely on a copy of its
    // own.
    Prefs::SetInt("IsMute", 0);
    EXPECT_FALSE(m.canPlaySound());
    EXPECT_TRUE(m.canPlayMusic());
    Prefs::SetInt("IsMute", 7);  // any non-zero value is on
    EXPECT_TRUE(m.canPlaySound());

    m.setCanPlayMusic(false);
    m.setCanPlaySound(false);
    // The fallback of -1 tells a saved 0 apart from a key that was never written.
    EXPECT_EQ(Prefs::GetInt("IsMute_Bgm", -1), 0);
    EXPECT_EQ(Prefs::GetInt("IsMute", -1), 0);

    // Written through to the file: a fresh open of the store reads them.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(_folder / "prefs.db"));
    EXPECT_FALSE(m.canPlayMusic());
    EXPECT_FALSE(m.canPlaySound());
    m.setCanPlaySound(true);
    EXPECT_EQ(Prefs::GetInt("IsMute", -1), 1);
}

TEST_F(SoundManagerTest, WithEffectsOffNothingPlaysAndEachRequestIsRecordedAsDropped) {
    SoundManager& m = Started();
    // Started while the switch is still on, to show below that turning it off leaves a running
    // loop alone.
    m.PlaySound(AudiosName::SE_FURYSTART, true);
    m.setCanPlaySound(false);
    Trace::Clear();

    m.PlaySound(AudiosName::SE_BUTTON, false);
    m.PlaySound(AudiosName::SE_WATERFLOW, true);
    // RandomizeSfx obeys the same switch as PlaySound, and its dropped request is recorded under
    // the name of the chosen clip.
    m.RandomizeSfx({AudioClip::Load("Audios/SE_Eat_Small")});

    // Switching off stops nothing by itself: the looping fury sound goes on.
    EXPECT_EQ(PlayingEffects(m), std::vector<std::string>{"SE_FuryStart"});
    EXPECT_FALSE(m.efxSource->isPlaying());
    const std::vector<json> sounds = Trace::Take(Trace::kSounds);
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(Names(sounds), (std::vector<std::string>{"SE_Button", "SE_WaterFlow", "SE_Eat_Small"}));
    EXPECT_EQ(sounds[1].at("loop"), true);
    for (const json& r : sounds) {
        EXPECT_EQ(r.at("played"), false);
        EXPECT_EQ(r.at("reason"), "sound off");
    }

    // Music is its own switch.
    m.PlayMusic(AudiosName::BGM_TITLE);
    EXPECT_TRUE(m.musicSource->isPlaying());
}

TEST_F(SoundManagerTest, WithMusicOffTheTrackAndItsNameStayAsTheyWereButStopMusicStillStops) {
    SoundManager& m = Started();
    m.PlayMusic(AudiosName::BGM_GAME_1);
    // A volume of 0.5 differs both from the ceiling and from the 0 asked for below, so a request
    // that slipped past the switch would show.
    m.SetVolumeMusic(0.5f);
    m.setCanPlayMusic(false);
    Trace::Clear();

    m.PlayMusic(AudiosName::BGM_TITLE);
    // With the switch off, the request is turned away before the name is taken. A request whose
    // clip is missing behaves differently and does change the name.
    EXPECT_EQ(m.PlayingMusicName(), "BGM_Game_1");
    EXPECT_EQ(m.musicSource->clip()->name(), "BGM_Game_1");
    const std::vector<json> sounds = Trace::Take(Trace::kSounds);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].at("name"), "BGM_Title");
    EXPECT_EQ(sounds[0].at("reason"), "music off");

    // Pause, resume and volume do nothing while the switch is off.
    m.PauseMusic();
    m.PauseMusic(true);
    EXPECT_TRUE(m.musicSource->isPlaying());
    m.SetVolumeMusic(0.f);
    EXPECT_FLOAT_EQ(m.musicSource->volume(), 0.5f);
    m.setCanPlayMusic(true);
    // The music is paused while the switch is on, then the switch goes off, so both ways of
    // resuming can be seen to have no effect.
    m.PauseMusic();
    m.setCanPlayMusic(false);
    m.ResumeMusic();
    m.PauseMusic(false);
    EXPECT_TRUE(m.IsPausedMusic());

    // Stopping is the one music request here that works with the switch off. It also ends the
    // pause, so a later resume has nothing to continue.
    m.stopMusic();
    EXPECT_EQ(m.PlayingMusicName(), "");
    EXPECT_FALSE(m.musicSource->isPlaying());
    EXPECT_FALSE(m.musicSource->isPaused());

    // Turned on again, the screen's own request starts the track.
    m.setCanPlayMusic(true);
    m.PlayMusic(AudiosName::BGM_TITLE);
    EXPECT_EQ(m.PlayingMusicName(), "BGM_Title");
    EXPECT_TRUE(m.musicSource->isPlaying());
}

TEST_F(SoundManagerTest, RandomizeSfxPlaysOneOfTheClipsAtAPitchWithinTheRange) {
    SoundManager& m = Started();
    const std::vector<std::shared_ptr<const AudioClip>> clips = {
        AudioClip::Load("Audios/SE_Button"), AudioClip::Load("Audios/SE_Eat_Small"),
        AudioClip::Load("Audios/SE_Eat_Big")};
    engine::Random::InitState(1234);
    std::vector<std::pair<std::string, float>> first;
    // Both start outside the pitch range on the far side, so the first draw replaces them.
    float lowest = 2.f, highest = 0.f;
    for (int i = 0; i < 300; ++i) {
        m.RandomizeSfx(clips);
        ASSERT_TRUE(m.efxSource->isPlaying());
        const float pitch = m.efxSource->pitch();
        EXPECT_GE(pitch, 0.95f);
        EXPECT_LE(pitch, 1.05f);
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
        first.emplace_back(m.efxSource->clip()->name(), pitch);
    }
    // The draws spread over the whole range and every clip comes up.
    EXPECT_LT(lowest, 0.96f);
    // The range is 0.1 wide and each of these end bands covers 0.01 of it, a tenth. Evenly spread
    // draws would put about 30 of the 300 in each band, and the fixed seed keeps the outcome the
    // same from run to run.
    EXPECT_GT(highest, 1.04f);
    std::set<std::string> picked;
    for (const auto& [name, pitch] : first) picked.insert(name);
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_TRUE(PlayingEffects(m).empty());  // never on the pool

    // The same seed gives the same clips at the same pitches.
    engine::Random::InitState(1234);
    // The replay matches only while each call makes the same random draws in the same order and
    // nothing else draws in between. Changing how RandomizeSfx draws its clip or pitch affects
    // this.
    for (const auto& [name, pitch] : first) {
        m.RandomizeSfx(clips);
        EXPECT_EQ(m.efxSource->clip()->name(), name);
        EXPECT_FLOAT_EQ(m.efxSource->pitch(), pitch);
    }

    // The range is the component's own.
    m.lowPitchRange = 0.5f;
    // With both ends equal, the draw can give only 0.5, whatever the random state.
    m.highPitchRange = 0.5f;
    m.RandomizeSfx(clips);
    EXPECT_FLOAT_EQ(m.efxSource->pitch(), 0.5f);
}

TEST_F(SoundManagerTest, RandomizeSfxWithNoClipsDoesNothing) {
    SoundManager& m = Started();
    // An empty list has no clip to name, so unlike a missing clip it leaves no record in the
    // trace.
    m.RandomizeSfx({});
    EXPECT_FALSE(m.efxSource->isPlaying());
    EXPECT_TRUE(Trace::Take(Trace::kSounds).empty());
}

TEST_F(SoundManagerTest, ANameWithoutAClipIsSilentAndRecordedOnceUnderThatName) {
    SoundManager& m = Started();
    m.PlaySound("SE_Fail", true);
    m.PlayMusic("BGM_Nowhere");

    EXPECT_TRUE(PlayingEffects(m).empty());
    // The lookup fails before a player is given anything, so the first player still has no clip at
    // all.
    EXPECT_EQ(m.audioSources()[0]->clip(), nullptr);
    EXPECT_FALSE(m.musicSource->isPlaying());
    EXPECT_EQ(m.PlayingMusicName(), "BGM_Nowhere");  // the name is taken before the clip is looked up
    EXPECT_FALSE(m.IsPausedMusic());

    const std::vector<json> sounds = Trace::Take(Trace::kSounds);
    ASSERT_EQ(sounds.size(), 2u);
    // One failed request gives one record, under the name as it was asked for, since there is no
    // clip to take a name from.
    EXPECT_EQ(Names(sounds), (std::vector<std::string>{"SE_Fail", "BGM_Nowhere"}));
    for (const json& r : sounds) {
        EXPECT_EQ(r.at("played"), false);
        EXPECT_EQ(r.at("reason"), "no clip");
        EXPECT_EQ(r.at("loop"), true);
    }

    // The silent request took no player for itself.
    m.PlaySound(AudiosName::SE_BUTTON, false);
    EXPECT_EQ(m.audioSources()[0]->clip()->name(), "SE_Button");
}

TEST_F(SoundManagerTest, AnEffectAskedForInTheFrameOfCreationStillPlays) {
    // The stage manager creates the service and asks for its looping water ambience at once.
    SoundManager* m = Singleton<SoundManager>::Instance();
    ASSERT_NE(m, nullptr);
    // This comes before the start step, so the pool has to be built on demand; if it were left to
    // the start step, this effect would have no player.
    m->PlaySound(AudiosName::SE_WATERFLOW, true);
    m->PlayMusic(AudiosName::BGM_GAME_1);
    EXPECT_EQ(PlayingEffects(*m), std::vector<std::string>{"SE_WaterFlow"});
    EXPECT_TRUE(m->musicSource->isPlaying());

    // The start step now finds the pool in place. It must add the listener while neither replacing
    // the players nor stopping what they play.
    _rt->StepFrames(1);
    EXPECT_EQ(m->audioSources().size(), 15u);  // the start step adds no second pool
    EXPECT_EQ(PlayingEffects(*m), std::vector<std::string>{"SE_WaterFlow"});
    EXPECT_NE(m->GetComponent<engine::AudioListener>(), nullptr);
}

TEST_F(SoundManagerTest, TheServiceOutlivesASceneLoad) {
    SoundManager& m = Started();
    m.PlayMusic(AudiosName::BGM_TITLE);
    m.PlaySound(AudiosName::SE_WATERFLOW, true);
    std::filesystem::create_directories(_folder / "Scenes");
    finbite_test::WriteFile(_folder / "Scenes/Sea.json", R"({ "objects": [ { "name": "Reef" } ] })");
    _rt->scenes.SetBuildList({"Sea"});
    // Single mode replaces the loaded scene, which would take an ordinary scene object with it.
    ASSERT_TRUE(_rt->scenes.LoadNow("Sea", engine::LoadSceneMode::Single));
    // Finding the new scene's object proves that the load took place; otherwise the survival
    // checks below would show nothing.
    ASSERT_NE(engine::GameObject::Find("Reef"), nullptr);
    _rt->StepFrames(2);
    // The same address means that the service was kept, not destroyed and created again on
    // request.
    EXPECT_EQ(Singleton<SoundManager>::Instance(), &m);
    EXPECT_TRUE(m.musicSource->isPlaying());
    EXPECT_EQ(PlayingEffects(m), std::vector<std::string>{"SE_WaterFlow"});
}

TEST_F(SoundManagerTest, TheDriverReachesEveryOperationByName) {
    SoundManager& m = Started();
    auto cls = engine::TypeRegistry::Find("SoundManager");
    ASSERT_TRUE(cls) << cls.error().message();
    // Two steps of unwrapping: the first takes the value out of the lookup result, the second
    // follows the pointer it holds.
    const engine::ClassInfo& c = **cls;

    // Arguments travel as a JSON array in parameter order. The ASSERT checks that the call was
    // carried out, and the state of the players is checked separately.
    ASSERT_TRUE(c.Invoke(m, "PlaySound", json::array({"SE_Button", false})));
    ASSERT_TRUE(c.Invoke(m, "PlaySound", json::array({"SE_FuryStart", true})));
    ASSERT_TRUE(c.Invoke(m, "PlayMusic", json::array({"BGM_Title"})));
    EXPECT_EQ(PlayingEffects(m), (std::vector<std::string>{"SE_Button", "SE_FuryStart"}));
    EXPECT_EQ(*c.GetMember(m, "PlayingMusicName"), "BGM_Title");
    EXPECT_FLOAT_EQ(c.GetMember(m, "MaxMusicVolume")->get<float>(), 0.75f);
    EXPECT_EQ(*c.GetMember(m, "_audioSourceNum"), 15);
    EXPECT_EQ(c.GetMember(m, "_audioSourceList")->size(), 15u);
    EXPECT_FLOAT_EQ(c.GetMember(m, "lowPitchRange")->get<float>(), 0.95f);
    EXPECT_FLOAT_EQ(c.GetMember(m, "highPitchRange")->get<float>(), 1.05f);
    EXPECT_FALSE(c.GetMember(m, "efxSource")->is_null());
    EXPECT_FALSE(c.GetMember(m, "musicSource")->is_null());

    ASSERT_TRUE(c.Invoke(m, "StopSound", json::array({"Fury"})));
    EXPECT_EQ(PlayingEffects(m), std::vector<std::string>{"SE_Button"});
    ASSERT_TRUE(c.Invoke(m, "StopAllSounds"));
    EXPECT_TRUE(PlayingEffects(m).empty());

    ASSERT_TRUE(c.Invoke(m, "PauseMusic", json::array({true})));
    EXPECT_EQ(*c.Invoke(m, "IsPausedMusic"), true);
    // An empty array selects the pausing form without a flag. The music is paused already, so this
    // changes nothing, and a single ResumeMusic is enough to undo both calls.
    ASSERT_TRUE(c.Invoke(m, "PauseMusic", json::array()));
    ASSERT_TRUE(c.Invoke(m, "ResumeMusic"));
    EXPECT_EQ(*c.Invoke(m, "IsPausedMusic"), false);
    // A volume given through the driver meets the same ceiling as a direct call: 1.0 becomes 0.75.
    ASSERT_TRUE(c.Invoke(m, "SetVolumeMusic", json::array({1.0})));
    EXPECT_FLOAT_EQ(m.musicSource->volume(), 0.75f);

    // The outer array is the argument list and the inner one the single argument, a list of clips
    // given by bare name, without the "Audios/" folder.
    ASSERT_TRUE(c.Invoke(m, "RandomizeSfx", json::array({json::array({"SE_Eat_Big"})})));
    EXPECT_EQ(m.efxSource->clip()->name(), "SE_Eat_Big");

    // The switches are turned off last, because the play, pause and volume calls above would have
    // no effect with them off.
    ASSERT_TRUE(c.Invoke(m, "setCanPlaySound", json::array({false})));
    EXPECT_EQ(*c.Invoke(m, "canPlaySound"), false);
    ASSERT_TRUE(c.Invoke(m, "setCanPlayMusic", json::array({false})));
    EXPECT_EQ(*c.Invoke(m, "canPlayMusic"), false);
    // Works although music has just been switched off, and the cleared name confirms it.
    ASSERT_TRUE(c.Invoke(m, "stopMusic"));
    EXPECT_EQ(*c.GetMember(m, "PlayingMusicName"), "");
}

}  // namespace

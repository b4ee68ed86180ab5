/*
 * Checks the playing model of AudioSource: when a play starts, how its position moves, what ends
 * it, and what the trace and the backend are told. Clips here are mostly just a name and a length,
 * and sound time passes only when a test calls Update on the device, directly or through a world
 * hook, so results do not depend on real time or sound hardware. A source plays on whichever
 * device is current, so the fixture makes its own device current before each test. The listener's
 * volume and pause are shared by the sources and are put back afterwards.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"
#include "tests/engine/audio/SoundFiles.h"
#include "tests/engine/store/TempFolder.h"

using namespace engine;

namespace {

// No file stands behind such a clip; a name and a length are enough to time a play.
std::shared_ptr<const AudioClip> Clip(const std::string& name, double seconds) {
    return std::make_shared<AudioClip>(name, seconds);
}

// A backend that writes down what the model asked of it.
class RecordingBackend final : public AudioBackend {
public:
    // Calls in the order they arrived, as text. Update ticks are counted apart, so the list can be
    // compared whole without them.
    std::vector<std::string> calls;
    void OnPlay(AudioSource& s) override { Note("play", s); }
    void OnPlayOneShot(AudioSource& s, const AudioClip& clip, float scale) override {
        Note("oneshot " + clip.name() + " " + std::to_string(scale), s);
    }
    void OnStop(AudioSource& s) override { Note("stop", s); }
    void OnEnd(AudioSource& s) override { Note("end", s); }
    void OnPause(AudioSource& s) override { Note("pause", s); }
    void OnResume(AudioSource& s) override { Note("resume", s); }
    void OnSeek(AudioSource& s) override { Note("seek", s); }
    // The volume is read while the call runs, so the note also shows that the source already holds
    // its new value when the backend hears of it.
    void OnVolumeChanged(AudioSource& s) override {
        Note("volume " + std::to_string(s.effectiveVolume()), s);
    }
    void OnPitchChanged(AudioSource& s) override { Note("pitch", s); }
    void OnLoopChanged(AudioSource& s) override { Note("loop", s); }
    void OnListenerPause(bool paused) override {
        calls.push_back(paused ? "listener paused" : "listener resumed");
    }
    void Update(float) override { ++updates; }
    int updates = 0;

private:
    void Note(const std::string& what, AudioSource& s) { calls.push_back(what + " @" + s.gameObject().name); }
};

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Debug::SetEcho(false);
        Debug::TakeLines();
        Trace::Clear();
        AudioListener::SetVolume(1.f);
        AudioListener::SetPause(false);
        AudioDevice::SetCurrent(&device);
    }
    void TearDown() override {
        // The device is a member of this fixture and is about to be destroyed, so it stops being
        // the current one first.
        AudioDevice::SetCurrent(nullptr);
        AudioListener::SetVolume(1.f);
        AudioListener::SetPause(false);
        Trace::Clear();
        Debug::SetEcho(true);
    }

    // The component goes onto an active object before it has a clip, so playOnAwake finds nothing
    // to start and the source stays still until a test calls Play.
    AudioSource* NewSource(const std::string& name, std::shared_ptr<const AudioClip> clip) {
        GameObject* g = GameObject::Create(name);
        auto* s = g->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }

    // Members are destroyed in reverse order, so the device goes before the world.
    // DeviceAndSourceMayGoInEitherOrder covers a source that outlives its device.
    World world;
    AudioDevice device;
};

TEST_F(AudioSourceTest, NonLoopingSourceStopsOnceItsLengthHasPassed) {
    AudioSource* s = NewSource("Eat", Clip("SE_Eat", 1.0));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    device.Update(0.5f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    // 0.5 + 0.49 = 0.99 is just short of the clip's 1 s; the next step takes it to 1.01.
    device.Update(0.49f);
    EXPECT_TRUE(s->isPlaying());
    device.Update(0.02f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    EXPECT_EQ(device.sourceCount(), 0u) << "a finished source leaves the device";
}

TEST_F(AudioSourceTest, PitchScalesHowLongAClipPlays) {
    struct Case {
        float pitch;
        float playsFor;
    };
    // Playing time is length over the size of the pitch, so -2 lasts as long as 2. At pitch 0.5
    // the position is 1.99 * 0.5 = 0.995 after the first update, and 1.005 after the second.
    for (const Case c : {Case{2.f, 0.5f}, Case{-2.f, 0.5f}, Case{0.5f, 2.f}, Case{1.f, 1.f}}) {
        AudioSource* s = NewSource("Pitched", Clip("SE", 1.0));
        s->SetPitch(c.pitch);
        s->Play();
        device.Update(c.playsFor - 0.01f);
        EXPECT_TRUE(s->isPlaying()) << "pitch " << c.pitch;
        device.Update(0.02f);
        EXPECT_FALSE(s->isPlaying()) << "pitch " << c.pitch;
    }
}

TEST_F(AudioSourceTest, LoopingSourcePlaysUntilStoppedAndWrapsItsPosition) {
    AudioSource* s = NewSource("Bgm", Clip("BGM", 1.0));
    s->SetLoop(true);
    s->Play();
    // Seven steps of 0.25 make 1.75 s, which wraps to 0.75 in a clip of 1 s.
    for (int i = 0; i < 7; ++i) device.Update(0.25f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.75f, 1e-5f);
    for (int i = 0; i < 400; ++i) device.Update(0.1f);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
    EXPECT_EQ(device.sourceCount(), 0u);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
    AudioSource* s = NewSource("Eat", Clip("SE", 1.0));
    s->Play();
    device.Update(0.3f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    device.Update(5.f);
    EXPECT_FLOAT_EQ(s->time(), 0.3f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    device.Update(0.3f);
    EXPECT_NEAR(s->time(), 0.6f, 1e-6f);
    // 0.3 + 0.3 + 0.41 = 1.01 passes the end; the five seconds spent paused count for nothing.
    device.Update(0.41f);
    EXPECT_FALSE(s->isPlaying()) << "the pause did not extend the clip";
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    AudioSource* s = NewSource("Eat", Clip("SE", 1.0));
    s->Play();
    device.Update(0.8f);
    s->Play();
    EXPECT_EQ(s->time(), 0.f);
    // Without the restart the position would now be 1.6, past the end.
    device.Update(0.8f);
    EXPECT_TRUE(s->isPlaying()) << "the restart gave it a full length again";

    s->Pause();
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
}

TEST_F(AudioSourceTest, AudioRunsOnUnscaledTimeButTheListenerPauseHoldsIt) {
    // The device is fed from the frame loop here, with the unscaled delta. Scaled time would be
    // zero at a time scale of 0 and the clip would never end.
    world.AddHook(FramePhase::Late, [this] { device.Update(Time::unscaledDeltaTime()); });
    AudioSource* s = NewSource("Eat", Clip("SE", 0.5));
    AudioSource* ui = NewSource("Click", Clip("SE_Click", 0.5));
    ui->ignoreListenerPause = true;

    Time::SetTimeScale(0.f);
    s->Play();
    // Forty frames of 1/60 s are about 0.67 s, enough to outlast a clip of 0.5 s.
    for (int i = 0; i < 40; ++i) world.Step(1.f / 60);
    EXPECT_FALSE(s->isPlaying()) << "a time scale of 0 does not hold sound";

    AudioListener::SetPause(true);
    s->Play();
    ui->Play();
    for (int i = 0; i < 40; ++i) world.Step(1.f / 60);
    // Unlike the source's own Pause, a listener pause leaves isPlaying true while the position
    // stands still.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
    EXPECT_FALSE(ui->isPlaying()) << "this one ignores the listener's pause";

    AudioListener::SetPause(false);
    for (int i = 0; i < 40; ++i) world.Step(1.f / 60);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, EveryPlayIsTracedPlayedOrDropped) {
    AudioSource* s = NewSource("Player", Clip("SE_Eat", 1.0));
    s->SetVolume(0.5f);
    // The traced volume is the source's times the listener's: 0.5 * 0.5 = 0.25.
    AudioListener::SetVolume(0.5f);
    s->Play();
    s->SetLoop(true);
    s->SetMute(true);
    s->Play();

    AudioSource* empty = NewSource("Empty", nullptr);
    empty->Play();

    AudioSource* off = NewSource("Off", Clip("SE_Off", 1.0));
    off->SetEnabled(false);
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    // The log was emptied in SetUp, so this count also covers the play without a clip: that one is
    // traced but logs nothing.
    ASSERT_EQ(Debug::TakeLines().size(), 1u) << "playing a disabled source is worth a warning";

    AudioDevice::SetCurrent(nullptr);
    s->Play();

    const auto sounds = Trace::Take(Trace::kSounds);
    ASSERT_EQ(sounds.size(), 5u);
    EXPECT_EQ(sounds[0]["name"], "SE_Eat");
    EXPECT_EQ(sounds[0]["loop"], false);
    EXPECT_EQ(sounds[0]["played"], true);
    EXPECT_EQ(sounds[0]["source"], "Player");
    EXPECT_FLOAT_EQ(sounds[0]["volume"].get<float>(), 0.25f);
    EXPECT_FALSE(sounds[0].contains("reason"));
    EXPECT_EQ(sounds[1]["loop"], true);
    EXPECT_FLOAT_EQ(sounds[1]["volume"].get<float>(), 0.f) << "muted: played but not heard";
    EXPECT_EQ(sounds[2]["played"], false);
    EXPECT_EQ(sounds[2]["reason"], "no clip");
    EXPECT_EQ(sounds[3]["reason"], "source disabled");
    EXPECT_EQ(sounds[3]["source"], "Off");
    EXPECT_EQ(sounds[4]["reason"], "no audio device");
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    GameObject* g = GameObject::Create("Bgm");
    // The object is inactive while the clip is set, so that activating it is the moment
    // playOnAwake has something to start.
    g->SetActive(false);
    auto* s = g->AddComponent<AudioSource>();
    s->SetClip(Clip("BGM", 10.0));
    s->SetLoop(true);
    EXPECT_FALSE(s->isPlaying());

    g->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    device.Update(1.f);

    g->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(device.sourceCount(), 0u);

    // The clip is still in place, so only this flag keeps the next activation from starting it.
    s->playOnAwake = false;
    g->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
    AudioSource* s = NewSource("Fx", Clip("BGM", 10.0));
    s->PlayOneShot(Clip("SE_Bubble", 0.2), 0.5f);
    s->PlayOneShot(Clip("SE_Pop", 0.4));
    EXPECT_FALSE(s->isPlaying()) << "one-shots are not the source's clip";
    EXPECT_EQ(s->oneShots().size(), 2u);
    // The device counts sources, not sounds: two one-shots on one source make 1, and the source
    // stays until the last of them ends.
    EXPECT_EQ(device.sourceCount(), 1u);
    device.Update(0.3f);
    ASSERT_EQ(s->oneShots().size(), 1u);
    EXPECT_EQ(s->oneShots()[0].clip->name(), "SE_Pop");
    device.Update(0.2f);
    EXPECT_TRUE(s->oneShots().empty());
    EXPECT_EQ(device.sourceCount(), 0u);

    s->Play();
    s->PlayOneShot(Clip("SE_Bubble", 5.0));
    s->Stop();
    EXPECT_TRUE(s->oneShots().empty()) << "Stop silences the one-shots too";

    const auto sounds = Trace::Take(Trace::kSounds);
    // Two one-shots, then the clip, then the third one-shot; ending or stopping a sound adds no
    // entry.
    ASSERT_EQ(sounds.size(), 4u);
    EXPECT_EQ(sounds[0]["oneShot"], true);
    EXPECT_FLOAT_EQ(sounds[0]["volume"].get<float>(), 0.5f);
}

TEST_F(AudioSourceTest, BackendHearsEveryChangeOfAPlayingSource) {
    auto backend = std::make_unique<RecordingBackend>();
    // The device takes ownership of the backend, so this plain pointer is good only as long as the
    // device lives.
    RecordingBackend* rec = backend.get();
    AudioDevice live(std::move(backend));
    AudioDevice::SetCurrent(&live);

    AudioSource* s = NewSource("S", Clip("SE", 1.0));
    s->SetVolume(0.5f);  // not playing yet: nothing to tell
    s->Play();
    s->Pause();
    s->UnPause();
    s->SetVolume(0.25f);
    // The listener's change reaches the backend as a volume call on the playing source: 0.25 * 0.5
    // = 0.125.
    AudioListener::SetVolume(0.5f);
    s->SetPitch(2.f);
    s->SetLoop(true);
    s->SetLoop(false);
    s->SetTime(0.5f);
    s->PlayOneShot(Clip("Pop", 0.1), 2.f);
    AudioListener::SetPause(true);
    AudioListener::SetPause(false);
    // The one-shot of 0.1 s runs out in this same update, yet a single end call is recorded. A
    // clip that runs out is reported as an end, not as a stop.
    live.Update(0.3f);  // 0.5 + 0.3 * 2 passes the end
    EXPECT_FALSE(s->isPlaying());

    const std::vector<std::string> expected = {
        "play @S",
        "pause @S",
        "resume @S",
        "volume 0.250000 @S",
        "volume 0.125000 @S",
        "pitch @S",
        "loop @S",
        "loop @S",
        "seek @S",
        "oneshot Pop 2.000000 @S",
        "listener paused",
        "listener resumed",
        "end @S",
    };
    EXPECT_EQ(rec->calls, expected);
    EXPECT_EQ(rec->updates, 1);

    s->Play();
    s->SetClip(Clip("Other", 1.0));
    EXPECT_FALSE(s->isPlaying()) << "a new clip stops the old one";
    EXPECT_EQ(rec->calls.back(), "stop @S");
    AudioDevice::SetCurrent(&device);
}

TEST_F(AudioSourceTest, DeviceAndSourceMayGoInEitherOrder) {
    AudioSource* survivor = nullptr;
    {
        auto backend = std::make_unique<RecordingBackend>();
        RecordingBackend* rec = backend.get();
        AudioDevice temporary(std::move(backend));
        AudioDevice::SetCurrent(&temporary);
        survivor = NewSource("Survivor", Clip("BGM", 10.0));
        survivor->Play();
        AudioSource* doomed = NewSource("Doomed", Clip("SE", 10.0));
        doomed->Play();
        EXPECT_EQ(temporary.sourceCount(), 2u);

        Destroy(&doomed->gameObject());
        // The object is destroyed by the time this step is over. The backend's note reads the
        // object's name, so the stop call has to come while the object still exists.
        world.Step(1.f / 60);
        EXPECT_EQ(temporary.sourceCount(), 1u) << "a destroyed source leaves its device";
        EXPECT_EQ(rec->calls.back(), "stop @Doomed");
    }
    EXPECT_EQ(AudioDevice::Current(), nullptr) << "the destroyed device is no longer current";
    EXPECT_FALSE(survivor->isPlaying()) << "its device went, so it stopped";
    AudioDevice::SetCurrent(&device);
    survivor->Play();
    EXPECT_TRUE(survivor->isPlaying());
    EXPECT_EQ(device.sourceCount(), 1u);
}

TEST_F(AudioSourceTest, ZeroLengthClipEndsAtOnceUnlessLooping) {
    AudioSource* s = NewSource("Empty", Clip("Silence", 0.0));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // Even an update of no time ends it, since position 0 already equals the length.
    device.Update(0.f);
    EXPECT_FALSE(s->isPlaying());

    s->SetLoop(true);
    s->Play();
    // Wrapping by a length of zero must still give position 0; a plain fmod would give NaN and
    // fail the check below.
    device.Update(1.f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
}

TEST_F(AudioSourceTest, SceneDataSetsTheClipByPathAndTheSettingsByName) {
    finbite_test::TempFolder dir;
    std::filesystem::create_directories(dir / "Resources/Audios");
    finbite_test::WriteFile(dir / "Resources/Audios/SE_Eat.wav", finbite_test::MakeWav({8000, 1, 8, 4000}));
    Resources::SetRoots({dir.Path()});
    // A clip cached under the same path would be handed back instead of the file just written.
    AudioClip::ClearCache();

    AudioSource* s = NewSource("Mouth", nullptr);
    ASSERT_TRUE(SetMember(*s, "clipPath", "Audios/SE_Eat").ok());
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_FLOAT_EQ(s->clip()->length(), 0.5f);
    EXPECT_EQ(GetMember(*s, "clipPath").value(), "Audios/SE_Eat");

    ASSERT_TRUE(SetMember(*s, "volume", 3.0).ok());
    EXPECT_EQ(s->volume(), 1.f) << "the setter's clamp applies to scene data too";
    ASSERT_TRUE(SetMember(*s, "loop", true).ok());
    ASSERT_TRUE(SetMember(*s, "pitch", 2.0).ok());
    ASSERT_TRUE(SetMember(*s, "playOnAwake", false).ok());
    EXPECT_TRUE(s->loop());
    EXPECT_EQ(s->pitch(), 2.f);
    EXPECT_FALSE(s->playOnAwake);

    ASSERT_TRUE(Invoke(*s, "Play").ok());
    EXPECT_EQ(GetMember(*s, "isPlaying").value(), true);

    // A clip that is not there leaves the source without one, with a line in the log.
    Debug::TakeLines();
    // Setting the path succeeds even when no clip is found. The source was playing, so losing its
    // clip also stops it.
    EXPECT_TRUE(SetMember(*s, "clipPath", "Audios/Missing").ok());
    EXPECT_EQ(s->clip(), nullptr);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Debug::TakeLines().size(), 1u);

    // This fixture's TearDown touches neither the roots nor the clip cache, so the test puts them
    // back itself.
    Resources::SetRoots({});
    AudioClip::ClearCache();
}

}  // namespace

/*
 * Plays generated WAV tones through the engine's audio model and checks what reaches SDL_mixer,
 * asking both the backend and the mixer's own Mix_ functions. A test acts on an AudioSource, and
 * the effect shows as a channel, a volume, a chunk of samples or the music stream. Two clocks run
 * side by side: device->Update() moves the model on by the seconds it is given, while the mixer
 * plays in real time on the dummy driver. The listener's volume and pause, the current device and
 * the log outlive a test, so the fixture sets them up anew.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/engine/audio/SoundFiles.h"
#include "tests/engine/store/TempFolder.h"

using namespace engine;
using finbite_test::PutU16;
using finbite_test::PutU32;

namespace {

// Frames per second, so also the frame count of a one-second clip. At 4 bytes a frame that second
// is 176400 bytes, and the halves, quarters and twentieths used below divide without remainder.
constexpr int kRate = 44100;

// The sample the test tone has at frame i on the left channel (the right one is its negation): a
// sawtooth, so every frame differs from its neighbours and a misplaced sample shows.
Sint16 Tone(std::size_t frame) {
    // Runs from -15000 to 14970 and starts over after 1000 frames, so both the value and its
    // negation fit in 16 bits. Frame 100 gives 100 * 30 - 15000 = -12000.
    return static_cast<Sint16>(static_cast<int>(frame % 1000) * 30 - 15000);
}

// A 16-bit stereo WAV at the mixer's rate, so SDL_mixer loads it without converting.
std::string ToneWav(std::size_t frames) {
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, 16);
    PutU16(body, 1);  // PCM
    PutU16(body, 2);
    PutU32(body, kRate);
    // Bytes per second: two channels of two bytes make 4 bytes a frame, the block size written
    // next.
    PutU32(body, kRate * 4);
    PutU16(body, 4);
    PutU16(body, 16);
    body += "data";
    PutU32(body, static_cast<std::uint32_t>(frames * 4));
    for (std::size_t i = 0; i < frames; ++i) {
        PutU16(body, static_cast<std::uint16_t>(Tone(i)));
        // Negating promotes to int, so the value goes back to 16 bits first and then to unsigned
        // with the same bits.
        PutU16(body, static_cast<std::uint16_t>(static_cast<Sint16>(-Tone(i))));
    }
    std::string file = "RIFF";
    // The RIFF size counts what follows it, "WAVE" included, which is why the body is built first.
    // It comes to 36 + frames * 4, so 176436 for one second.
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// Reads one sample of interleaved 16-bit stereo: frame 1 on channel 1 lies at byte 1 * 4 + 1 * 2 =
// 6. The frame must lie below alen / 4, as nothing here checks it.
Sint16 SampleAt(const Mix_Chunk* chunk, std::size_t frame, int channel = 0) {
    Sint16 s;
    std::memcpy(&s, chunk->abuf + frame * 4 + static_cast<std::size_t>(channel) * 2, sizeof s);
    return s;
}

// Gives a test its own world, sound files and device with an open SDL backend. Members are
// destroyed in reverse order, so the device goes before the world that holds the sources.
class SdlAudioTest : public ::testing::Test {
protected:
    // Has to be set before SDL opens its audio, hence once for the suite ahead of the first
    // SetUp(). The last argument overrides a driver already chosen in the environment.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override {
        Debug::SetEcho(false);
        Debug::TakeLines();
        AudioListener::SetVolume(1.f);
        AudioListener::SetPause(false);
        finbite_test::WriteFile(folder / "SE_Tone.wav", ToneWav(kRate));  // one second
        finbite_test::WriteFile(folder / "BGM_Theme.wav", ToneWav(kRate / 2));
        finbite_test::WriteFile(folder / "BGM_Other.wav", ToneWav(kRate / 2));
        device = std::make_unique<AudioDevice>(std::make_unique<SdlAudio>());
        AudioDevice::SetCurrent(device.get());
        // The device owns the backend, so this pointer is good only until device.reset(). The cast
        // holds because the device was built with an SdlAudio just above.
        audio = static_cast<SdlAudio*>(device->backend());
        ASSERT_TRUE(audio->isOpen());
        tone = AudioClip::Load((folder / "SE_Tone.wav").string());
        ASSERT_TRUE(tone);
    }
    void TearDown() override {
        device.reset();  // stops every source while they still exist
        AudioClip::ClearCache();
        AudioListener::SetVolume(1.f);
        AudioListener::SetPause(false);
        Debug::SetEcho(true);
    }

    // Loops by default, so that a voice does not run out while a test is still looking at it. The
    // source belongs to its game object; the pointer is only borrowed.
    AudioSource* Source(const std::string& name, std::shared_ptr<const AudioClip> clip, bool loop = true) {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetLoop(loop);
        return s;
    }
    // A count other than one fails the test but does not stop it; with no channel at all the
    // caller goes on with -1.
    int OnlyChannel(const AudioSource& s) const {
        const std::vector<int> channels = audio->ChannelsOf(s);
        EXPECT_EQ(channels.size(), 1u);
        return channels.empty() ? -1 : channels.front();
    }

    World world;
    finbite_test::TempFolder folder;
    std::unique_ptr<AudioDevice> device;
    SdlAudio* audio = nullptr;
    std::shared_ptr<const AudioClip> tone;
};

TEST_F(SdlAudioTest, OpensOnTheDummyDriverWithoutASoundDevice) {
    EXPECT_EQ(audio->driver(), "dummy");
    EXPECT_EQ(audio->frequency(), kRate);
    EXPECT_GE(audio->allocatedChannels(), 1);
    EXPECT_EQ(audio->busyChannels(), 0);
}

TEST_F(SdlAudioTest, EverySourceGetsItsOwnChannelAndStopFreesIt) {
    std::vector<AudioSource*> sources;
    // Twenty is more than the 8 channels SDL_mixer starts with, so the backend has to make it
    // allocate more.
    for (int i = 0; i < 20; ++i) {
        sources.push_back(Source("fish" + std::to_string(i), tone));
        sources.back()->Play();
    }
    std::set<int> channels;
    for (AudioSource* s : sources) {
        const int channel = OnlyChannel(*s);
        EXPECT_TRUE(Mix_Playing(channel));
        EXPECT_EQ(Mix_GetChunk(channel)->alen, static_cast<Uint32>(kRate * 4));
        channels.insert(channel);
    }
    EXPECT_EQ(channels.size(), 20u);
    EXPECT_GE(audio->allocatedChannels(), 20);
    // An argument of -1 only asks for the number of channels and changes nothing.
    EXPECT_GE(Mix_AllocateChannels(-1), 20);
    EXPECT_EQ(audio->busyChannels(), 20);

    // Noted before Stop(), since afterwards the source has no channel to ask for.
    const int freed = OnlyChannel(*sources[3]);
    sources[3]->Stop();
    sources[7]->Stop();
    EXPECT_EQ(audio->busyChannels(), 18);
    EXPECT_FALSE(Mix_Playing(freed));
    EXPECT_TRUE(audio->ChannelsOf(*sources[3]).empty());

    // A freed channel is used again before the mixer grows.
    const int allocated = audio->allocatedChannels();
    AudioSource* late = Source("late", tone);
    late->Play();
    EXPECT_EQ(OnlyChannel(*late), freed);
    EXPECT_EQ(audio->allocatedChannels(), allocated);

    // Destroying a playing source stops its channel too.
    const int lateChannel = OnlyChannel(*late);
    world.Destroy(&late->gameObject());
    world.Step(1.f / 60);
    EXPECT_FALSE(Mix_Playing(lateChannel));
    // Twenty less the two stopped is 18; the late source made it 19 until it was destroyed.
    EXPECT_EQ(audio->busyChannels(), 18);
}

TEST_F(SdlAudioTest, OneShotsTakeChannelsBesideTheSourcesClip) {
    AudioSource* s = Source("eater", tone);
    s->Play();
    s->PlayOneShot(tone, 0.5f);
    s->PlayOneShot(tone, 1.f);
    const std::vector<int> channels = audio->ChannelsOf(*s);
    ASSERT_EQ(channels.size(), 3u);
    // The source's own clip comes first in the list, then the one-shots in the order they were
    // started. A volume of -1 only queries, and half of the maximum of 128 is 64.
    EXPECT_EQ(Mix_Volume(channels[0], -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Volume(channels[1], -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(audio->busyChannels(), 3);
    s->Stop();
    EXPECT_EQ(audio->busyChannels(), 0);
    for (int c : channels) EXPECT_FALSE(Mix_Playing(c));
}

TEST_F(SdlAudioTest, TheModelEndingAClipFreesItsChannel) {
    AudioSource* s = Source("once", tone, false);
    s->Play();
    const int channel = OnlyChannel(*s);
    // Hardly any real time passes here, so the mixer is still early in the tone. The channel can
    // only be freed by the model's clock, which reaches 0.5 and then 1.1 seconds.
    device->Update(0.5f);
    EXPECT_TRUE(Mix_Playing(channel));
    device->Update(0.6f);  // past the clip's second: the model says it is over
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(Mix_Playing(channel));
    EXPECT_EQ(audio->busyChannels(), 0);
}

TEST_F(SdlAudioTest, AVoiceThatPlayedOutInTheMixerGivesItsChannelBack) {
    // The dummy driver plays at the device's pace, so a 50 ms blip is over well within the deadline.
    finbite_test::WriteFile(folder / "SE_Blip.wav", ToneWav(kRate / 20));
    auto blip = AudioClip::Load((folder / "SE_Blip.wav").string());
    AudioSource* s = Source("blipper", tone);
    s->PlayOneShot(blip);
    const int channel = OnlyChannel(*s);
    // The deadline turns a voice that never ends into a failure at the assertion below instead of
    // a hang.
    const Uint64 deadline = SDL_GetTicks64() + 3000;
    while (Mix_Playing(channel) && SDL_GetTicks64() < deadline) SDL_Delay(5);
    ASSERT_FALSE(Mix_Playing(channel));
    EXPECT_EQ(audio->busyChannels(), 1);  // until the backend looks
    // Called on the backend itself with no time passing, so the channel comes back because the
    // mixer has finished, not because the model's clock moved.
    audio->Update(0.f);
    EXPECT_EQ(audio->busyChannels(), 0);
    EXPECT_TRUE(audio->ChannelsOf(*s).empty());
}

TEST_F(SdlAudioTest, PauseAndResumeHoldTheChannel) {
    AudioSource* s = Source("held", tone);
    s->Play();
    s->PlayOneShot(tone);
    const std::vector<int> channels = audio->ChannelsOf(*s);
    ASSERT_EQ(channels.size(), 2u);
    s->Pause();
    for (int c : channels) {
        EXPECT_TRUE(Mix_Paused(c));
        // Mix_Playing() counts a paused channel as playing, so a paused voice can be told from one
        // that has ended.
        EXPECT_TRUE(Mix_Playing(c));  // still its voice
    }
    // An update during the pause must not take the silent voices for finished ones and give their
    // channels away.
    device->Update(0.1f);
    EXPECT_EQ(audio->ChannelsOf(*s), channels);
    s->UnPause();
    for (int c : channels) EXPECT_FALSE(Mix_Paused(c));
}

TEST_F(SdlAudioTest, TheListenersPauseHoldsAllButTheSourcesThatIgnoreIt) {
    AudioSource* game = Source("game", tone);
    AudioSource* menu = Source("menu", tone);
    menu->ignoreListenerPause = true;
    game->Play();
    menu->Play();
    AudioListener::SetPause(true);
    EXPECT_TRUE(Mix_Paused(OnlyChannel(*game)));
    EXPECT_FALSE(Mix_Paused(OnlyChannel(*menu)));

    // Started during the pause: it waits, and starts when the pause ends.
    AudioSource* late = Source("late", tone);
    late->Play();
    // Unlike the game source, which keeps its paused channel, a source started now holds none
    // until the pause ends.
    EXPECT_TRUE(audio->ChannelsOf(*late).empty());
    AudioListener::SetPause(false);
    EXPECT_FALSE(Mix_Paused(OnlyChannel(*game)));
    const int channel = OnlyChannel(*late);
    EXPECT_TRUE(Mix_Playing(channel));
    EXPECT_FALSE(Mix_Paused(channel));

    // A source's own pause outlasts the listener's.
    game->Pause();
    AudioListener::SetPause(true);
    AudioListener::SetPause(false);
    EXPECT_TRUE(Mix_Paused(OnlyChannel(*game)));
}

TEST_F(SdlAudioTest, VolumeFollowsTheSourceAndTheListener) {
    AudioSource* s = Source("quiet", tone);
    s->SetVolume(0.5f);
    s->Play();
    const int channel = OnlyChannel(*s);
    // Source and listener volumes multiply: 128 * 0.5 = 64, then 64 * 0.5 = 32. The changes reach
    // the playing channel at once, with no update in between.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    AudioListener::SetVolume(0.5f);
    EXPECT_EQ(Mix_Volume(channel, -1), 32);
    s->SetMute(true);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
}

TEST_F(SdlAudioTest, PitchPlaysAResampledCopyCachedPerClipAndPitch) {
    AudioSource* high = Source("high", tone);
    high->SetPitch(2.f);
    high->Play();
    const Mix_Chunk* chunk = Mix_GetChunk(OnlyChannel(*high));
    ASSERT_NE(chunk, nullptr);
    // Twice the pitch takes half the frames, 22050, and frame i of the copy is frame 2 * i of the
    // tone, on both channels.
    EXPECT_EQ(chunk->alen, static_cast<Uint32>(kRate / 2 * 4));
    for (std::size_t frame : {0u, 1u, 250u, 12345u}) {
        EXPECT_EQ(SampleAt(chunk, frame, 0), Tone(frame * 2));
        EXPECT_EQ(SampleAt(chunk, frame, 1), -Tone(frame * 2));
    }
    EXPECT_EQ(audio->pitchCopies(), 1u);

    // The same pitch (to the step) plays the same copy; another pitch makes another.
    AudioSource* also = Source("also", tone);
    also->SetPitch(2.001f);
    also->Play();
    // Compares the pointers: 2.001 falls on the same pitch step as 2, so the chunk is shared and
    // not merely equal.
    EXPECT_EQ(Mix_GetChunk(OnlyChannel(*also)), chunk);
    AudioSource* low = Source("low", tone);
    low->SetPitch(-0.5f);  // as fast as 0.5
    low->Play();
    const Mix_Chunk* slow = Mix_GetChunk(OnlyChannel(*low));
    // Half speed doubles the length to 88200 frames. Frame 200 is the tone's frame 100, -12000,
    // and frame 201 lies between -12000 and -11970, which gives -11985.
    EXPECT_EQ(slow->alen, static_cast<Uint32>(kRate * 2 * 4));
    EXPECT_EQ(SampleAt(slow, 2 * 100), Tone(100));
    EXPECT_EQ(SampleAt(slow, 2 * 100 + 1), (Tone(100) + Tone(101)) / 2);  // half-way between two frames
    EXPECT_EQ(audio->pitchCopies(), 2u);

    // A pitch change while playing moves the source's clip onto the copy for the new pitch.
    low->SetPitch(1.f);
    EXPECT_EQ(Mix_GetChunk(OnlyChannel(*low))->alen, static_cast<Uint32>(kRate * 4));
}

TEST_F(SdlAudioTest, ALoopingClipSeekedPartWayLoopsFromThere) {
    AudioSource* s = Source("looper", tone);
    s->Play();
    s->SetTime(0.25f);
    const Mix_Chunk* chunk = Mix_GetChunk(OnlyChannel(*s));
    // A quarter of a second is frame 11025, so the tone's first frame comes round again at 44100 -
    // 11025 = 33075 in the rotated chunk.
    const std::size_t offset = kRate / 4;
    // The whole clip, rotated: from the seek point to the end, then from the start.
    ASSERT_EQ(chunk->alen, static_cast<Uint32>(kRate * 4));
    EXPECT_EQ(SampleAt(chunk, 0), Tone(offset));
    EXPECT_EQ(SampleAt(chunk, kRate - offset), Tone(0));

    // Not looping any more: only the rest of the clip plays.
    s->SetLoop(false);
    // Fetched again because the change of looping puts another chunk on the channel, now 33075
    // frames long.
    const Mix_Chunk* rest = Mix_GetChunk(OnlyChannel(*s));
    EXPECT_EQ(rest->alen, static_cast<Uint32>((kRate - offset) * 4));
    EXPECT_EQ(SampleAt(rest, 0), Tone(offset));
}

TEST_F(SdlAudioTest, MusicStreamsAndOneStreamChangesHands) {
    auto theme = AudioClip::Load((folder / "BGM_Theme.wav").string());
    auto other = AudioClip::Load((folder / "BGM_Other.wav").string());
    AudioSource* first = Source("bgm", theme);
    first->SetVolume(0.5f);
    first->Play();
    // SDL_mixer has a single music stream apart from its channels, so a streaming source shows up
    // in neither the channel list nor the busy count.
    EXPECT_TRUE(audio->IsStreaming(*first));
    EXPECT_TRUE(audio->ChannelsOf(*first).empty());
    EXPECT_EQ(audio->busyChannels(), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);

    first->Pause();
    EXPECT_TRUE(Mix_PausedMusic());
    first->UnPause();
    EXPECT_FALSE(Mix_PausedMusic());

    AudioSource* second = Source("bgm2", other);
    second->Play();
    EXPECT_TRUE(audio->IsStreaming(*second));
    // Starting the second clip takes the stream from the first source without that source being
    // stopped.
    EXPECT_FALSE(audio->IsStreaming(*first));
    first->Stop();  // not the stream's owner any more: the music goes on
    EXPECT_TRUE(Mix_PlayingMusic());
    second->Stop();
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(SdlAudioTest, AClipThatCannotBeLoadedIsSilentWithOneLogLine) {
    const auto path = folder / "SE_Gone.wav";
    finbite_test::WriteFile(path, ToneWav(100));
    auto gone = AudioClip::Load(path.string());
    ASSERT_TRUE(gone);
    // Removed only after Load() has succeeded, so the failure comes when the backend needs the
    // samples. The log is then emptied to leave only the lines that playing causes.
    std::filesystem::remove(path);
    Debug::TakeLines();

    AudioSource* s = Source("gone", gone);
    s->Play();
    s->Play();
    s->PlayOneShot(gone);
    EXPECT_TRUE(audio->ChannelsOf(*s).empty());
    EXPECT_TRUE(s->isPlaying());  // the model plays on, silently
    const auto lines = Debug::TakeLines();
    // Three attempts to play share one line, so a missing file does not fill the log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("SE_Gone"), std::string::npos);

    // A clip made in code has no file to play either.
    AudioSource* generated = Source("generated", std::make_shared<AudioClip>("Beep", 0.5));
    generated->Play();
    EXPECT_TRUE(audio->ChannelsOf(*generated).empty());
}

TEST_F(SdlAudioTest, ASecondBackendStaysHeadlessAndTheModelStillKeepsTime) {
    // The fixture's backend already has the mixer open, so this one gets no output of its own and
    // leaves the first undisturbed.
    AudioDevice second(std::make_unique<SdlAudio>());
    EXPECT_FALSE(static_cast<SdlAudio*>(second.backend())->isOpen());
    AudioDevice::SetCurrent(&second);
    AudioSource* s = Source("headless", tone, false);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // 1.1 seconds takes the model past the end of the one-second clip, though nothing was played.
    second.Update(1.1f);
    EXPECT_FALSE(s->isPlaying());
    // The second device is local to this test, so the fixture's is made current again before it
    // goes out of scope.
    AudioDevice::SetCurrent(device.get());
    EXPECT_EQ(audio->busyChannels(), 0);
}

}  // namespace

#pragma once
// SdlAudio: the AudioBackend that makes the audio model heard, through SDL2_mixer.
//
// The model keeps every clock (see AudioSource); this only mirrors it in the mixer.
//   - Music: a clip the music rule picks (by default one whose name starts with "BGM_", such as
//     "Audios/BGM_Main") streams from its file as SDL_mixer's single music stream, with the source's
//     loop and volume. A second music source that starts takes the stream over; the first goes on
//     silently in the model. The stream has no pitch: a pitched music source plays at its own speed
//     (logged once).
//   - Effects: every other clip is loaded whole (WAV or OGG) on first use and kept for the session.
//     Each voice (a source's clip, and each of its one-shots) gets a mixer channel of its own; more
//     channels are allocated as needed, up to kMaxChannels, and a channel is free again once its voice
//     stops or ends. A clip that cannot be loaded is silent, with one log line.
//   - Pitch: a pitched voice plays a resampled copy of the clip, made once per clip and pitch step
//     (1/kPitchSteps) and cached (the copies least recently used go first beyond kMaxPitchCopies). A
//     one-shot keeps the pitch it started with; the source's own clip follows pitch changes.
//   - Seeks and loop changes restart the voice from the model's position; a looping effect started
//     part-way through plays a rotated copy, so it loops seamlessly from where it is.
//   - Volume is the source's effectiveVolume() (its volume, mute and AudioListener::volume(), the
//     master volume), times the one-shot's scale. A source held by its own Pause or by the listener's
//     pause holds its channels; a voice started while held waits and starts when the hold ends.
//
// Opening: the default audio device; failing that SDL's dummy driver (a machine with no sound card,
// CI), which plays into nothing at the device's pace; failing that too, the backend stays headless —
// every call is a no-op, and the model's time goes on as always. Only one SdlAudio can have the mixer
// at a time; a second stays headless. Main thread only.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Ref.h"

namespace engine {

class SdlAudio final : public AudioBackend {
public:
    struct Options {
        int frequency = 44100;
        int bufferFrames = 1024;  // about 23 ms at 44.1 kHz
        // Which clips stream as music; empty means IsMusicByName.
        std::function<bool(const AudioClip&)> isMusic;
    };

    static constexpr int kInitialChannels = 16;
    static constexpr int kMaxChannels = 256;
    static constexpr int kPitchSteps = 100;  // pitch copies are made per 0.01 of pitch
    // Beyond these, a pitched voice plays at the nearest limit; at (almost) 0 it is silent.
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 20.f;
    static constexpr std::size_t kMaxPitchCopies = 64;

    SdlAudio();
    explicit SdlAudio(Options options);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The default music rule: the clip's name starts with "BGM_".
    static bool IsMusicByName(const AudioClip& clip);

    // False when no device, not even the dummy one, could be opened.
    bool isOpen() const { return _open; }
    // SDL's name for the driver in use ("pulseaudio", "alsa", "dummy"), empty when headless.
    std::string driver() const;
    int frequency() const { return _frequency; }

    // What the mixer is doing, for tests and the debug overlay.
    int allocatedChannels() const { return static_cast<int>(_channelUsed.size()); }
    int busyChannels() const;
    // The channels the source's voices hold now, its own clip's first.
    std::vector<int> ChannelsOf(const AudioSource& source) const;
    // True while the music stream plays (or holds) the source's clip.
    bool IsStreaming(const AudioSource& source) const;
    std::size_t pitchCopies() const { return _pitched.size(); }

    void OnPlay(AudioSource& source) override;
    void OnPlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) override;
    void OnStop(AudioSource& source) override;
    void OnEnd(AudioSource& source) override;
    void OnPause(AudioSource& source) override;
    void OnResume(AudioSource& source) override;
    void OnSeek(AudioSource& source) override;
    void OnVolumeChanged(AudioSource& source) override;
    void OnPitchChanged(AudioSource& source) override;
    void OnLoopChanged(AudioSource& source) override;
    void OnListenerPause(bool paused) override;
    void Update(float unscaledDelta) override;

private:
    // Samples in the mixer's format, as one mixer chunk.
    struct Pcm {
        Pcm() = default;
        Pcm(const Pcm&) = delete;
        Pcm& operator=(const Pcm&) = delete;
        ~Pcm();
        Mix_Chunk* chunk = nullptr;       // freed with the Pcm
        std::vector<Uint8> samples;       // the bytes the chunk plays, when this Pcm made them
        std::shared_ptr<const Pcm> base;  // whose bytes the chunk plays, for a part of another Pcm
    };
    using PcmRef = std::shared_ptr<const Pcm>;

    struct Voice {
        int channel = -1;  // -1: not in the mixer (waiting out a hold, or over)
        PcmRef pcm;        // what the channel plays, or will once the hold ends
        float volumeScale = 1.f;
        bool waiting = false;  // started while held: it starts when the hold ends
    };

    struct Entry {
        Ref<AudioSource> source;
        bool active = false;  // the model plays (or holds) the source's own clip
        bool music = false;   // that clip streams as music
        bool paused = false;  // the source's own Pause
        bool held = false;    // the hold last applied to the mixer
        Voice main;           // the source's clip (for music only `waiting` is used)
        std::vector<Voice> oneShots;
    };

    struct Music {
        Music() = default;
        Music(const Music&) = delete;
        Music& operator=(const Music&) = delete;
        ~Music();
        Mix_Music* stream = nullptr;
    };

    bool TryOpen(const char* driverName);
    void Close();

    Entry& EntryFor(AudioSource& source);
    Entry* Find(const AudioSource& source);
    void Forget(const AudioSource* key);
    bool Held(const Entry& entry, const AudioSource& source) const;
    void Sync(Entry& entry, AudioSource& source);

    void StartMain(Entry& entry, AudioSource& source);
    void StopMain(const AudioSource* key, Entry& entry);
    void StartMusic(Entry& entry, AudioSource& source);
    void StartOneShot(Voice& voice, float volume);
    void StopVoice(Voice& voice);

    int AcquireChannel();
    void ReleaseChannel(int channel);
    static int MixerVolume(float volume);

    // The clip's samples at `pitch` (null: silent).
    PcmRef PcmFor(const AudioClip& clip, float pitch);
    PcmRef LoadChunk(const AudioClip& clip);
    PcmRef Resampled(const PcmRef& base, double pitch) const;
    PcmRef From(const PcmRef& pcm, std::size_t offset, bool loop) const;
    std::size_t FrameBytes() const;
    Mix_Music* MusicFor(const AudioClip& clip);
    void ReportOnce(const std::string& key, const std::string& line);

    Options _options;
    bool _open = false;
    int _frequency = 0;
    Uint16 _format = 0;
    int _channels = 0;
    bool _listenerPaused = false;

    std::unordered_map<const AudioSource*, Entry> _entries;  // keys are only compared, never followed
    std::vector<bool> _channelUsed;
    const AudioSource* _musicOwner = nullptr;

    std::map<std::string, PcmRef> _chunks;  // by file; null for a file that cannot be loaded
    struct PitchCopy {
        PcmRef pcm;
        std::size_t lastUse = 0;
    };
    std::map<std::pair<std::string, int>, PitchCopy> _pitched;  // by file and pitch step
    std::size_t _uses = 0;
    std::map<std::string, std::unique_ptr<Music>> _musics;  // by file; null for one that cannot be opened
    std::set<std::string> _reported;

    static inline bool s_mixerTaken = false;
};

}  // namespace engine

/*
 * Plays audio sources through SDL_mixer: clips that `isMusic` picks go to the mixer's one music
 * stream, others are loaded as chunks and played on mixer channels. The On... calls look up a
 * source's entry, and StartMain or StartOneShot gives it sound; while an entry is held its new
 * voices are only marked waiting, and Sync starts them when the hold ends. Update must run
 * regularly: it takes back channels that have played out and drops entries with nothing left to
 * play. Channels and the caches of chunks, pitch copies and streams are shared between sources.
 */
#include "engine/backend/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"

namespace engine {

namespace {

constexpr Uint16 kFormat = AUDIO_S16SYS;  // what pitch copies are computed in
constexpr int kOutputChannels = 2;

}  // namespace

// Members are destroyed after this body, so the chunk goes while the `samples` or `base` bytes it
// may point into still exist. Mix_FreeChunk does not free the bytes of a chunk made by
// Mix_QuickLoad_RAW.
SdlAudio::Pcm::~Pcm() {
    if (chunk) Mix_FreeChunk(chunk);
}

SdlAudio::Music::~Music() {
    if (stream) Mix_FreeMusic(stream);
}

SdlAudio::SdlAudio() : SdlAudio(Options{}) {}

SdlAudio::SdlAudio(Options options) : _options(std::move(options)) {
    if (!_options.isMusic) _options.isMusic = IsMusicByName;
    // The listener may already be paused when the backend is made, and OnListenerPause only brings
    // later changes.
    _listenerPaused = AudioListener::pause();
    // SDL_mixer's device and channels are global to the process, so one backend at a time may hold
    // them. A second one keeps `_open` false, which makes its calls start nothing.
    if (s_mixerTaken) {
        Debug::LogWarning("SdlAudio: the mixer is already in use; this backend stays silent");
        return;
    }
    if (!TryOpen(nullptr)) {
        Debug::Log(std::string("SdlAudio: no audio device (") + SDL_GetError() +
                   "); using SDL's dummy driver");
        if (!TryOpen("dummy")) {
            Debug::Log(std::string("SdlAudio: cannot open even the dummy driver (") + SDL_GetError() +
                       "); sound stays off");
            return;
        }
    }
    s_mixerTaken = true;
}

SdlAudio::~SdlAudio() {
    Close();
}

bool SdlAudio::TryOpen(const char* driverName) {
    // The override priority lets the hint win over an environment setting. It is needed only while
    // the subsystem starts, so it is reset at once, whether or not the start worked.
    if (driverName) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driverName, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driverName) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) return false;
    // No format changes allowed: SDL converts for the device, so the mixer's format is the one the
    // pitch copies are computed in.
    if (Mix_OpenAudioDevice(_options.frequency, kFormat, kOutputChannels, _options.bufferFrames, nullptr,
                            0) != 0) {
        // Balances the SDL_InitSubSystem above, so that a second try with another driver starts
        // afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // SDL_mixer marks a paused channel with the tick it was paused at, so a pause in SDL's very first
    // millisecond would not hold.
    if (SDL_GetTicks64() == 0) SDL_Delay(1);
    // The opened values are read back because FrameBytes, Resampled and the offsets in StartMain
    // are computed from them.
    Mix_QuerySpec(&_frequency, &_format, &_channels);
    // The index in `_channelUsed` is the mixer's channel number, so its size follows what the
    // mixer granted, not what was asked.
    _channelUsed.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), false);
    _open = true;
    return true;
}

void SdlAudio::Close() {
    // A backend that did not open the mixer must not close it: another one may be using it.
    if (!_open) return;
    // Every chunk and stream goes before the device does.
    Mix_HaltMusic();
    // Channel -1 means every channel. With playback halted the samples can go; entries are cleared
    // before the caches because their voices share ownership of the same samples.
    Mix_HaltChannel(-1);
    _entries.clear();
    _musicOwner = nullptr;
    _pitched.clear();
    _chunks.clear();
    _musics.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _channelUsed.clear();
    _open = false;
    s_mixerTaken = false;
}

bool SdlAudio::IsMusicByName(const AudioClip& clip) {
    // Searching backwards from position 0 can match only at the very start, so this is a plain
    // prefix test.
    return clip.name().rfind("BGM_", 0) == 0;
}

std::string SdlAudio::driver() const {
    if (!_open) return {};
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

int SdlAudio::busyChannels() const {
    return static_cast<int>(std::count(_channelUsed.begin(), _channelUsed.end(), true));
}

std::vector<int> SdlAudio::ChannelsOf(const AudioSource& source) const {
    std::vector<int> channels;
    auto it = _entries.find(&source);
    // An entry left by a freed source at the same address counts as no entry. Find would also
    // remove it, which a const method cannot do.
    if (it == _entries.end() || it->second.source.get() != &source) return channels;
    if (it->second.main.channel >= 0) channels.push_back(it->second.main.channel);
    for (const Voice& v : it->second.oneShots)
        if (v.channel >= 0) channels.push_back(v.channel);
    return channels;
}

bool SdlAudio::IsStreaming(const AudioSource& source) const {
    // Mix_PlayingMusic counts a paused stream as playing, so a held source still answers true
    // here.
    return _open && _musicOwner == &source && Mix_PlayingMusic();
}

// ---- sources ----------------------------------------------------------------------------------

SdlAudio::Entry* SdlAudio::Find(const AudioSource& source) {
    auto it = _entries.find(&source);
    if (it == _entries.end()) return nullptr;
    // A source freed without a word leaves its entry; a new one at the same address is not it.
    if (it->second.source.get() != &source) {
        // Forget also halts whatever the old source left playing, so the new source starts with no
        // entry at all.
        Forget(&source);
        return nullptr;
    }
    return &it->second;
}

SdlAudio::Entry& SdlAudio::EntryFor(AudioSource& source) {
    if (Entry* e = Find(source)) return *e;
    Entry& e = _entries[&source];
    e.source = &source;
    // Starting from the present state keeps the next Sync from seeing a change that did not
    // happen.
    e.held = Held(e, source);
    return e;
}

// Uses the address purely as a key and does not read through it, since the source may already be
// freed. It erases from `_entries`, so a loop over that map must gather its keys and call this
// afterwards, as Update and OnListenerPause do.
void SdlAudio::Forget(const AudioSource* key) {
    auto it = _entries.find(key);
    if (it == _entries.end()) return;
    StopMain(key, it->second);
    for (Voice& v : it->second.oneShots) StopVoice(v);
    _entries.erase(it);
}

bool SdlAudio::Held(const Entry& entry, const AudioSource& source) const {
    // The two holds are independent: resuming a source leaves it held while the listener is
    // paused, unless it ignores the listener.
    return entry.paused || (_listenerPaused && !source.ignoreListenerPause);
}

void SdlAudio::Sync(Entry& entry, AudioSource& source) {
    const bool held = Held(entry, source);
    // Only a change of state touches the mixer, so Update can call this on every pass without
    // pausing or resuming anything twice.
    if (held == entry.held) return;
    entry.held = held;
    const bool streaming = _musicOwner == &source;
    if (held) {
        if (entry.main.channel >= 0) Mix_Pause(entry.main.channel);
        for (const Voice& v : entry.oneShots)
            if (v.channel >= 0) Mix_Pause(v.channel);
        if (streaming) Mix_PauseMusic();
        return;
    }
    if (entry.main.channel >= 0) Mix_Resume(entry.main.channel);
    if (streaming) Mix_ResumeMusic();
    // A main voice asked for during the hold has no channel yet. It starts now, at the time the
    // source has reached.
    if (entry.main.waiting) StartMain(entry, source);
    const float volume = source.effectiveVolume();
    for (Voice& v : entry.oneShots) {
        if (v.channel >= 0)
            Mix_Resume(v.channel);
        else if (v.waiting)
            StartOneShot(v, volume * v.volumeScale);
    }
}

void SdlAudio::StopVoice(Voice& voice) {
    // The channel is halted first; the reset then drops the voice's share of its samples, which
    // lets PcmFor evict a pitch copy no one else plays.
    if (voice.channel >= 0) ReleaseChannel(voice.channel);
    voice = Voice{};
}

void SdlAudio::StopMain(const AudioSource* key, Entry& entry) {
    StopVoice(entry.main);
    // The stream is halted only for its present owner. A source whose music was taken over by
    // another can stop without silencing the new one.
    if (_musicOwner == key) {
        Mix_HaltMusic();
        _musicOwner = nullptr;
    }
}

void SdlAudio::StartMain(Entry& entry, AudioSource& source) {
    // Play, seek, pitch and loop changes come through here and restart the sound, so the old voice
    // must go first or both would be heard.
    StopMain(&source, entry);
    const std::shared_ptr<const AudioClip>& clip = source.clip();
    if (!clip) return;
    if (Held(entry, source)) {
        entry.main.waiting = true;  // starts from the model's position when the hold ends
        return;
    }
    if (entry.music) {
        StartMusic(entry, source);
        return;
    }
    const PcmRef pcm = PcmFor(*clip, source.pitch());
    if (!pcm) return;
    // Where the model is, in the copy's own time (a copy at pitch 2 is half as long).
    const double pitch =
        std::clamp(static_cast<double>(std::fabs(source.pitch())), double{kMinPitch}, double{kMaxPitch});
    const std::size_t frame = FrameBytes();
    const std::size_t length = pcm->chunk->alen;
    // For example, 3 seconds at pitch 2 is 1.5 seconds into the copy: at 48000 frames a second and
    // 4 bytes a frame, frame 72000 and byte 288000. The cast to whole frames comes before the
    // multiplication, because an offset inside a frame would split samples or swap the channels.
    std::size_t offset =
        static_cast<std::size_t>(static_cast<double>(source.time()) / pitch * _frequency) * frame;
    // A looping position at or past the end wraps round; the length test keeps an empty clip from
    // dividing by zero.
    if (source.loop() && length > 0) offset %= length;
    const PcmRef play = offset == 0 ? pcm : From(pcm, offset, source.loop());
    if (!play) return;  // past the end
    const int channel = AcquireChannel();
    if (channel < 0) return;
    // A mixer channel keeps the volume of its last user, so it is set before the first sample
    // plays.
    Mix_Volume(channel, MixerVolume(source.effectiveVolume()));
    // Here the count is of repeats: 0 plays once and -1 goes on without end.
    if (Mix_PlayChannel(channel, play->chunk, source.loop() ? -1 : 0) < 0) {
        ReportOnce("play:" + clip->name(), "SdlAudio: cannot play '" + clip->name() + "': " + Mix_GetError());
        ReleaseChannel(channel);
        return;
    }
    entry.main.channel = channel;
    // The voice's share keeps the samples alive while the mixer reads them; a piece made by From
    // has no other owner.
    entry.main.pcm = play;
}

void SdlAudio::StartMusic(Entry& entry, AudioSource& source) {
    // StartMain has already checked that the clip is set and the source is not held.
    const AudioClip& clip = *source.clip();
    Mix_Music* stream = MusicFor(clip);
    if (!stream) return;
    if (std::fabs(source.pitch()) != 1.f)
        ReportOnce("music-pitch", "SdlAudio: music streams play at their own pitch ('" + clip.name() + "')");
    if (_musicOwner && _musicOwner != &source) {
        // The stream changes hands; the previous source goes on silently in the model.
        if (auto it = _entries.find(_musicOwner); it != _entries.end()) it->second.main.waiting = false;
    }
    Mix_VolumeMusic(MixerVolume(source.effectiveVolume()));
    // Unlike Mix_PlayChannel, the music calls count plays, so 1 is once.
    const int loops = source.loop() ? -1 : 1;
    const double at = source.time();
    // Mix_FadeInMusicPos is used for its start position, with a fade of 0 milliseconds. A start
    // from the beginning takes the plain call, which needs no seeking.
    const int result = at > 0.0 ? Mix_FadeInMusicPos(stream, loops, 0, at) : Mix_PlayMusic(stream, loops);
    if (result != 0) {
        ReportOnce("play:" + clip.name(),
                   "SdlAudio: cannot play music '" + clip.name() + "': " + Mix_GetError());
        _musicOwner = nullptr;
        return;
    }
    _musicOwner = &source;
    entry.main.waiting = false;
}

void SdlAudio::StartOneShot(Voice& voice, float volume) {
    // Cleared before anything can fail: a voice that gets no channel is then neither waiting nor
    // playing, and the next Update erases it instead of trying again.
    voice.waiting = false;
    const int channel = AcquireChannel();
    if (channel < 0) return;
    Mix_Volume(channel, MixerVolume(volume));
    if (Mix_PlayChannel(channel, voice.pcm->chunk, 0) < 0) {
        ReleaseChannel(channel);
        return;
    }
    voice.channel = channel;
}

void SdlAudio::OnPlay(AudioSource& source) {
    if (!_open) return;
    Entry& e = EntryFor(source);
    e.active = true;
    // Decided once per play; seeks and changes of pitch or loop then follow the same choice.
    e.music = source.clip() && _options.isMusic(*source.clip());
    StartMain(e, source);
}

void SdlAudio::OnPlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {
    if (!_open) return;
    // The pitch of this moment is fixed in the samples, so a later pitch change does not reach a
    // one-shot already made. `active` is left alone too, as it speaks for the main voice.
    PcmRef pcm = PcmFor(clip, source.pitch());
    if (!pcm) return;
    Entry& e = EntryFor(source);
    Voice& v = e.oneShots.emplace_back();
    v.pcm = std::move(pcm);
    v.volumeScale = volumeScale;
    if (Held(e, source))
        v.waiting = true;
    else
        StartOneShot(v, source.effectiveVolume() * volumeScale);
}

void SdlAudio::OnStop(AudioSource& source) {
    if (!_open) return;
    // Dropping the whole entry ends the one-shots as well and forgets the source's pause.
    Forget(&source);
}

void SdlAudio::OnEnd(AudioSource& source) {
    if (!_open) return;
    Entry* e = Find(source);
    if (!e) return;
    StopMain(&source, *e);
    e->active = false;
    // One-shots outlive the end of the main clip: the entry stays, inactive, until Update sees the
    // last of them finish.
    if (e->oneShots.empty()) Forget(&source);
}

void SdlAudio::OnPause(AudioSource& source) {
    if (!_open) return;
    Entry* e = Find(source);
    if (!e) return;
    e->paused = true;
    Sync(*e, source);
}

void SdlAudio::OnResume(AudioSource& source) {
    if (!_open) return;
    Entry* e = Find(source);
    if (!e) return;
    // This need not bring the sound back: under a paused listener Held stays true and Sync does
    // nothing.
    e->paused = false;
    Sync(*e, source);
}

void SdlAudio::OnSeek(AudioSource& source) {
    if (!_open) return;
    Entry* e = Find(source);
    if (!e || !e->active) return;
    // A stream this source owns can jump in place. If the mixer refuses, or the sound is on a
    // channel, it is started again at the new time.
    if (e->music && _musicOwner == &source && Mix_SetMusicPosition(source.time()) == 0) return;
    StartMain(*e, source);
}

void SdlAudio::OnVolumeChanged(AudioSource& source) {
    if (!_open) return;
    Entry* e = Find(source);
    if (!e) return;
    // Voices still waiting have no channel and are passed over here; they read the volume when
    // they start.
    const float volume = source.effectiveVolume();
    if (e->main.channel >= 0) Mix_Volume(e->main.channel, MixerVolume(volume));
    if (_musicOwner == &source) Mix_VolumeMusic(MixerVolume(volume));
    for (const Voice& v : e->oneShots)
        if (v.channel >= 0) Mix_Volume(v.channel, MixerVolume(volume * v.volumeScale));
}

void SdlAudio::OnPitchChanged(AudioSource& source) {
    if (!_open) return;
    Entry* e = Find(source);
    if (!e || !e->active) return;
    if (e->music) {
        ReportOnce("music-pitch", "SdlAudio: music streams play at their own pitch");
        return;
    }
    // Another pitch means another copy of the samples, so the voice restarts from the source's
    // present time.
    StartMain(*e, source);
}

void SdlAudio::OnLoopChanged(AudioSource& source) {
    if (!_open) return;
    Entry* e = Find(source);
    if (!e || !e->active) return;
    // The mixer takes the loop count when a sound starts, so a change needs a new start, from
    // where the source is now.
    StartMain(*e, source);
}

void SdlAudio::OnListenerPause(bool paused) {
    _listenerPaused = paused;
    if (!_open) return;
    std::vector<const AudioSource*> gone;
    for (auto& [key, entry] : _entries) {
        if (AudioSource* s = entry.source.get())
            Sync(entry, *s);
        else
            gone.push_back(key);
    }
    for (const AudioSource* key : gone) Forget(key);
}

void SdlAudio::Update(float) {
    if (!_open) return;
    if (_musicOwner && !Mix_PlayingMusic()) _musicOwner = nullptr;  // a stream that played out
    std::vector<const AudioSource*> idle;
    for (auto& [key, entry] : _entries) {
        AudioSource* source = entry.source.get();
        if (!source) {
            idle.push_back(key);  // freed without a stop: nothing may play for it
            continue;
        }
        // The public ignoreListenerPause may change without a call; pick that up here.
        Sync(entry, *source);
        // Voices whose channel has played out give it back.
        if (entry.main.channel >= 0 && !Mix_Playing(entry.main.channel)) StopVoice(entry.main);
        // SDL_mixer counts a paused channel as playing, so held one-shots are kept. One with no
        // channel that is not waiting failed to start and goes here.
        std::erase_if(entry.oneShots, [this](Voice& v) {
            if (v.waiting || (v.channel >= 0 && Mix_Playing(v.channel))) return false;
            StopVoice(v);
            return true;
        });
        // An active entry stays even when its channel has run out, because OnEnd or OnStop decides
        // when the main voice is over.
        if (!entry.active && entry.oneShots.empty()) idle.push_back(key);
    }
    for (const AudioSource* key : idle) Forget(key);
}

// ---- channels ---------------------------------------------------------------------------------

int SdlAudio::AcquireChannel() {
    // A channel counts as used until ReleaseChannel, even after its sound has ended. Otherwise a
    // finished voice not yet cleared by Update could halt a channel that another had taken.
    for (std::size_t i = 0; i < _channelUsed.size(); ++i) {
        if (!_channelUsed[i]) {
            _channelUsed[i] = true;
            return static_cast<int>(i);
        }
    }
    const int have = static_cast<int>(_channelUsed.size());
    if (have >= kMaxChannels) {
        ReportOnce("channels", "SdlAudio: all " + std::to_string(kMaxChannels) +
                                   " mixer channels are busy; further sounds are dropped until one is free");
        return -1;
    }
    // Doubles, but grows by at least 8 and stops at the maximum: 4 asks for 12, and 16 for 32
    // where the maximum allows it.
    const int want = std::min(kMaxChannels, std::max(have * 2, have + 8));
    const int got = Mix_AllocateChannels(want);
    if (got <= have) return -1;
    _channelUsed.resize(static_cast<std::size_t>(got), false);
    // Channels are numbered from 0, so the first new one has the old count as its number.
    _channelUsed[static_cast<std::size_t>(have)] = true;
    return have;
}

void SdlAudio::ReleaseChannel(int channel) {
    // The lower bound matters beyond the array access: Mix_HaltChannel takes -1 to mean every
    // channel.
    if (channel < 0 || static_cast<std::size_t>(channel) >= _channelUsed.size()) return;
    Mix_HaltChannel(channel);
    _channelUsed[static_cast<std::size_t>(channel)] = false;
}

int SdlAudio::MixerVolume(float volume) {
    // NaN would pass through clamp unchanged and has no defined rounding, so it becomes silence. A
    // negative value must not reach Mix_Volume, which would then only report the volume; 0.5 gives
    // 64 of 128.
    const float v = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// ---- samples ----------------------------------------------------------------------------------

std::size_t SdlAudio::FrameBytes() const {
    // 16-bit stereo gives 4 bytes. The floor of one channel keeps the result usable as a divisor
    // in Resampled.
    return static_cast<std::size_t>(SDL_AUDIO_BITSIZE(_format) / 8) *
           static_cast<std::size_t>(std::max(_channels, 1));
}

void SdlAudio::ReportOnce(const std::string& key, const std::string& line) {
    // The key decides, not the text, so differently worded lines under one key are logged once
    // between them.
    if (_reported.insert(key).second) Debug::Log(line);
}

SdlAudio::PcmRef SdlAudio::LoadChunk(const AudioClip& clip) {
    const std::string file = clip.file().string();
    if (auto it = _chunks.find(file); it != _chunks.end()) return it->second;
    PcmRef loaded;
    if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
        // The 1 hands `rw` to the mixer, which closes it on failure too. The loaded samples are
        // converted to the mixer's format, so their length can be counted in FrameBytes.
        if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1)) {
            auto pcm = std::make_shared<Pcm>();
            pcm->chunk = chunk;
            loaded = std::move(pcm);
        }
    }
    if (!loaded) ReportOnce("load:" + file, "SdlAudio: cannot load '" + file + "': " + Mix_GetError());
    _chunks[file] = loaded;  // a failure too, so it is not read again on every play
    return loaded;
}

SdlAudio::PcmRef SdlAudio::PcmFor(const AudioClip& clip, float pitch) {
    if (clip.file().empty()) {
        ReportOnce("nofile:" + clip.name(), "SdlAudio: clip '" + clip.name() + "' has no sound file to play");
        return nullptr;
    }
    PcmRef base = LoadChunk(clip);
    if (!base) return nullptr;
    // The sign is dropped: a negative pitch plays forwards at the same speed.
    const float magnitude = std::fabs(pitch);
    if (magnitude < 0.5f / kPitchSteps) return nullptr;  // a frozen voice makes no sound
    // Rounding to steps lets close pitches share one copy. If kPitchSteps were 20, then 1.04 and
    // 1.06 would both give step 21 and play at 1.05.
    const int step = static_cast<int>(
        std::lround(std::clamp(magnitude, kMinPitch, kMaxPitch) * static_cast<float>(kPitchSteps)));
    if (step == kPitchSteps) return base;
    // Resampled reads the bytes as Sint16, so in another format its result would be noise.
    if (_format != kFormat) {
        ReportOnce("pitch-format",
                   "SdlAudio: the mixer's sample format has no pitch copies; clips play unpitched");
        return base;
    }
    const auto key = std::make_pair(clip.file().string(), step);
    auto it = _pitched.find(key);
    if (it == _pitched.end()) {
        PcmRef copy = Resampled(base, static_cast<double>(step) / kPitchSteps);
        if (!copy) return base;
        // The limit is soft: a use count of 1 means the cache alone holds a copy, and if voices
        // hold them all, nothing is evicted and the cache grows.
        if (_pitched.size() >= kMaxPitchCopies) {
            // The least recently used copy no voice is playing makes room.
            auto oldest = _pitched.end();
            for (auto c = _pitched.begin(); c != _pitched.end(); ++c)
                if (c->second.pcm.use_count() == 1 &&
                    (oldest == _pitched.end() || c->second.lastUse < oldest->second.lastUse))
                    oldest = c;
            if (oldest != _pitched.end()) _pitched.erase(oldest);
        }
        it = _pitched.emplace(key, PitchCopy{std::move(copy), 0}).first;
    }
    // `_uses` serves as a clock: the smaller a copy's `lastUse`, the longer ago it was asked for.
    it->second.lastUse = ++_uses;
    return it->second.pcm;
}

SdlAudio::PcmRef SdlAudio::Resampled(const PcmRef& base, double pitch) const {
    const std::size_t channels = static_cast<std::size_t>(std::max(_channels, 1));
    const std::size_t inFrames = base->chunk->alen / FrameBytes();
    if (inFrames == 0) return nullptr;
    // 1000 frames become 500 at pitch 2 and 2000 at pitch 0.5; at least one frame is left, so the
    // chunk is not empty.
    const auto outFrames =
        std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(inFrames) / pitch));
    std::vector<Sint16> in(inFrames * channels);
    std::memcpy(in.data(), base->chunk->abuf, in.size() * sizeof(Sint16));
    std::vector<Sint16> out(outFrames * channels);
    // Linear interpolation between neighbouring frames: plenty for short effects a few steps off 1.
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Output frame 3 at pitch 1.5 reads position 4.5: j is 4, k is 5 and t is 0.5, the middle
        // of the two. On the last input frame k equals j, so that sample is held instead of
        // reading past the end.
        const double at = static_cast<double>(i) * pitch;
        const std::size_t j = std::min(static_cast<std::size_t>(at), inFrames - 1);
        const std::size_t k = std::min(j + 1, inFrames - 1);
        const double t = at - static_cast<double>(j);
        for (std::size_t c = 0; c < channels; ++c) {
            const double a = in[j * channels + c];
            const double b = in[k * channels + c];
            out[i * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
        }
    }
    auto pcm = std::make_shared<Pcm>();
    pcm->samples.resize(out.size() * sizeof(Sint16));
    std::memcpy(pcm->samples.data(), out.data(), pcm->samples.size());
    // Mix_QuickLoad_RAW points at the bytes without copying them, so `samples` must live in the
    // same Pcm and not be resized from here on.
    pcm->chunk = Mix_QuickLoad_RAW(pcm->samples.data(), static_cast<Uint32>(pcm->samples.size()));
    if (!pcm->chunk) return nullptr;
    return pcm;
}

SdlAudio::PcmRef SdlAudio::From(const PcmRef& pcm, std::size_t offset, bool loop) const {
    const std::size_t length = pcm->chunk->alen;
    // StartMain wraps a looping offset beforehand, so this is how a sound that does not loop turns
    // out to be over.
    if (offset >= length) return nullptr;
    auto part = std::make_shared<Pcm>();
    if (loop) {
        // The rest of the clip, then its start: looping this is looping the clip from `offset`.
        part->samples.reserve(length);
        // With bytes ABCDEF and offset 2 the result is CDEFAB, as long as the clip itself.
        part->samples.insert(part->samples.end(), pcm->chunk->abuf + offset, pcm->chunk->abuf + length);
        part->samples.insert(part->samples.end(), pcm->chunk->abuf, pcm->chunk->abuf + offset);
        part->chunk = Mix_QuickLoad_RAW(part->samples.data(), static_cast<Uint32>(length));
    } else {
        // Sharing ownership keeps those bytes alive even if the pitch cache drops its copy.
        part->base = pcm;  // plays the tail of the same bytes
        part->chunk = Mix_QuickLoad_RAW(pcm->chunk->abuf + offset, static_cast<Uint32>(length - offset));
    }
    if (!part->chunk) return nullptr;
    return part;
}

Mix_Music* SdlAudio::MusicFor(const AudioClip& clip) {
    if (clip.file().empty()) {
        ReportOnce("nofile:" + clip.name(), "SdlAudio: clip '" + clip.name() + "' has no sound file to play");
        return nullptr;
    }
    const std::string file = clip.file().string();
    auto it = _musics.find(file);
    if (it == _musics.end()) {
        std::unique_ptr<Music> music;
        if (Mix_Music* stream = Mix_LoadMUS(file.c_str())) {
            music = std::make_unique<Music>();
            music->stream = stream;
        } else {
            ReportOnce("load:" + file, "SdlAudio: cannot open music '" + file + "': " + Mix_GetError());
        }
        // A failed open is stored as null, so the file is not tried again at each play. Streams
        // stay here until Close, and clips with the same file share one.
        it = _musics.emplace(file, std::move(music)).first;
    }
    return it->second ? it->second->stream : nullptr;
}

}  // namespace engine

/*
 * Turns the audio model's notices into browser voices, each known by an integer id where 0 means
 * none. Entries are keyed by source address and hold the source's main voice, its one-shots and
 * its own pause flag. Notices that start, resume or move a clip go through StartMain, which stops
 * the old voice and starts a new one from the model's current time. Nothing is read back from the
 * browser, so the model's clock decides the position. Update clears up after sources that have
 * gone.
 */
#include "engine/backend/web/WebAudio.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/web/WebJs.h"

namespace engine {

namespace {

// Starts a voice of the clip's file at `offset` seconds; its id (never 0).
int StartVoice(const AudioClip& clip, double offset, bool loop, float rate, float volume) {
    return finbite_audio_start(clip.file().string().c_str(), offset, loop ? 1 : 0, rate, volume);
}

void SetVoice(int voice, int what, double value) {
    if (voice != 0) finbite_audio_set(voice, what, value);
}

// Keeps the playback rate positive and bounded: a pitch of 0 or below plays at 0.05, and one of 30
// at 20.
float Rate(float pitch) { return std::clamp(pitch, 0.05f, 20.f); }

}  // namespace

WebAudio::WebAudio() { finbite_audio_init(); }

WebAudio::~WebAudio() {
    for (auto& [key, e] : _entries) {
        StopVoice(e.main);
        for (Shot& s : e.shots) StopVoice(s.voice);
    }
}

void WebAudio::Suspend() { finbite_audio_suspend(); }

void WebAudio::Resume() { finbite_audio_resume(); }

// Takes the id by reference and clears it, so a second stop of the same voice does nothing.
void WebAudio::StopVoice(int& voice) {
    if (voice != 0) finbite_audio_stop(voice);
    voice = 0;
}

WebAudio::Entry& WebAudio::EntryOf(AudioSource& source) {
    Entry& e = _entries[&source];
    // The address alone cannot tell whether the source still exists; the Ref can, and Update
    // relies on it.
    if (!e.source) e.source = Ref<AudioSource>(&source);
    return e;
}

bool WebAudio::Held(const AudioSource& source, const Entry& e) const {
    return e.paused || (_listenerPaused && !source.ignoreListenerPause);
}

// The old voice is stopped before the checks, so a restart never leaves two main voices, and a
// source that is held or has no file ends up silent.
void WebAudio::StartMain(AudioSource& source, Entry& e) {
    StopVoice(e.main);
    if (!source.clip() || source.clip()->file().empty() || Held(source, e)) return;
    e.main = StartVoice(*source.clip(), source.time(), source.loop(), Rate(source.pitch()), source.effectiveVolume());
}

void WebAudio::OnPlay(AudioSource& source) {
    Entry& e = EntryOf(source);
    e.paused = false;
    StartMain(source, e);
}

void WebAudio::OnPlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {
    Entry& e = EntryOf(source);
    if (clip.file().empty() || Held(source, e)) return;
    std::erase_if(e.shots, [](const Shot& s) { return s.voice == 0; });
    // The scale is kept beside the voice so that later volume changes can apply it again: a source
    // at 0.8 with a scale of 0.5 plays the shot at 0.4.
    e.shots.push_back({StartVoice(clip, 0.0, false, Rate(source.pitch()), source.effectiveVolume() * volumeScale), volumeScale});
}

void WebAudio::OnStop(AudioSource& source) {
    auto it = _entries.find(&source);
    if (it == _entries.end()) return;
    StopVoice(it->second.main);
    for (Shot& s : it->second.shots) StopVoice(s.voice);
    // Erasing the entry also forgets its pause flag; the next play makes a fresh one.
    _entries.erase(it);
}

// Only the clip's own voice ends here; one-shots play on and the entry stays.
void WebAudio::OnEnd(AudioSource& source) {
    if (auto it = _entries.find(&source); it != _entries.end()) StopVoice(it->second.main);
}

void WebAudio::OnPause(AudioSource& source) {
    Entry& e = EntryOf(source);
    e.paused = true;
    StopVoice(e.main);
    for (Shot& s : e.shots) StopVoice(s.voice);
    e.shots.clear();
}

void WebAudio::OnResume(AudioSource& source) {
    Entry& e = EntryOf(source);
    e.paused = false;
    if (source.isPlaying()) StartMain(source, e);
}

void WebAudio::OnSeek(AudioSource& source) {
    auto it = _entries.find(&source);
    // With no main voice there is nothing to move: a held source picks up the new time when
    // StartMain runs at its resume.
    if (it != _entries.end() && it->second.main != 0) StartMain(source, it->second);
}

void WebAudio::OnVolumeChanged(AudioSource& source) {
    auto it = _entries.find(&source);
    if (it == _entries.end()) return;
    const float v = source.effectiveVolume();
    // The middle argument picks what to set: 0 is the volume, 1 the playback rate.
    SetVoice(it->second.main, 0, v);
    for (const Shot& s : it->second.shots) SetVoice(s.voice, 0, v * s.scale);
}

void WebAudio::OnPitchChanged(AudioSource& source) {
    if (auto it = _entries.find(&source); it != _entries.end()) SetVoice(it->second.main, 1, Rate(source.pitch()));
}

void WebAudio::OnLoopChanged(AudioSource& source) {
    auto it = _entries.find(&source);
    if (it != _entries.end() && it->second.main != 0) StartMain(source, it->second);
}

void WebAudio::OnListenerPause(bool paused) {
    if (paused == _listenerPaused) return;
    // Set before the loop, because StartMain asks Held, which would still refuse every source if
    // the old value stood.
    _listenerPaused = paused;
    for (auto& [key, e] : _entries) {
        AudioSource* source = e.source.get();
        if (!source || source->ignoreListenerPause) continue;
        if (paused) {
            StopVoice(e.main);
            for (Shot& s : e.shots) StopVoice(s.voice);
            e.shots.clear();
        } else if (!e.paused && source->isPlaying()) {
            StartMain(*source, e);
        }
    }
}

void WebAudio::Update(float) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        // A source can be destroyed without OnStop. Its Ref is then empty, and its voices are
        // stopped here before the entry that holds their ids is erased.
        if (!it->second.source) {
            StopVoice(it->second.main);
            for (Shot& s : it->second.shots) StopVoice(s.voice);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

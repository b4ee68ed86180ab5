#pragma once
// WebAudio: the AudioBackend that makes the audio model heard in the browser, through the Web Audio API.
//
// The model keeps every clock (see AudioSource); this mirrors it. Each clip is read from the page's
// files and decoded by the browser on first use, then kept; a voice asked for while its clip is still
// decoding starts when it is ready, as far into the clip as the time since says. Every voice (a source's
// clip and each of its one-shots) is a buffer source through a gain of its own: volume is the source's
// effectiveVolume() (times a one-shot's scale), pitch the playback rate (a one-shot keeps the pitch it
// started with), and seeks, resumes and loop changes restart the source's voice from the model's
// position. A source held by its own Pause or the listener's stops its voices; its clip starts again
// from the model's time when the hold ends (one-shots cut by a hold are not taken up again).
//
// Browsers start a page's sound only after the player touches it: the first touch, click or key wakes
// the audio context (the model's time runs on meanwhile). Hidden pages are silent (Suspend/Resume).
// Main thread only.

#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Ref.h"

namespace engine {

class WebAudio final : public AudioBackend {
public:
    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    // The page was hidden or shown again.
    static void Suspend();
    static void Resume();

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
    struct Shot {
        int voice = 0;
        float scale = 1.f;
    };
    struct Entry {
        Ref<AudioSource> source;
        int main = 0;  // 0: none
        std::vector<Shot> shots;
        bool paused = false;  // its own Pause
    };
    Entry& EntryOf(AudioSource& source);
    bool Held(const AudioSource& source, const Entry& e) const;
    void StartMain(AudioSource& source, Entry& e);
    static void StopVoice(int& voice);

    std::unordered_map<const AudioSource*, Entry> _entries;
    bool _listenerPaused = false;
};

}  // namespace engine

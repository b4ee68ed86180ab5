#pragma once
// AudioBackend: the seam between the audio model and a real mixer.
//
// The model (AudioSource, AudioDevice) decides what plays and keeps every clock; a backend only makes
// it audible. Headless there is no backend at all: the device keeps time and nothing is heard. A mixer
// backend (SDL2_mixer) implements these calls and is handed to the AudioDevice that owns it.
// Every call comes on the main thread, from inside the source's or the device's own call, and must not
// destroy objects.

namespace engine {

class AudioClip;
class AudioSource;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The source's clip starts from source.time() (a restart, after a stop or for the first time).
    virtual void OnPlay(AudioSource& source) = 0;
    // An extra voice of `clip` on the source at `volume` (the source's volume times the scale).
    virtual void OnPlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) = 0;
    // Every voice of the source stops (Stop, a disable, the source going away, a clip change).
    virtual void OnStop(AudioSource& source) = 0;
    // The model's clock says the source's non-looping clip is over; a mixer that is still playing its
    // tail should stop it, so the model and what is heard never disagree for long.
    virtual void OnEnd(AudioSource& source) = 0;
    virtual void OnPause(AudioSource& source) = 0;
    virtual void OnResume(AudioSource& source) = 0;
    // The playback position was set (AudioSource::SetTime).
    virtual void OnSeek(AudioSource& source) = 0;
    // The source's audible volume changed: its volume, its mute, or the listener's volume.
    virtual void OnVolumeChanged(AudioSource& source) = 0;
    virtual void OnPitchChanged(AudioSource& source) = 0;
    virtual void OnLoopChanged(AudioSource& source) = 0;
    // AudioListener::SetPause: every source that does not ignore it holds (or goes on).
    virtual void OnListenerPause(bool paused) = 0;
    // Once per frame, after the model has advanced (the mixer's own housekeeping).
    virtual void Update(float unscaledDelta) = 0;
};

}  // namespace engine

#pragma once
// AudioDevice: the game's audio output — the clock of every playing source, and the owner of the mixer
// backend when there is one.
//
// Sources advance in Update(unscaledDelta), called once per frame. Audio runs on unscaled time: a time
// scale of 0 (the game's pause) does not hold sounds; AudioListener::SetPause or a source's Pause does.
// Without a backend (headless) the device only keeps time, so tests and the driver see exactly when
// each sound would have ended. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioSource;

class AudioDevice {
public:
    explicit AudioDevice(std::unique_ptr<AudioBackend> backend = nullptr);
    // Sources still playing here stop (their backend voices too) and forget the device.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The device sources play on; null until set, and again once the current device is destroyed.
    static AudioDevice* Current() { return s_current; }
    static void SetCurrent(AudioDevice* device) { s_current = device; }

    // Advances every playing source by `unscaledDelta` seconds, then lets the backend do its part.
    void Update(float unscaledDelta);

    AudioBackend* backend() const { return _backend.get(); }
    // Swaps in another backend (the desktop mixer once the window is up). Sources playing on the old
    // one stop first, so no voice is left behind in a backend that is gone.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    // Sources playing, paused, or with one-shot voices left.
    std::size_t sourceCount() const;

    // The listener's volume or pause changed: tells the backend, source by source.
    void OnListenerVolumeChanged();
    void OnListenerPauseChanged(bool paused);

private:
    friend class AudioSource;
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);

    std::unique_ptr<AudioBackend> _backend;
    std::vector<AudioSource*> _sources;  // entries of sources detached during Update are nulled, then swept
    bool _updating = false;
    static inline AudioDevice* s_current = nullptr;
};

}  // namespace engine

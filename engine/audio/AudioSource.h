#pragma once
// AudioSource: plays one clip (looping or not) plus any number of one-shot voices on an object.
//
// Timing, headless and live alike, is the model's: a playing non-looping clip stops being "playing"
// once its length divided by |pitch| has passed in unscaled time (a time scale of 0 does not stop
// audio; Pause or AudioListener::SetPause does). A looping clip plays until stopped. Pause holds the
// position; UnPause goes on from it; Play always restarts from the beginning. A negative pitch runs as
// fast as its absolute value (the model does not play backwards).
//
// Every Play and PlayOneShot leaves a record in the "sounds" trace, whether it was played or dropped
// (no clip, a disabled source, no audio device). Disabling or deactivating the source stops it;
// enabling it with playOnAwake and a clip plays it again. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace engine {

class AudioClip;
class AudioDevice;

class AudioSource : public Behaviour {
public:
    // A one-shot voice still sounding.
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double time = 0.0;
        float volumeScale = 1.f;
    };

    // Scene data and the driver set `clipPath`, `loop`, `volume`, `pitch`, `mute`, `playOnAwake`,
    // `ignoreListenerPause`; `isPlaying` and `time` read back; Play, Stop, Pause, UnPause are callable.
    static void Reflect(TypeInfo<AudioSource>& t);

    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return _clip; }
    // A different clip stops what the source is playing, its one-shots included.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    // The clip's load path ("Audios/SE_Eat"), empty without a clip or for a clip made in code.
    std::string clipPath() const;
    // Loads through AudioClip::Load; an empty path clears the clip. False (and no clip) when the clip
    // cannot be loaded.
    bool SetClipPath(std::string_view path);

    bool loop() const { return _loop; }
    void SetLoop(bool loop);
    float volume() const { return _volume; }
    void SetVolume(float volume);  // clamped to [0, 1]
    float pitch() const { return _pitch; }
    void SetPitch(float pitch);  // any finite value
    bool mute() const { return _mute; }
    void SetMute(bool mute);

    bool playOnAwake = true;
    // Plays on through AudioListener::SetPause (interface sounds in a pause menu).
    bool ignoreListenerPause = false;

    void Play();
    void Stop();  // the clip and every one-shot voice
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever the source is playing, at volume() * volumeScale; isPlaying()
    // is about the source's own clip only.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);

    bool isPlaying() const { return _state == State::Playing; }
    bool isPaused() const { return _state == State::Paused; }
    // Seconds into the clip; 0 when stopped.
    float time() const { return static_cast<float>(_time); }
    // Moves a playing or paused source's position (clamped to the clip).
    void SetTime(float seconds);
    // What the listener hears: volume, mute and the listener's volume together.
    float effectiveVolume() const;
    const std::vector<Voice>& oneShots() const { return _oneShots; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioDevice;
    enum class State { Stopped, Playing, Paused };

    void Advance(float unscaledDelta);  // AudioDevice::Update
    // The device to play on, or null with the reason recorded as a dropped sound.
    AudioDevice* DeviceForPlay(const AudioClip* clip, bool oneShot, float volumeScale);
    void RecordSound(const AudioClip* clip, bool oneShot, bool played, std::string_view reason,
                     float volumeScale) const;
    void DetachIfIdle();
    void ForgetDevice();

    std::shared_ptr<const AudioClip> _clip;
    bool _loop = false;
    float _volume = 1.f;
    float _pitch = 1.f;
    bool _mute = false;
    State _state = State::Stopped;
    double _time = 0.0;
    std::vector<Voice> _oneShots;
    AudioDevice* _device = nullptr;  // set while anything plays; the device clears it if it goes first
};

}  // namespace engine

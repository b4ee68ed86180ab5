/*
 * Runs a stopped, playing or paused state for the source's own clip beside a list of one-shot
 * voices, and reports changes to the device's backend when there is one. Starting a sound goes
 * through DeviceForPlay, which checks, records and attaches. From then on the device calls Advance
 * once per frame, until DetachIfIdle finds nothing left to play. _device is set only while the
 * device lists this source, so code that finds it null has no backend to tell.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"

namespace engine {

void AudioSource::Reflect(TypeInfo<AudioSource>& t) {
    t.Property("clipPath", &AudioSource::clipPath, &AudioSource::SetClipPath)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Property("time", &AudioSource::time, &AudioSource::SetTime)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}
FINBITE_REGISTER_COMPONENT(AudioSource)

AudioSource::~AudioSource() {
    // Normally OnDisable has stopped it already; a source that played before it was ever enabled
    // (from another behaviour's Awake during a load) still holds its device here.
    if (_device) {
        if (AudioBackend* b = _device->backend()) b->OnStop(*this);
        // The device holds a raw pointer to this source, which would dangle if it stayed listed.
        ForgetDevice();
    }
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // Clips compare by pointer. Load returns the same clip for a path while it is cached, so
    // setting the current path again does not interrupt playback.
    if (clip == _clip) return;
    if (_state != State::Stopped) {
        _state = State::Stopped;
        _time = 0.0;
        // This has to come before DetachIfIdle, which may clear _device and with it the way to the
        // backend.
        if (_device)
            if (AudioBackend* b = _device->backend()) b->OnStop(*this);
        _oneShots.clear();
        DetachIfIdle();
    }
    // The old clip stays in place until the backend has been told to stop.
    _clip = std::move(clip);
}

std::string AudioSource::clipPath() const {
    return _clip ? _clip->loadPath() : std::string();
}

bool AudioSource::SetClipPath(std::string_view path) {
    if (path.empty()) {
        SetClip(nullptr);
        return true;
    }
    std::shared_ptr<const AudioClip> loaded = AudioClip::Load(path);
    const bool ok = loaded != nullptr;
    SetClip(std::move(loaded));
    return ok;
}

void AudioSource::SetLoop(bool loop) {
    if (loop == _loop) return;
    _loop = loop;
    // With only one-shots left the state is Stopped and nothing is sent: looping concerns the
    // source's own clip alone.
    if (_device && _state != State::Stopped)
        if (AudioBackend* b = _device->backend()) b->OnLoopChanged(*this);
}

void AudioSource::SetVolume(float volume) {
    if (std::isnan(volume)) return;
    const float v = std::clamp(volume, 0.f, 1.f);
    if (v == _volume) return;
    _volume = v;
    // Unlike SetLoop this does not look at the state, because the volume also applies to one-shots
    // that outlast the clip.
    if (_device)
        if (AudioBackend* b = _device->backend()) b->OnVolumeChanged(*this);
}

void AudioSource::SetPitch(float pitch) {
    // Zero is accepted and freezes the clock: Advance then steps by 0, so a clip with a length
    // does not end until the pitch changes or it is stopped.
    if (!std::isfinite(pitch) || pitch == _pitch) return;
    _pitch = pitch;
    if (_device)
        if (AudioBackend* b = _device->backend()) b->OnPitchChanged(*this);
}

void AudioSource::SetMute(bool mute) {
    if (mute == _mute) return;
    _mute = mute;
    // Mute travels as a volume change, since effectiveVolume() gives 0 while muted. The clock runs
    // on.
    if (_device)
        if (AudioBackend* b = _device->backend()) b->OnVolumeChanged(*this);
}

float AudioSource::effectiveVolume() const {
    return _mute ? 0.f : _volume * AudioListener::volume();
}

void AudioSource::RecordSound(const AudioClip* clip, bool oneShot, bool played, std::string_view reason,
                              float volumeScale) const {
    // The volume is the one in force at this moment: source 0.5, listener 0.8 and scale 0.5 are
    // recorded as 0.2.
    nlohmann::json entry = {
        {"name", clip ? clip->name() : std::string()},
        {"loop", oneShot ? false : _loop},
        {"played", played},
        {"source", IsAttached() ? gameObject().path() : std::string()},
        {"volume", effectiveVolume() * volumeScale},
    };
    if (oneShot) entry["oneShot"] = true;
    if (!played) entry["reason"] = std::string(reason);
    Trace::Record(Trace::kSounds, std::move(entry));
}

AudioDevice* AudioSource::DeviceForPlay(const AudioClip* clip, bool oneShot, float volumeScale) {
    const bool playable = IsAttached() && enabled() && gameObject().activeInHierarchy() && !IsDestroying();
    const char* reason = nullptr;
    // The clip is tested first because the warning below reads its name.
    if (!clip) {
        reason = "no clip";
    } else if (!playable) {
        reason = "source disabled";
        Debug::LogWarning("AudioSource: cannot play '" + clip->name() + "' on a disabled source" +
                          (IsAttached() ? " (" + gameObject().path() + ")" : std::string()));
    } else if (!AudioDevice::Current()) {
        reason = "no audio device";
    }
    if (reason) {
        RecordSound(clip, oneShot, false, reason, volumeScale);
        return nullptr;
    }
    AudioDevice* device = AudioDevice::Current();
    if (_device && _device != device) {
        // The current device changed since this source last played: move over.
        if (AudioBackend* b = _device->backend()) b->OnStop(*this);
        // With the state Stopped, Play sends the new backend no OnStop for a sound it did not
        // start. A one-shot that causes the move ends the source's own clip too.
        _state = State::Stopped;
        _oneShots.clear();
        ForgetDevice();
    }
    if (!_device) {
        _device = device;
        device->Attach(*this);
    }
    RecordSound(clip, oneShot, true, {}, volumeScale);
    return device;
}

void AudioSource::Play() {
    AudioDevice* device = DeviceForPlay(_clip.get(), false, 1.f);
    if (!device) return;
    AudioBackend* b = device->backend();
    if (b && _state != State::Stopped) b->OnStop(*this);
    // Set before OnPlay, so a backend that reads the source there finds it playing from 0.
    _state = State::Playing;
    _time = 0.0;
    if (b) b->OnPlay(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    // NaN counts as 1 and negative scales as 0; there is no upper limit, so 2 doubles the volume.
    const float scale = std::isnan(volumeScale) ? 1.f : std::max(volumeScale, 0.f);
    AudioDevice* device = DeviceForPlay(clip.get(), true, scale);
    if (!device) return;
    // The voice shares ownership of the clip, which keeps it alive if the caller or the cache lets
    // go.
    _oneShots.push_back({clip, 0.0, scale});
    if (AudioBackend* b = device->backend()) b->OnPlayOneShot(*this, *clip, scale);
}

void AudioSource::Stop() {
    // Makes repeated calls harmless: when OnDestroy follows OnDisable, the backend hears of one
    // stop.
    if (_state == State::Stopped && _oneShots.empty()) return;
    _state = State::Stopped;
    _time = 0.0;
    _oneShots.clear();
    if (_device)
        if (AudioBackend* b = _device->backend()) b->OnStop(*this);
    DetachIfIdle();
}

void AudioSource::Pause() {
    if (_state != State::Playing) return;
    _state = State::Paused;
    if (_device)
        if (AudioBackend* b = _device->backend()) b->OnPause(*this);
}

void AudioSource::UnPause() {
    if (_state != State::Paused) return;
    _state = State::Playing;
    if (_device)
        if (AudioBackend* b = _device->backend()) b->OnResume(*this);
}

void AudioSource::SetTime(float seconds) {
    if (_state == State::Stopped || !_clip || std::isnan(seconds)) return;
    // In a 2 second clip, 5 becomes 2. A playing, non-looping clip then ends at the next Advance
    // that is not held by the listener's pause.
    _time = std::clamp(static_cast<double>(seconds), 0.0, _clip->lengthExact());
    if (_device)
        if (AudioBackend* b = _device->backend()) b->OnSeek(*this);
}

void AudioSource::Advance(float unscaledDelta) {
    // Pausing holds the one-shot clocks as well as the clip's own.
    if (_state == State::Paused) return;
    if (AudioListener::pause() && !ignoreListenerPause) return;
    // At pitch -2 a frame of 0.02 s moves the position by 0.04 s, so a 1 second clip ends after
    // half a second.
    const double step = static_cast<double>(unscaledDelta) * std::fabs(static_cast<double>(_pitch));

    // Finished voices are dropped without a backend call; OnEnd below is for the source's own
    // clip.
    std::erase_if(_oneShots, [step](Voice& v) {
        v.time += step;
        return v.time >= v.clip->lengthExact();
    });

    if (_state == State::Playing) {
        const double length = _clip ? _clip->lengthExact() : 0.0;
        _time += step;
        if (_loop) {
            // The overshoot carries into the next round: 1.99 + 0.04 in a 2 second clip gives
            // 0.03. A length of 0 is kept away from fmod, which would return NaN.
            _time = length > 0.0 ? std::fmod(_time, length) : 0.0;
        } else if (_time >= length) {
            // The state is reset before OnEnd, so if that call starts the source again the new
            // state stands and DetachIfIdle keeps it attached.
            _state = State::Stopped;
            _time = 0.0;
            if (AudioBackend* b = _device->backend()) b->OnEnd(*this);
        }
    }
    DetachIfIdle();
}

void AudioSource::DetachIfIdle() {
    // A paused source is not idle: it stays attached and still passes on volume and pitch changes.
    if (_device && _state == State::Stopped && _oneShots.empty()) ForgetDevice();
}

void AudioSource::ForgetDevice() {
    if (!_device) return;
    _device->Detach(*this);
    _device = nullptr;
}

void AudioSource::OnEnable() {
    if (playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine

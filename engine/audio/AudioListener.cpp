/*
 * Stores the global volume and pause and passes real changes to the current audio device; without
 * a device the values are still kept, and sources read them when they need them. Enabled listeners
 * form a static list whose last entry is active, so disabling that one hands hearing back to the
 * one enabled before it.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"

namespace engine {

void AudioListener::Reflect(TypeInfo<AudioListener>& t) {
    t.Property(
         "volume", [](const AudioListener&) { return volume(); },
         [](AudioListener&, float v) { SetVolume(v); })
        .Property(
            "pause", [](const AudioListener&) { return pause(); },
            [](AudioListener&, bool p) { SetPause(p); });
}
FINBITE_REGISTER_COMPONENT(AudioListener)

AudioListener::~AudioListener() {
    Forget();
}

void AudioListener::SetVolume(float volume) {
    // NaN would pass through clamp and spoil the volume of every source.
    if (std::isnan(volume)) return;
    const float v = std::clamp(volume, 0.f, 1.f);
    if (v == s_volume) return;
    s_volume = v;
    if (AudioDevice* device = AudioDevice::Current()) device->OnListenerVolumeChanged();
}

void AudioListener::SetPause(bool pause) {
    if (pause == s_pause) return;
    s_pause = pause;
    if (AudioDevice* device = AudioDevice::Current()) device->OnListenerPauseChanged(pause);
}

void AudioListener::OnEnable() {
    // Leaves one entry per listener and keeps this one out of the count below.
    Forget();
    if (!s_enabled.empty())
        Debug::LogWarning("AudioListener: " + std::to_string(s_enabled.size() + 1) +
                          " audio listeners are enabled; '" + gameObject().path() + "' is heard");
    s_enabled.push_back(this);
}

void AudioListener::OnDisable() {
    Forget();
}

void AudioListener::Forget() {
    std::erase(s_enabled, this);
}

}  // namespace engine

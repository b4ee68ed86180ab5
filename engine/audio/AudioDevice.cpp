/*
 * Keeps a list of raw pointers to sources, which AudioSource joins through Attach when it starts a
 * sound and leaves through Detach when it falls idle. Update lets the listed sources move their
 * own clocks first and runs the backend after them. Stopping a source changes the list, so the
 * other loops that call into sources or the backend walk a copy, while Update blanks entries and
 * sweeps them later.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"

namespace engine {

AudioDevice::AudioDevice(std::unique_ptr<AudioBackend> backend) : _backend(std::move(backend)) {}

AudioDevice::~AudioDevice() {
    // Stop tells the backend and detaches, so take a copy: the list shrinks as we go.
    const std::vector<AudioSource*> sources = _sources;
    for (AudioSource* s : sources)
        if (s) s->Stop();
    // Destroying a device that is not the current one leaves the current one in place.
    if (s_current == this) s_current = nullptr;
}

void AudioDevice::SetBackend(std::unique_ptr<AudioBackend> backend) {
    const std::vector<AudioSource*> sources = _sources;
    for (AudioSource* s : sources)
        if (s) s->Stop();
    _backend = std::move(backend);
}

void AudioDevice::Update(float unscaledDelta) {
    // A negative or NaN delta counts as 0, so clocks cannot run backwards.
    const float dt = unscaledDelta > 0.f ? unscaledDelta : 0.f;
    _updating = true;
    // Sources attached during the pass (a backend call starting another) wait for the next frame.
    const std::size_t n = _sources.size();
    // Indexed, not iterated: an Attach during the pass may reallocate the vector.
    for (std::size_t i = 0; i < n; ++i)
        if (AudioSource* s = _sources[i]) s->Advance(dt);
    _updating = false;
    std::erase(_sources, nullptr);
    if (_backend) _backend->Update(dt);
}

std::size_t AudioDevice::sourceCount() const {
    return static_cast<std::size_t>(
        std::count_if(_sources.begin(), _sources.end(), [](AudioSource* s) { return s; }));
}

void AudioDevice::OnListenerVolumeChanged() {
    if (!_backend) return;
    const std::vector<AudioSource*> sources = _sources;
    for (AudioSource* s : sources)
        if (s) _backend->OnVolumeChanged(*s);
}

void AudioDevice::OnListenerPauseChanged(bool paused) {
    if (_backend) _backend->OnListenerPause(paused);
}

void AudioDevice::Attach(AudioSource& source) {
    // A source listed twice would advance twice per frame.
    if (std::find(_sources.begin(), _sources.end(), &source) == _sources.end()) _sources.push_back(&source);
}

void AudioDevice::Detach(AudioSource& source) {
    auto it = std::find(_sources.begin(), _sources.end(), &source);
    if (it == _sources.end()) return;
    // Erasing in mid-pass would shift later sources down a slot, so Update would skip one and
    // index past the end.
    if (_updating)
        *it = nullptr;
    else
        _sources.erase(it);
}

}  // namespace engine

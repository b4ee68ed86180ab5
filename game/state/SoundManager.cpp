#include "game/state/SoundManager.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "game/state/CommonDefine.h"

namespace game {

using engine::AudioClip;
using engine::AudioSource;
using engine::Ref;

namespace {

constexpr std::string_view kAudioFolder = "Audios/";

}  // namespace

void SoundManager::Reflect(engine::TypeInfo<SoundManager>& t) {
    ReflectSingleton(t);
    t.Field("efxSource", &SoundManager::efxSource)
        .Field("musicSource", &SoundManager::musicSource)
        .Field("lowPitchRange", &SoundManager::lowPitchRange)
        .Field("highPitchRange", &SoundManager::highPitchRange)
        .Property("PlayingMusicName", &SoundManager::PlayingMusicName)
        .Field("_audioSourceList", &SoundManager::_audioSourceList)
        .Field("_audioSourceNum", &SoundManager::_audioSourceNum)
        .Property("MaxMusicVolume", [](const SoundManager&) { return MaxMusicVolume; })
        // Reflection converts names to std::string, so the name-taking operations go through these.
        .Method("PlayMusic", [](SoundManager& m, const std::string& name) { m.PlayMusic(name); })
        .Method("stopMusic", &SoundManager::stopMusic)
        .Method("PauseMusic", static_cast<void (SoundManager::*)()>(&SoundManager::PauseMusic))
        .Method("PauseMusic", static_cast<void (SoundManager::*)(bool)>(&SoundManager::PauseMusic))
        .Method("ResumeMusic", &SoundManager::ResumeMusic)
        .Method("IsPausedMusic", &SoundManager::IsPausedMusic)
        .Method("SetVolumeMusic", &SoundManager::SetVolumeMusic)
        .Method("PlaySound",
                [](SoundManager& m, const std::string& name, bool isLoop) { m.PlaySound(name, isLoop); })
        .Method("StopSound", [](SoundManager& m, const std::string& name) { m.StopSound(name); })
        .Method("StopAllSounds", &SoundManager::StopAllSounds)
        // The driver names clips; code passes the clips themselves.
        .Method("RandomizeSfx",
                [](SoundManager& m, const std::vector<std::string>& names) {
                    std::vector<std::shared_ptr<const AudioClip>> clips;
                    clips.reserve(names.size());
                    for (const std::string& n : names) clips.push_back(LoadClip(n));
                    m.RandomizeSfx(clips);
                })
        .Method("canPlayMusic", &SoundManager::canPlayMusic)
        .Method("canPlaySound", &SoundManager::canPlaySound)
        .Method("setCanPlayMusic", &SoundManager::setCanPlayMusic)
        .Method("setCanPlaySound", &SoundManager::setCanPlaySound);
}
FINBITE_REGISTER_COMPONENT(SoundManager)

void SoundManager::Awake() {
    EnsureSources();
    _playingMusicName.clear();
}

void SoundManager::Start() {
    // The listener travels with the persistent service, so every scene is heard.
    if (!GetComponent<engine::AudioListener>()) gameObject().AddComponent<engine::AudioListener>();
    EnsurePool();
}

// Callers may reach the service before its creation step ran (an object built during a scene load
// wakes at the load's end), so the players are made on first need as well.
void SoundManager::EnsureSources() {
    for (Ref<AudioSource>* slot : {&efxSource, &musicSource}) {
        if (*slot) continue;
        auto* source = gameObject().AddComponent<AudioSource>();
        source->playOnAwake = false;  // re-enabling the object must not replay an old clip
        *slot = source;
    }
}

// Built in the start step, or by the first effect asked for before it: an effect requested in the
// frame the service is created (the stage's looping water ambience) would otherwise be lost.
void SoundManager::EnsurePool() {
    if (_poolBuilt) return;
    _poolBuilt = true;
    const int count = std::max(_audioSourceNum, 0);
    _audioSourceList.reserve(_audioSourceList.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* source = gameObject().AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->SetVolume(1.f);
        source->SetLoop(false);
        _audioSourceList.emplace_back(source);
    }
}

std::shared_ptr<const AudioClip> SoundManager::LoadClip(std::string_view name) {
    std::string path(kAudioFolder);
    path += name;
    return engine::Resources::Load<AudioClip>(path);
}

// A switch reads as on (1) until the player turns it off.
bool SoundManager::ReadSwitch(std::string_view key) {
    return engine::Prefs::GetInt(key, 1) != 0;
}

void SoundManager::WriteSwitch(std::string_view key, bool value) {
    engine::Prefs::SetInt(key, value ? 1 : 0);
    engine::Prefs::Save();
}

bool SoundManager::canPlayMusic() const { return ReadSwitch(CommonDefine::Key_Music); }
bool SoundManager::canPlaySound() const { return ReadSwitch(CommonDefine::Key_Sound); }
void SoundManager::setCanPlayMusic(bool value) { WriteSwitch(CommonDefine::Key_Music, value); }
void SoundManager::setCanPlaySound(bool value) { WriteSwitch(CommonDefine::Key_Sound, value); }

void SoundManager::RecordDropped(std::string_view name, bool loop, std::string_view reason) const {
    engine::Trace::Record(engine::Trace::kSounds, {
                                                      {"name", std::string(name)},
                                                      {"loop", loop},
                                                      {"played", false},
                                                      {"source", gameObject().path()},
                                                      {"volume", 0.0},
                                                      {"reason", std::string(reason)},
                                                  });
}

void SoundManager::PlayMusic(std::string_view name) {
    if (!canPlayMusic()) {
        RecordDropped(name, true, "music off");
        return;
    }
    EnsureSources();
    _playingMusicName = std::string(name);
    AudioSource& music = *musicSource;
    music.Stop();
    std::shared_ptr<const AudioClip> clip = LoadClip(name);
    const bool found = clip != nullptr;
    music.SetClip(std::move(clip));
    music.SetLoop(true);
    music.SetVolume(MaxMusicVolume);
    // Without a clip the player stays silent; recording here keeps the name the caller asked for.
    if (found)
        music.Play();
    else
        RecordDropped(name, true, "no clip");
}

void SoundManager::stopMusic() {
    _playingMusicName.clear();
    if (musicSource) musicSource->Stop();
}

void SoundManager::PauseMusic() {
    if (!canPlayMusic() || !musicSource) return;
    musicSource->Pause();
}

void SoundManager::ResumeMusic() {
    if (!canPlayMusic() || !musicSource) return;
    musicSource->UnPause();
}

void SoundManager::PauseMusic(bool value) {
    if (value)
        PauseMusic();
    else
        ResumeMusic();
}

bool SoundManager::IsPausedMusic() const {
    return musicSource && musicSource->clip() && !musicSource->isPlaying();
}

void SoundManager::SetVolumeMusic(float volume) {
    if (!canPlayMusic() || !musicSource) return;
    musicSource->SetVolume(std::min(volume, MaxMusicVolume));
}

void SoundManager::PlaySound(std::string_view name, bool isLoop) {
    if (!canPlaySound()) {
        RecordDropped(name, isLoop, "sound off");
        return;
    }
    EnsurePool();
    std::shared_ptr<const AudioClip> clip = LoadClip(name);
    for (const Ref<AudioSource>& ref : _audioSourceList) {
        AudioSource* source = ref.get();
        if (!source || source->isPlaying()) continue;
        const bool found = clip != nullptr;
        source->SetLoop(isLoop);
        source->SetClip(std::move(clip));
        if (found)
            source->Play();
        else
            RecordDropped(name, isLoop, "no clip");
        return;
    }
    // Every player is busy: the newest request gives way, never an effect already sounding.
    RecordDropped(name, isLoop, "pool full");
}

void SoundManager::StopSound(std::string_view name) {
    for (const Ref<AudioSource>& ref : _audioSourceList) {
        AudioSource* source = ref.get();
        if (!source || !source->isPlaying() || !source->clip()) continue;
        if (source->clip()->name().find(name) != std::string::npos) source->Stop();
    }
}

void SoundManager::StopAllSounds() {
    for (const Ref<AudioSource>& ref : _audioSourceList)
        if (AudioSource* source = ref.get(); source && source->isPlaying()) source->Stop();
}

void SoundManager::RandomizeSfx(const std::vector<std::shared_ptr<const AudioClip>>& clips) {
    if (clips.empty()) return;  // nothing to draw from
    const int index = engine::Random::Range(0, static_cast<int>(clips.size()));
    const std::shared_ptr<const AudioClip>& clip = clips[static_cast<std::size_t>(index)];
    // The effects switch silences every effect, drawn ones included (the draw still happens, so the
    // random sequence does not depend on the switch).
    if (!canPlaySound()) {
        RecordDropped(clip ? std::string_view(clip->name()) : std::string_view(), false, "sound off");
        return;
    }
    EnsureSources();
    const float pitch = engine::Random::Range(lowPitchRange, highPitchRange);
    AudioSource& efx = *efxSource;
    efx.SetPitch(pitch);
    efx.SetClip(clip);
    efx.Play();  // a null entry is recorded by the player as having no clip
}

}  // namespace game

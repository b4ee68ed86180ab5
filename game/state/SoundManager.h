#pragma once
// SoundManager: the app-wide service for music and sound effects, reached through
// Singleton<SoundManager>::Instance(); when no scene holds one, the first request creates it on an
// object kept across scene loads.
//
// One looping music track at a time on `musicSource` (at most MaxMusicVolume loud); short effects on a
// fixed pool of players so they overlap; `efxSource` for RandomizeSfx. Clips are loaded by name from
// "Audios/" on every request and none is kept between requests; a name without a clip is silent. The
// two saved switches gate music and effects; flipping a switch starts or stops nothing by itself.
//
// Every request that reaches a player is written to the "sounds" trace by the player itself; requests
// this manager turns away (a switch off, the pool full, no clip behind the name) are written here, with
// the reason, so each request leaves exactly one record. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "game/stage/Singleton.h"

namespace engine {
class AudioClip;
}

namespace game {

class SoundManager : public Singleton<SoundManager> {
public:
    static void Reflect(engine::TypeInfo<SoundManager>& t);

    // The music's volume and its ceiling.
    static constexpr float MaxMusicVolume = 0.75f;

    engine::Ref<engine::AudioSource> efxSource;
    engine::Ref<engine::AudioSource> musicSource;
    float lowPitchRange = 0.95f;
    float highPitchRange = 1.05f;

    // The name last passed to a PlayMusic that the music switch let through; empty after stopMusic.
    const std::string& PlayingMusicName() const { return _playingMusicName; }

    void PlayMusic(std::string_view name);
    // Works whatever the music switch says.
    void stopMusic();
    void PauseMusic();
    void ResumeMusic();
    void PauseMusic(bool value);
    // The music player holds a clip and is not playing (paused, or stopped with its clip kept).
    bool IsPausedMusic() const;
    void SetVolumeMusic(float volume);

    void PlaySound(std::string_view name, bool isLoop = false);
    // Stops the pooled effects whose clip name contains `name` (case-sensitive).
    void StopSound(std::string_view name);
    void StopAllSounds();
    // One of `clips` at a random pitch in [lowPitchRange, highPitchRange] on efxSource.
    void RandomizeSfx(const std::vector<std::shared_ptr<const engine::AudioClip>>& clips);

    bool canPlayMusic() const;
    bool canPlaySound() const;
    // Writes the switch and flushes the store to disk at once.
    void setCanPlayMusic(bool value);
    void setCanPlaySound(bool value);

    // The effect pool, in creation order (tests and the driver look at it).
    const std::vector<engine::Ref<engine::AudioSource>>& audioSources() const { return _audioSourceList; }

    void Awake() override;
    void Start() override;

private:
    static std::shared_ptr<const engine::AudioClip> LoadClip(std::string_view name);
    // The saved switches live in the shared store, read on every use.
    static bool ReadSwitch(std::string_view key);
    static void WriteSwitch(std::string_view key, bool value);
    // A request turned away before it reached a player.
    void RecordDropped(std::string_view name, bool loop, std::string_view reason) const;

    void EnsureSources();
    void EnsurePool();

    std::string _playingMusicName;
    std::vector<engine::Ref<engine::AudioSource>> _audioSourceList;
    int _audioSourceNum = 15;
    bool _poolBuilt = false;
};

}  // namespace game

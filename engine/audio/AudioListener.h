#pragma once
// AudioListener: the ears of the scene, and the game-wide volume and pause of all sound.
//
// volume() scales every source (the game's sound setting); SetPause(true) holds every source that does
// not ignore it, keeping their positions (the pause menu). Both are global, not per listener, and stay
// as set across scene loads. The component itself marks where the player listens from: the most
// recently enabled listener is the active one (a mixer pans around it); enabling one while another is
// enabled logs a warning. Main thread only.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace engine {

class AudioListener : public Behaviour {
public:
    // `volume` and `pause` read and set the global values through any listener.
    static void Reflect(TypeInfo<AudioListener>& t);

    ~AudioListener() override;

    static float volume() { return s_volume; }
    static void SetVolume(float volume);  // clamped to [0, 1]
    static bool pause() { return s_pause; }
    static void SetPause(bool pause);

    // The listener sounds are heard through, or null when none is enabled.
    static AudioListener* active() { return s_enabled.empty() ? nullptr : s_enabled.back(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Forget();

    static inline float s_volume = 1.f;
    static inline bool s_pause = false;
    static inline std::vector<AudioListener*> s_enabled;  // oldest first
};

}  // namespace engine

#pragma once
// ParticleEmitter: short-lived sprites thrown out in a cone (bubbles, crumbs, sparkles).
//
// Play emits `burstCount` particles at once and, with `loop`, `rate` more per second until Stop. Each
// particle leaves in a direction within `spreadDegrees` (the cone's full width) around `direction`
// (degrees, 0 = +x, 90 = up, turned with the emitter), at a speed and for a lifetime drawn from their
// ranges; gravity pulls on it, its size goes from startSize to endSize and its colour from startColor
// to endColor over its life. Every draw comes from the engine's Random, in a fixed order, so a seeded
// headless run replays the same particles.
//
// With simulateInWorldSpace, particles are born at the emitter's world position and then move on
// their own; otherwise their positions are in the emitter's local space and follow it (the renderer
// maps them with WorldPosition). Gravity acts in the simulation space. Particles advance in Update on
// scaled time: the game's pause freezes them.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Reflection.h"

namespace engine {

class Sprite;

class ParticleEmitter : public Behaviour {
public:
    // A closed range a value is drawn from, uniformly; min == max gives that value.
    struct Range {
        float min = 0.f;
        float max = 0.f;
    };

    struct Particle {
        glm::vec2 position{0.f};  // in the simulation space (world or the emitter's local space)
        glm::vec2 velocity{0.f};
        float rotation = 0.f;         // degrees
        float angularVelocity = 0.f;  // degrees per second
        float age = 0.f;
        float lifetime = 1.f;
        float size = 1.f;
        Color color;
    };

    static void Reflect(TypeInfo<ParticleEmitter>& t);

    // Settings (scene data sets them by these names).
    std::string spritePath;  // through Sprite::Load; empty draws nothing
    int burstCount = 10;
    Range lifetime{1.f, 1.f};
    Range speed{1.f, 1.f};
    float direction = 90.f;
    float spreadDegrees = 0.f;
    Range startRotation{0.f, 0.f};
    Range angularVelocity{0.f, 0.f};
    float startSize = 1.f;
    float endSize = 1.f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    glm::vec2 gravity{0.f};
    bool playOnAwake = true;
    bool loop = false;
    float rate = 0.f;  // particles per second while a looping emitter plays
    bool simulateInWorldSpace = true;
    int maxParticles = 1000;  // further particles are not emitted while this many live
    int sortingOrder = 0;

    // Emits a burst and starts playing (a looping emitter keeps emitting until Stop).
    void Play();
    // Stops emitting; the particles alive finish their lives unless `clear` removes them now.
    void Stop(bool clear = false);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // From Play until Stop, or until a non-looping emitter's last particle is gone.
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _playing && loop; }

    std::size_t particleCount() const { return _particles.size(); }
    // Oldest first, which is also the order to draw them in.
    const std::vector<Particle>& particles() const { return _particles; }
    glm::vec2 WorldPosition(const Particle& p) const;
    // The sprite of `spritePath` (loaded on first use and again whenever the path changes); null if none.
    std::shared_ptr<const Sprite> sprite();

    // playOnAwake plays on enable; disabling stops and clears.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Advance(float dt);

    std::vector<Particle> _particles;
    bool _playing = false;
    double _emitDebt = 0.0;  // fractional particles owed to the rate
    std::shared_ptr<const Sprite> _sprite;
    std::string _spriteLoadedFor;
    bool _spriteTried = false;
};

}  // namespace engine

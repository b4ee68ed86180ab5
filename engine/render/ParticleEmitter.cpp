/*
 * Simulates particles held in one vector. Play and Emit append newborn ones, and Update hands the
 * frame's time to Advance, which ages and moves the living, erases the expired and then emits what
 * a looping emitter owes. Stop ends that owing but leaves Emit usable. WorldPosition and sprite
 * supply what drawing needs; the sprite cache is separate from the simulation.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void ParticleEmitter::Reflect(TypeInfo<ParticleEmitter>& t) {
    RegisterRecord<Range>(
        "ParticleRange", [](RecordInfo<Range>& r) { r.Field("min", &Range::min).Field("max", &Range::max); });
    // The strings are the names scene data uses, so renaming a member must leave its string alone.
    // Stop goes through a lambda because a member pointer carries no default argument; called this
    // way, it lets living particles finish.
    t.Field("spritePath", &ParticleEmitter::spritePath)
        .Field("burstCount", &ParticleEmitter::burstCount)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("speed", &ParticleEmitter::speed)
        .Field("direction", &ParticleEmitter::direction)
        .Field("spreadDegrees", &ParticleEmitter::spreadDegrees)
        .Field("startRotation", &ParticleEmitter::startRotation)
        .Field("angularVelocity", &ParticleEmitter::angularVelocity)
        .Field("startSize", &ParticleEmitter::startSize)
        .Field("endSize", &ParticleEmitter::endSize)
        .Field("startColor", &ParticleEmitter::startColor)
        .Field("endColor", &ParticleEmitter::endColor)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("playOnAwake", &ParticleEmitter::playOnAwake)
        .Field("loop", &ParticleEmitter::loop)
        .Field("rate", &ParticleEmitter::rate)
        .Field("simulateInWorldSpace", &ParticleEmitter::simulateInWorldSpace)
        .Field("maxParticles", &ParticleEmitter::maxParticles)
        .Field("sortingOrder", &ParticleEmitter::sortingOrder)
        .Property("isPlaying", &ParticleEmitter::isPlaying)
        .Property("particleCount", &ParticleEmitter::particleCount)
        .Method("Play", &ParticleEmitter::Play)
        .Method("Stop", [](ParticleEmitter& e) { e.Stop(); })
        .Method("Emit", &ParticleEmitter::Emit);
}
FINBITE_REGISTER_COMPONENT(ParticleEmitter)

void ParticleEmitter::Play() {
    _playing = true;
    _emitDebt = 0.0;
    Emit(burstCount);
}

void ParticleEmitter::Stop(bool clear) {
    _playing = false;
    _emitDebt = 0.0;
    if (clear) _particles.clear();
}

void ParticleEmitter::Emit(int count) {
    // A maxParticles of zero or less, or one lowered below the number alive, gives no room instead
    // of wrapping the unsigned subtraction. With 995 alive of 1000, Emit(10) makes 5.
    const std::size_t room = maxParticles > 0 && _particles.size() < static_cast<std::size_t>(maxParticles)
                                 ? static_cast<std::size_t>(maxParticles) - _particles.size()
                                 : 0;
    const std::size_t n = count > 0 ? std::min(static_cast<std::size_t>(count), room) : 0;
    if (n == 0) return;

    // Local-space particles start at zero with no turn, since WorldPosition applies the transform
    // later; adding it here too would count it twice.
    glm::vec2 origin{0.f};
    float frameTurn = 0.f;
    if (simulateInWorldSpace && IsAttached()) {
        const glm::vec3 p = transform().position();
        origin = {p.x, p.y};
        frameTurn = transform().eulerZ();
    }
    _particles.reserve(_particles.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        // Always the same draws in the same order, whatever the ranges, so one seed gives one run.
        const float angle =
            direction + frameTurn + Random::Range(-0.5f * spreadDegrees, 0.5f * spreadDegrees);
        const float v = Random::Range(speed.min, speed.max);
        const float life = Random::Range(lifetime.min, lifetime.max);
        const float rotation = Random::Range(startRotation.min, startRotation.max);
        const float spin = Random::Range(angularVelocity.min, angularVelocity.max);

        const double radians = static_cast<double>(angle) * std::numbers::pi / 180.0;
        Particle p;
        p.position = origin;
        p.velocity = {static_cast<float>(std::cos(radians)) * v, static_cast<float>(std::sin(radians)) * v};
        p.rotation = rotation;
        p.angularVelocity = spin;
        // A negative draw becomes 0, and such a particle goes at the next Advance with positive
        // time.
        p.lifetime = std::max(life, 0.f);
        p.size = startSize;
        p.color = startColor;
        _particles.push_back(p);
    }
}

glm::vec2 ParticleEmitter::WorldPosition(const Particle& p) const {
    if (simulateInWorldSpace || !IsAttached()) return p.position;
    const glm::vec3 w = transform().TransformPoint({p.position.x, p.position.y, 0.f});
    return {w.x, w.y};
}

std::shared_ptr<const Sprite> ParticleEmitter::sprite() {
    if (!_spriteTried || _spriteLoadedFor != spritePath) {
        _spriteTried = true;
        // Stored before loading, so a null result is remembered too and the load is not repeated
        // on every call.
        _spriteLoadedFor = spritePath;
        _sprite = spritePath.empty() ? nullptr : Sprite::Load(spritePath);
    }
    return _sprite;
}

void ParticleEmitter::OnEnable() {
    sprite();  // loaded now rather than in the middle of the first frame that draws it
    if (playOnAwake) Play();
}

void ParticleEmitter::OnDisable() {
    Stop(true);
}

void ParticleEmitter::Update() {
    Advance(Time::deltaTime());
}

void ParticleEmitter::Advance(float dt) {
    if (dt <= 0.f) return;  // paused: nothing moves, nothing is born or dies
    for (Particle& p : _particles) {
        p.age += dt;
        // Velocity changes before position, so gravity already counts in the same step: from rest,
        // gravity.y = -10 and dt = 0.1 give velocity -1 and a move of -0.1.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        const float t = p.lifetime > 0.f ? std::min(p.age / p.lifetime, 1.f) : 1.f;
        p.size = Lerp(startSize, endSize, t);
        p.color = Color::Lerp(startColor, endColor, t);
    }
    // Keeps the order of the rest, so the vector stays oldest first. Erasing before the emission
    // below frees room under maxParticles in the same step.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (_playing && loop && rate > 0.f) {
        // At rate 10 and dt 0.25 the debt is 2.5: 2 are emitted and 0.5 carries over, so the next
        // such step emits 3. Particles refused for lack of room are not owed again.
        _emitDebt += static_cast<double>(rate) * dt;
        const double whole = std::floor(_emitDebt);
        _emitDebt -= whole;
        // The cap keeps the double within int's range before the cast.
        Emit(static_cast<int>(std::min(whole, 1e6)));
    }
    if (_playing && !loop && _particles.empty()) _playing = false;
}

}  // namespace engine

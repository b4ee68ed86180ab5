/*
 * Steps ParticleEmitters by hand and checks the birth, motion, ageing and removal of their
 * particles. Settings are applied while the object is inactive; activating it can start play and
 * emit the burst straight away, before a step has run. Each world step then moves the particles,
 * ages them and, for a looping emitter, adds new ones at its rate. Random and Time are static
 * state shared by all emitters, so the fixture seeds one and resets the other to make runs
 * repeatable.
 */
#include "engine/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Debug::SetEcho(false);
        // A fixed seed makes lifetimes, angles and speeds come out the same in every run, so the
        // range checks cannot fail by chance now and then.
        Random::InitState(1234);
    }
    void TearDown() override {
        Time::Reset();
        Debug::SetEcho(true);
    }

    // An emitter configured before it wakes, so playOnAwake sees the settings.
    ParticleEmitter* NewEmitter(const std::function<void(ParticleEmitter&)>& configure) {
        GameObject* g = GameObject::Create("Bubbles");
        g->SetActive(false);
        auto* e = g->AddComponent<ParticleEmitter>();
        configure(*e);
        g->SetActive(true);
        return e;
    }

    // Steps the world until the requested time is covered. The small margin keeps a sum that
    // rounding leaves just short of the target from causing one step too many. Time is covered in
    // whole steps, so a length that is not a multiple of the step is overshot.
    void Run(float seconds, float step = 0.125f) {
        for (float t = 0; t < seconds - 1e-6f; t += step) world.Step(step);
    }

    World world;
};

// Gives degrees between -180 and 180. The cones tested below stay clear of that seam, so smallest
// and largest angle can be compared directly.
float AngleOf(glm::vec2 v) {
    return static_cast<float>(std::atan2(v.y, v.x) * 180.0 / std::numbers::pi);
}

TEST_F(ParticleTest, PlayEmitsTheBurstUpToTheCap) {
    ParticleEmitter* e = NewEmitter([](ParticleEmitter& p) { p.burstCount = 25; });
    EXPECT_TRUE(e->isPlaying());
    // No step has run yet: the burst is born during activation itself.
    EXPECT_EQ(e->particleCount(), 25u);

    e->Emit(3);
    EXPECT_EQ(e->particleCount(), 28u);

    // The cap limits the living particles, not the size of a single burst: 50 is cut to 20, and a
    // later Emit adds nothing while those 20 live.
    ParticleEmitter* capped = NewEmitter([](ParticleEmitter& p) {
        p.burstCount = 50;
        p.maxParticles = 20;
    });
    EXPECT_EQ(capped->particleCount(), 20u);
    capped->Emit(5);
    EXPECT_EQ(capped->particleCount(), 20u);

    ParticleEmitter* idle = NewEmitter([](ParticleEmitter& p) { p.playOnAwake = false; });
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_EQ(idle->particleCount(), 0u);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleEmitter* e = NewEmitter([](ParticleEmitter& p) {
        p.burstCount = 40;
        p.lifetime = {0.5f, 1.5f};
    });
    std::size_t last = e->particleCount();
    // Twelve steps of 0.125 s reach 1.5 s, the longest lifetime possible, so the emitter must be
    // empty afterwards.
    for (int frame = 0; frame < 12; ++frame) {  // 1.5 s
        world.Step(0.125f);
        for (const auto& p : e->particles()) {
            // The comparison is strict: a particle is removed in the very step in which its age
            // reaches its lifetime.
            EXPECT_LT(p.age, p.lifetime);
            EXPECT_GE(p.lifetime, 0.5f);
            EXPECT_LE(p.lifetime, 1.5f);
        }
        // Without looping nothing is born after the burst, so the count can only stay or fall.
        EXPECT_LE(e->particleCount(), last);
        last = e->particleCount();
        if (frame == 3) {  // 0.5 s: the shortest may be gone, the longest are not
            EXPECT_GT(e->particleCount(), 0u);
        }
    }
    EXPECT_EQ(e->particleCount(), 0u);
    EXPECT_FALSE(e->isPlaying()) << "a burst is over when its last particle is gone";
}

TEST_F(ParticleTest, DirectionsStayInTheConeAroundTheEmittersDirection) {
    struct Case {
        float direction, spread, emitterTurn, lowest, highest;
    };
    // The spread is the full width of the cone, half to each side, and the emitter's own turn is
    // added. Direction 30 with spread 40 covers 10 to 50 degrees; a turn of 90 shifts that to 100
    // to 140.
    for (const Case c : {Case{30.f, 40.f, 0.f, 10.f, 50.f}, Case{30.f, 40.f, 90.f, 100.f, 140.f},
                         Case{-90.f, 10.f, 0.f, -95.f, -85.f}}) {
        ParticleEmitter* e = NewEmitter([&](ParticleEmitter& p) {
            p.burstCount = 400;
            p.direction = c.direction;
            p.spreadDegrees = c.spread;
            // Equal ends turn a range into a fixed value, so the length of each velocity is known
            // to be 2.
            p.speed = {2.f, 2.f};
            p.transform().SetLocalEulerZ(c.emitterTurn);
        });
        float lo = 1e9f, hi = -1e9f;
        // The particles are read before any step, so these are the velocities they were born with.
        for (const auto& p : e->particles()) {
            const float a = AngleOf(p.velocity);
            EXPECT_NEAR(std::hypot(p.velocity.x, p.velocity.y), 2.f, 1e-4f);
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        EXPECT_GE(lo, c.lowest - 1e-3f);
        EXPECT_LE(hi, c.highest + 1e-3f);
        // 400 draws fill the cone: its edges are nearly reached.
        EXPECT_LT(lo, c.lowest + 0.1f * c.spread);
        // For even draws, the chance that 400 of them all miss the outer tenth of the cone is 0.9
        // to the power 400, practically zero. A cone that is too narrow fails here, one that is
        // too wide fails above.
        EXPECT_GT(hi, c.highest - 0.1f * c.spread);
    }
}

TEST_F(ParticleTest, SizeAndColourGoFromStartToEndOverTheLife) {
    ParticleEmitter* e = NewEmitter([](ParticleEmitter& p) {
        p.burstCount = 5;
        p.lifetime = {2.f, 2.f};
        p.startSize = 1.f;
        p.endSize = 3.f;
        p.startColor = {1.f, 0.f, 0.f, 1.f};
        p.endColor = {0.f, 0.f, 1.f, 0.f};
    });
    for (const auto& p : e->particles()) {
        EXPECT_EQ(p.size, 1.f);
        EXPECT_EQ(p.color, (Color{1.f, 0.f, 0.f, 1.f}));
    }
    // One second is half of the fixed 2 s lifetime, so each value should be midway: size (1 + 3) /
    // 2 = 2, and red, blue and alpha 0.5.
    Run(1.f);
    ASSERT_EQ(e->particleCount(), 5u);
    for (const auto& p : e->particles()) {
        EXPECT_NEAR(p.size, 2.f, 1e-5f);
        EXPECT_NEAR(p.color.r, 0.5f, 1e-5f);
        EXPECT_NEAR(p.color.b, 0.5f, 1e-5f);
        EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
    }
}

TEST_F(ParticleTest, GravityAndSpinActOverTime) {
    ParticleEmitter* e = NewEmitter([](ParticleEmitter& p) {
        p.burstCount = 1;
        p.lifetime = {5.f, 5.f};
        p.direction = 0.f;
        p.speed = {3.f, 3.f};
        p.gravity = {0.f, -10.f};
        p.angularVelocity = {90.f, 90.f};
    });
    Run(1.f);
    ASSERT_EQ(e->particleCount(), 1u);
    const auto& p = e->particles()[0];
    EXPECT_NEAR(p.velocity.x, 3.f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, -10.f, 1e-4f);
    EXPECT_NEAR(p.position.x, 3.f, 1e-4f);
    // The exact fall is 5 units, but stepping in eighths gives 4.375 or 5.625, depending on
    // whether position or velocity is updated first. The loose bound accepts both.
    EXPECT_LT(p.position.y, -4.f);
    EXPECT_NEAR(p.rotation, 90.f, 1e-4f);
}

TEST_F(ParticleTest, ATimeScaleOfZeroFreezesParticles) {
    ParticleEmitter* e = NewEmitter([](ParticleEmitter& p) {
        p.burstCount = 10;
        p.speed = {1.f, 2.f};
        p.spreadDegrees = 360.f;
    });
    world.Step(0.125f);
    // This is a copy, not a reference, so it keeps the old state while the emitter steps on.
    const auto before = e->particles();
    Time::SetTimeScale(0.f);
    Run(3.f);
    ASSERT_EQ(e->particleCount(), before.size()) << "none died while paused";
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Exact equality is intended: with no scaled time passing, not even a rounding error may
        // be added.
        EXPECT_EQ(e->particles()[i].position, before[i].position);
        EXPECT_EQ(e->particles()[i].age, before[i].age);
    }
}

TEST_F(ParticleTest, LoopingEmitterEmitsAtItsRateUntilStopped) {
    ParticleEmitter* e = NewEmitter([](ParticleEmitter& p) {
        p.burstCount = 0;
        p.loop = true;
        p.rate = 10.f;
        // The lifetime is far longer than the test, so the count shows births alone.
        p.lifetime = {100.f, 100.f};
    });
    EXPECT_TRUE(e->isPlaying());
    Run(1.f, 0.25f);
    // 10 per second at 0.25 s is 2.5 per step. Dropping the fraction each time would give 8 after
    // four steps; in the next run, at 0.625 per step, it would give none at all.
    EXPECT_EQ(e->particleCount(), 10u);
    Run(1.f, 0.0625f);
    EXPECT_EQ(e->particleCount(), 20u) << "fractions of a particle add up across frames";

    e->Stop();
    EXPECT_FALSE(e->isPlaying());
    Run(1.f);
    EXPECT_EQ(e->particleCount(), 20u) << "no more are born, the living live on";
    // Passing true also removes the living particles, which the plain Stop above leaves alone.
    e->Stop(true);
    EXPECT_EQ(e->particleCount(), 0u);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindLocalOnesFollow) {
    auto make = [&](bool world) {
        return NewEmitter([world](ParticleEmitter& p) {
            p.burstCount = 1;
            // With no speed of their own, a change in the reported position can come from the
            // emitter's transform alone.
            p.speed = {0.f, 0.f};
            p.lifetime = {10.f, 10.f};
            p.simulateInWorldSpace = world;
            p.transform().SetPosition({2.f, 1.f, 0.f});
        });
    };
    ParticleEmitter* inWorld = make(true);
    ParticleEmitter* local = make(false);
    // Both modes agree at birth; the difference shows once the emitter has moved.
    EXPECT_EQ(inWorld->WorldPosition(inWorld->particles()[0]), glm::vec2(2.f, 1.f));
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), glm::vec2(2.f, 1.f));

    inWorld->transform().SetPosition({5.f, 5.f, 0.f});
    local->transform().SetPosition({5.f, 5.f, 0.f});
    world.Step(0.125f);
    EXPECT_EQ(inWorld->WorldPosition(inWorld->particles()[0]), glm::vec2(2.f, 1.f));
    // The stored position is relative to the emitter and is converted on request, so it follows
    // the new place.
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), glm::vec2(5.f, 5.f));
}

TEST_F(ParticleTest, TheSameSeedReplaysTheSameParticles) {
    auto runWithSeed = [&](std::uint64_t seed) {
        // Seeding must come before the emitter is made, because the burst draws its random values
        // on activation.
        Random::InitState(seed);
        ParticleEmitter* e = NewEmitter([](ParticleEmitter& p) {
            p.burstCount = 30;
            p.loop = true;
            p.rate = 20.f;
            p.spreadDegrees = 120.f;
            p.speed = {1.f, 4.f};
            p.lifetime = {0.5f, 2.f};
            p.startRotation = {0.f, 360.f};
            p.gravity = {0.f, -3.f};
        });
        Run(1.5f);
        std::vector<ParticleEmitter::Particle> out = e->particles();
        // The old emitter has to be gone before the next run. It loops, so it would keep drawing
        // from the same random sequence and shift the values the next emitter gets. The
        // zero-length step completes the removal without passing time.
        Destroy(&e->gameObject());
        world.Step(0.f);
        return out;
    };
    const auto a = runWithSeed(99);
    const auto b = runWithSeed(99);
    const auto c = runWithSeed(100);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        EXPECT_EQ(a[i].rotation, b[i].rotation);
        EXPECT_EQ(a[i].lifetime, b[i].lifetime);
    }
    bool differs = a.size() != c.size();
    // If the sizes differ, the flag is already set and the loop does not start, so c is not
    // indexed past its end.
    for (std::size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].position != c[i].position;
    EXPECT_TRUE(differs) << "another seed gives other particles";
}

TEST_F(ParticleTest, SceneDataSetsEverySetting) {
    GameObject* g = GameObject::Create("Fx");
    g->SetActive(false);
    auto* e = g->AddComponent<ParticleEmitter>();
    // Shows the forms scene data may take: a range as an object with min and max, a vector as an
    // array, a colour as hex text, and whole numbers for float fields.
    const json settings = {
        {"burstCount", 7},
        {"lifetime", {{"min", 0.25}, {"max", 0.75}}},
        {"speed", {{"min", 1}, {"max", 2}}},
        {"direction", 45},
        {"spreadDegrees", 30},
        {"startSize", 0.5},
        {"endSize", 0.0},
        {"startColor", "#FF000080"},
        {"gravity", {0, -9.8}},
        {"loop", true},
        {"rate", 4},
        {"simulateInWorldSpace", false},
        {"spritePath", "Sprites/Bubble"},
    };
    for (const auto& [key, value] : settings.items()) ASSERT_TRUE(SetMember(*e, key, value).ok()) << key;
    EXPECT_EQ(e->burstCount, 7);
    EXPECT_EQ(e->lifetime.min, 0.25f);
    EXPECT_EQ(e->lifetime.max, 0.75f);
    EXPECT_EQ(e->speed.max, 2.f);
    EXPECT_EQ(e->direction, 45.f);
    EXPECT_EQ(e->startColor.r, 1.f);
    // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(e->startColor.a, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(e->gravity, glm::vec2(0.f, -9.8f));
    EXPECT_TRUE(e->loop);
    EXPECT_FALSE(e->simulateInWorldSpace);
    EXPECT_EQ(e->spritePath, "Sprites/Bubble");

    g->SetActive(true);
    // Waking the object emits the burst of 7 that was set by name, and the invoked Emit raises it
    // to 10. No step runs in between, so the rate contributes nothing.
    EXPECT_EQ(GetMember(*e, "particleCount").value(), 7);
    ASSERT_TRUE(Invoke(*e, "Emit", json::array({3})).ok());
    EXPECT_EQ(e->particleCount(), 10u);
}

}  // namespace

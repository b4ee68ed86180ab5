#pragma once
// Runtime: the engine put together. It owns the world and every subsystem manager, makes them the
// current ones, and hooks each into its point of the frame (see World.h for the order). The game, the
// headless runner, the driver and whole-engine tests all run on one of these.

#include <cstdint>

#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class Runtime {
public:
    static constexpr float kHeadlessFrame = 1.f / 60.f;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // One frame of `unscaledDelta` real seconds.
    void Step(float unscaledDelta) { world.Step(unscaledDelta); }
    // Headless frames: exactly 1/60 s each.
    void StepFrames(int frames);

    // Member order is construction order: the world first, torn down last.
    World world;
    tween::TweenManager tweens;
    PhysicsWorld2D physics;
    AudioDevice audio;
    SceneManager scenes{world};
    // Builds the frame's draw list at the render point while renderer.buildEveryFrame() is set (a
    // window draws every frame; headless runs skip it unless a screenshot asks).
    WorldRenderer renderer{world};
};

}  // namespace engine

/*
 * Registers each manager as the current one and hooks it into its phase of the frame, so advancing
 * the world drives them all. The hooks capture this, which stays valid because a Runtime cannot be
 * copied or moved.
 */
#include "engine/runtime/Runtime.h"

#include "engine/core/MainThreadDispatcher.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"

namespace engine {

Runtime::Runtime() {
    tween::TweenManager::SetCurrent(&tweens);
    PhysicsWorld2D::SetCurrent(&physics);
    AudioDevice::SetCurrent(&audio);
    WorldRenderer::SetCurrent(&renderer);
    world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
    world.AddHook(FramePhase::Dispatch, [] { MainThreadDispatcher::RunPending(); });
    world.AddHook(FramePhase::FixedStep, [this] { physics.Step(); });
    // Audio gets unscaled time alone, so a time scale of 0 does not hold back its updates; tweens
    // receive both clocks.
    world.AddHook(FramePhase::Tweens, [this] {
        tweens.Update(Time::deltaTime(), Time::unscaledDeltaTime());
        audio.Update(Time::unscaledDeltaTime());
    });
    world.AddHook(FramePhase::Destroyed, [this] { tweens.DropOrphans(); });
    world.AddHook(FramePhase::SceneLoads, [this] { scenes.ProcessPending(); });
    world.AddHook(FramePhase::Render, [this] {
        if (renderer.buildEveryFrame()) renderer.Build();
    });
}

Runtime::~Runtime() {
    // Objects go first, while the managers their OnDisable and OnDestroy talk to still exist.
    world.Clear();
    // Cleared only while it still points here, so a renderer made current since then stays
    // current.
    if (WorldRenderer::Current() == &renderer) WorldRenderer::SetCurrent(nullptr);
    if (AudioDevice::Current() == &audio) AudioDevice::SetCurrent(nullptr);
    if (PhysicsWorld2D::Current() == &physics) PhysicsWorld2D::SetCurrent(nullptr);
    tween::TweenManager::SetCurrent(nullptr);
}

void Runtime::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kHeadlessFrame);
}

}  // namespace engine

/*
 * Builds and tears down one play around process-wide state, which is reset on both sides of the
 * session's life.
 */
#include "game/autoplay/HeadlessSession.h"

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/services/AdsvertMachine.h"
#include "game/services/LocalServices.h"
#include "game/stage/SingletonRegistry.h"
#include "game/state/CommonDefine.h"

namespace game {

namespace {

void ResetAppState() {
    SingletonRegistry::ResetAll();
    CommonDefine::ResetEvents();
    engine::Input::Reset();
    engine::Time::Reset();
}

}  // namespace

HeadlessSession::HeadlessSession(std::uint64_t seed) {
    // Comes before the runtime exists, so the reset cannot wipe anything this session sets up.
    ResetAppState();
    _runtime = std::make_unique<engine::Runtime>();
    _ready = _runtime->scenes.LoadBuildList();
    engine::Random::InitState(seed);
    _services = std::make_unique<LocalServices>(_runtime->world, LocalServices::Kind::Headless);
    AdsvertMachine::CreateSelf();
}

HeadlessSession::~HeadlessSession() {
    _input.ReleaseAll();
    // The services hook into the runtime's world: they go first.
    _services.reset();
    _runtime.reset();
    // Comes last, so app-wide state touched while the services and runtime are being destroyed is
    // cleared too.
    ResetAppState();
}

}  // namespace game

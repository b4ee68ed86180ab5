#include "game/stage/BehaviourWithInit.h"

namespace game {

void BehaviourWithInit::InitIfNeeded() {
    if (_isInitialized) return;
    // Marked before the hook runs, so an Init that (directly or through a lookup) asks again cannot
    // run itself a second time.
    _isInitialized = true;
    Init();
}

void BehaviourWithInit::Reflect(engine::TypeInfo<BehaviourWithInit>& t) {
    t.Field("_isInitialized", &BehaviourWithInit::_isInitialized)
        .Method("InitIfNeeded", &BehaviourWithInit::InitIfNeeded)
        .Method("Init", [](BehaviourWithInit& b) { b.Init(); });
}

FINBITE_REGISTER_COMPONENT(BehaviourWithInit)

}  // namespace game

#pragma once
// BehaviourWithInit: a behaviour with a one-time initialisation hook, Init(), that runs the first time
// someone asks for it through InitIfNeeded() (the per-scene hubs are initialised by the first lookup
// after their scene loads, whoever makes it) and never again for the same component.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class BehaviourWithInit : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<BehaviourWithInit>& t);

    // Runs Init() if it has not run on this component yet.
    void InitIfNeeded();
    bool IsInitialized() const { return _isInitialized; }

protected:
    // The one-time hook.
    virtual void Init() {}
    // The creation step; the engine runs it when the component is created.
    void Awake() override {}

private:
    bool _isInitialized = false;
};

}  // namespace game

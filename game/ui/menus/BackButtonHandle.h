#pragma once
// BackButtonHandle: what the device's back key does for one panel. A panel with a handler joins the
// back-key queue of the ads and analytics facade while it is enabled; the back key addresses the last
// panel in the queue, so one press closes the panel opened most recently, and the next press the one
// below it. The handler that acts leaves the queue (until it is enabled again or re-arms itself with
// ActiveCallback) and runs its scene-configured Event.
//
// Every handler checks the key each frame, but one press acts once: a handler that takes over the last
// place in the same frame (because the one after it just left) waits for the next press.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventDelegate.h"

namespace game {

class BackButtonHandle : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<BackButtonHandle>& t);

    // What the back key does for this object.
    std::vector<engine::EventDelegate> Event;

    // Puts the object back at the end of the queue unless it is in it.
    void ActiveCallback();

    // Forgets the press already acted on (tests start each case from a fresh app).
    static void ResetPress() { s_actedFrame = -1; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    static inline std::int64_t s_actedFrame = -1;
};

}  // namespace game

#pragma once
// ConsentManager: the consent step of the start-up chain, added to the facade's object. It asks the
// consent service to update what it knows and, when an answer is needed, to show its form; the outcome
// may be set on any thread, and the per-frame step picks it up on the main thread, logs it, switches
// the component off and hands `false` to the continuation. When the service succeeds but says ads may
// not be requested, no outcome is set and the chain stops there.

#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class ConsentManager : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<ConsentManager>& t);

    enum class LoadType { None = 0, UpdateFailed = 1, GatheringFailed = 2, Gathered = 3 };

    std::function<void(bool)> CallBackDone;

    // Starts the step; `action` runs once, on the main thread, whatever the outcome.
    void CheckConsentForm(std::function<void(bool)> action);

    LoadType Outcome() const { return _LoadType->load(); }

protected:
    void Update() override;

private:
    // Shared with the service's callbacks, which may run on its threads, even after this is gone.
    std::shared_ptr<std::atomic<LoadType>> _LoadType = std::make_shared<std::atomic<LoadType>>(LoadType::None);
};

}  // namespace game

/*
 * Ties a panel's enabled state to its place in the facade's back queue and runs Event when Escape
 * is released while the panel is last. All handlers share s_actedFrame, which holds the frame of
 * the last press acted on.
 */
#include "game/ui/menus/BackButtonHandle.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/stage/IStageFacade.h"

namespace game {

namespace {

// Looked up on each use and null without a world or facade; the callers then do nothing.
IStageFacade* Facade() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<IStageFacade>() : nullptr;
}

}  // namespace

void BackButtonHandle::Awake() { engine::EventDelegate::Validate(Event, "BackButtonHandle '" + gameObject().path() + "'"); }

void BackButtonHandle::OnEnable() {
    if (IStageFacade* facade = Facade()) facade->AddToBackQueue(&gameObject());
}

void BackButtonHandle::OnDisable() {
    if (IStageFacade* facade = Facade()) facade->RemoveFromBackQueue(&gameObject());
}

void BackButtonHandle::ActiveCallback() {
    IStageFacade* facade = Facade();
    if (facade && !facade->IsInBackQueue(&gameObject())) facade->AddToBackQueue(&gameObject());
}

void BackButtonHandle::Update() {
    if (!engine::Input::GetKeyUp(engine::Key::Escape)) return;
    // One press, one panel.
    if (s_actedFrame == engine::Time::frameCount()) return;
    IStageFacade* facade = Facade();
    if (!facade || !facade->IsLastObjInQueue(&gameObject())) return;
    // The frame is marked and the queue left before Event runs. An Event that calls ActiveCallback
    // can therefore put the panel back, which a removal afterwards would undo.
    s_actedFrame = engine::Time::frameCount();
    facade->RemoveFromBackQueue(&gameObject());
    engine::EventDelegate::Execute(Event, "BackButtonHandle '" + gameObject().path() + "'");
}

void BackButtonHandle::Reflect(engine::TypeInfo<BackButtonHandle>& t) {
    t.Field("Event", &BackButtonHandle::Event);
    t.Method("ActiveCallback", &BackButtonHandle::ActiveCallback);
}

FINBITE_REGISTER_COMPONENT(BackButtonHandle)

}  // namespace game

#pragma once
// Behaviour: a component with an enabled flag and the lifecycle callbacks the frame loop delivers.
//
// Callback order (see World.h for the whole frame):
//   Awake        once, when the object is first active in the hierarchy (deferred while inactive);
//   OnEnable     each time it becomes enabled and active;
//   Start        once, before its first Update, only while enabled;
//   FixedUpdate  every fixed step (0.02 s of scaled time; none while the time scale is 0);
//   Update, LateUpdate every frame while enabled and active;
//   OnDisable    when disabled, deactivated, or before it is destroyed;
//   OnDestroy    when it is freed, if it was ever awake.
// A behaviour that is being destroyed, disabled or inactive receives none of the per-frame callbacks.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {

class Collider2D;

class Behaviour : public Component {
public:
    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Enabled, on an object active in the hierarchy, and its OnEnable has run.
    bool isActiveAndEnabled() const { return _live && !IsDestroying(); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Trigger contacts, delivered after each fixed step by the physics module. The default versions note
    // that this behaviour leaves that kind of contact alone, and the physics module calls it no more (most
    // behaviours of a fish handle none, and a crowd of touching fish has thousands of contacts a step):
    // an override must not call them.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) { _deafTo |= kDeafToEnter; }
    virtual void OnTriggerStay2D(Collider2D& /*other*/) { _deafTo |= kDeafToStay; }
    virtual void OnTriggerExit2D(Collider2D& /*other*/) { _deafTo |= kDeafToExit; }
    enum : std::uint8_t { kDeafToEnter = 1, kDeafToStay = 2, kDeafToExit = 4 };
    // Whether the default of that contact callback (kDeafTo...) has run: the class does not override it.
    bool IsDeafTo(std::uint8_t contact) const { return (_deafTo & contact) != 0; }
    // Overlay drawing, after the world and the interface are drawn (debug drawing, screen fades).
    virtual void OnOverlayGUI() {}
    // Where this behaviour's overlay sits among the others: lower values are drawn later, on top.
    // Overlays of the same depth keep hierarchy order.
    virtual int OverlayDepth() const { return 0; }

    // Runs the routine at once up to its first wait. Routines end when the object is deactivated or
    // destroyed; disabling the behaviour alone does not stop them. On an inactive object nothing starts.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& coroutine);
    void StopAllCoroutines();

    bool HasAwoken() const { return _awoken; }
    bool HasStarted() const { return _started; }

private:
    friend class World;
    friend class GameObject;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _live = false;  // OnEnable delivered and OnDisable not yet
    bool _startQueued = false;
    std::uint8_t _deafTo = 0;  // kDeafTo... bits
    std::size_t _slot = 0;  // index in the world's behaviour list
};

}  // namespace engine

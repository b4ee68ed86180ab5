#pragma once
// TweenManager: owns every top-level tween and advances them once per frame.
//
// Update(scaled, unscaled) advances each playing tween by the delta of its kind (SetUpdate). A tween
// joins at the first Update after it was created and is advanced by that whole Update's delta, so a
// tween created in a behaviour's Update moves in the same frame, and one of duration 0 shows its end
// value and completes in that frame. A tween created during an Update (from a tween callback) waits
// for the next Update. Killed tweens are dropped at the end of the Update; callbacks may create, kill,
// pause or complete any tween meanwhile, themselves included. An Update called from inside a tween
// callback is ignored.
//
// The free functions of engine::tween (To, Sequence, Kill, ...) use Current(): the manager set with
// SetCurrent, or a built-in one when none is set. The world's frame loop drives the one it sets.
// Dropping a manager drops its tweens without firing their callbacks.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/SequenceHandle.h"
#include "engine/tween/Shake.h"
#include "engine/tween/TweenHandle.h"

namespace engine::tween {

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager& Current();
    // null goes back to the built-in manager. A manager that is destroyed stops being current.
    static void SetCurrent(TweenManager* manager);

    void Update(float scaledDelta, float unscaledDelta);

    // Value tweens: from the getter's value when the tween starts (after its delay) to `end`.
    TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    TweenHandle To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
                   float duration);
    TweenHandle To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
                   float duration);
    TweenHandle To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end,
                   float duration);
    // From a given start instead of the getter's.
    TweenHandle FromTo(std::function<void(float)> set, float from, float to, float duration);
    TweenHandle FromTo(std::function<void(glm::vec2)> set, glm::vec2 from, glm::vec2 to, float duration);
    TweenHandle FromTo(std::function<void(glm::vec3)> set, glm::vec3 from, glm::vec3 to, float duration);
    TweenHandle FromTo(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to, float duration);
    TweenHandle ShakePosition(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                              float duration, glm::vec3 strength, int vibrato = 10, float randomness = 90.f,
                              bool fadeOut = true, RangeFunction random = {});
    SequenceHandle Sequence();

    // Hands a new tween to this manager (a tween type of the engine's own, say). A tween that already
    // belongs to a manager or a sequence is not added again.
    TweenHandle Add(const std::shared_ptr<TweenBase>& tween);

    // By target (the top-level tweens whose target is `target`; a tween inside a sequence goes with
    // its sequence). Each returns how many tweens it affected.
    int Kill(const Object* target, bool complete = false);
    int Pause(const Object* target);
    int Play(const Object* target);
    int KillById(std::string_view id, bool complete = false);
    void KillAll(bool complete = false);

    // Active top-level tweens (a sequence counts once), the ones waiting for their first Update included.
    int Count() const;
    // Running tweens bound to a target that is destroyed: none, between frames, unless a tween outlived
    // its object (the soak checks this).
    int OrphanCount() const;
    // Kills and drops the tweens whose target is destroyed, at once rather than at the next Update
    // (the runtime calls it after each frame's deferred destruction). Does nothing inside an Update.
    void DropOrphans();

private:
    template <class Fn>
    int ForEachRoot(Fn&& fn);
    void Compact();

    std::vector<std::shared_ptr<TweenBase>> _active;
    std::vector<std::shared_ptr<TweenBase>> _pending;    // created since the last Update began
    std::vector<std::shared_ptr<TweenBase>> _graveyard;  // kept to reuse its storage
    int _busy = 0;                                       // inside Update or a by-target operation

    static inline TweenManager* s_current = nullptr;
};

}  // namespace engine::tween

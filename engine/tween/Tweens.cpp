/*
 * Forwards the free tweening calls to the manager that TweenManager::Current() gives at the moment
 * of each call, and keeps no state of its own. The creating functions return a handle to a tween
 * which that manager owns. The killing, pausing and playing ones search that manager alone, so a
 * tween made before SetCurrent switched managers is not found by them, though its own handle still
 * reaches it.
 */
#include "engine/tween/Tweens.h"

namespace engine::tween {

// The callables come by value and are moved on, so a caller's temporary lambda and its captures
// are not copied here.
TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return TweenManager::Current().To(std::move(get), std::move(set), end, duration);
}
TweenHandle To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
               float duration) {
    return TweenManager::Current().To(std::move(get), std::move(set), end, duration);
}
TweenHandle To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
               float duration) {
    return TweenManager::Current().To(std::move(get), std::move(set), end, duration);
}
TweenHandle To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end,
               float duration) {
    return TweenManager::Current().To(std::move(get), std::move(set), end, duration);
}
TweenHandle FromTo(std::function<void(float)> set, float from, float to, float duration) {
    return TweenManager::Current().FromTo(std::move(set), from, to, duration);
}
TweenHandle FromTo(std::function<void(glm::vec2)> set, glm::vec2 from, glm::vec2 to, float duration) {
    return TweenManager::Current().FromTo(std::move(set), from, to, duration);
}
TweenHandle FromTo(std::function<void(glm::vec3)> set, glm::vec3 from, glm::vec3 to, float duration) {
    return TweenManager::Current().FromTo(std::move(set), from, to, duration);
}
TweenHandle FromTo(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to, float duration) {
    return TweenManager::Current().FromTo(std::move(set), from, to, duration);
}
TweenHandle ShakePosition(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, float duration,
                          glm::vec3 strength, int vibrato, float randomness, bool fadeOut,
                          RangeFunction random) {
    return TweenManager::Current().ShakePosition(std::move(get), std::move(set), duration, strength, vibrato,
                                                 randomness, fadeOut, std::move(random));
}
SequenceHandle Sequence() {
    return TweenManager::Current().Sequence();
}

// A null target gives 0 and touches nothing, rather than selecting the tweens that have no target.
int Kill(const Object* target, bool complete) {
    return TweenManager::Current().Kill(target, complete);
}
int Pause(const Object* target) {
    return TweenManager::Current().Pause(target);
}
int Play(const Object* target) {
    return TweenManager::Current().Play(target);
}
int KillById(std::string_view id, bool complete) {
    return TweenManager::Current().KillById(id, complete);
}
// Tweens that callbacks create during this call are left running, so the manager need not be empty
// afterwards.
void KillAll(bool complete) {
    TweenManager::Current().KillAll(complete);
}

}  // namespace engine::tween

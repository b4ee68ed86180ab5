#pragma once
// The tweening library in one include, and its free functions on the current manager
// (TweenManager::Current()).
//
//   tween::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 0.3f).SetEase(tween::Ease::InQuad);
//   tween::Sequence().Append(tween::Scale(t, 1.2f, 0.1f)).Append(tween::Scale(t, 1.f, 0.1f));
//   tween::Kill(&transform);
//
// New value tweens ease with OutQuad (kDefaultEase) unless told otherwise; sequences and shakes play
// linearly. A tween of duration 0 shows its end value and completes at its first manager Update.

#include <functional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/Shake.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenBase.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenHandle To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
               float duration);
TweenHandle To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
               float duration);
TweenHandle To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end,
               float duration);
TweenHandle FromTo(std::function<void(float)> set, float from, float to, float duration);
TweenHandle FromTo(std::function<void(glm::vec2)> set, glm::vec2 from, glm::vec2 to, float duration);
TweenHandle FromTo(std::function<void(glm::vec3)> set, glm::vec3 from, glm::vec3 to, float duration);
TweenHandle FromTo(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to, float duration);
TweenHandle ShakePosition(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, float duration,
                          glm::vec3 strength, int vibrato = 10, float randomness = 90.f, bool fadeOut = true,
                          RangeFunction random = {});
SequenceHandle Sequence();

int Kill(const Object* target, bool complete = false);
int Pause(const Object* target);
int Play(const Object* target);
int KillById(std::string_view id, bool complete = false);
void KillAll(bool complete = false);

}  // namespace engine::tween

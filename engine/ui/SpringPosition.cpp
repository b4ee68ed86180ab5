#include "engine/ui/SpringPosition.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/time/Time.h"
#include "engine/ui/UIMath.h"

namespace engine {

namespace {
// Closer than this the spring always snaps, however short its first distance was.
constexpr float kMinThreshold = 1e-4f;
}  // namespace

void SpringPosition::Reflect(TypeInfo<SpringPosition>& t) {
    t.Field("target", &SpringPosition::target)
        .Field("strength", &SpringPosition::strength)
        .Field("ignoreTimeScale", &SpringPosition::ignoreTimeScale);
}
FINBITE_REGISTER_COMPONENT(SpringPosition)

SpringPosition* SpringPosition::Begin(GameObject& go, glm::vec3 position, float springStrength) {
    auto* sp = go.GetComponent<SpringPosition>();
    if (!sp) sp = go.AddComponent<SpringPosition>();
    sp->target = position;
    sp->strength = springStrength;
    sp->_threshold = 0.f;
    sp->SetEnabled(true);
    return sp;
}

void SpringPosition::Update() {
    const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    Transform& t = transform();
    const glm::vec3 now = t.localPosition();
    if (_threshold == 0.f) _threshold = std::max(glm::distance(now, target) * 0.001f, kMinThreshold);
    const glm::vec3 next = UIMath::SpringLerp(now, target, strength, dt);
    if (glm::distance(next, target) <= _threshold) {
        t.SetLocalPosition(target);
        SetEnabled(false);
        // Taken out first: the callback may start a new spring and set a new callback.
        std::function<void()> done = onFinished;
        if (done) done();
        return;
    }
    t.SetLocalPosition(next);
}

}  // namespace engine

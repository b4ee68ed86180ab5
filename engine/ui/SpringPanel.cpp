/*
 * Moves a panel a spring step per Update until it is near enough to snap onto the target, then
 * disables itself and reports the end.
 */
#include "engine/ui/SpringPanel.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/time/Time.h"
#include "engine/ui/UIMath.h"
#include "engine/ui/UIPanel.h"

namespace engine {

namespace {
// Floor for the snap distance: a start 200 units away snaps at 0.2, one 0.5 away at 0.001 instead
// of 0.0005.
constexpr float kMinThreshold = 1e-3f;
}  // namespace

void SpringPanel::Reflect(TypeInfo<SpringPanel>& t) {
    t.Field("target", &SpringPanel::target).Field("strength", &SpringPanel::strength);
}
FINBITE_REGISTER_COMPONENT(SpringPanel)

SpringPanel* SpringPanel::Begin(GameObject& panelObject, glm::vec3 position, float springStrength) {
    auto* sp = panelObject.GetComponent<SpringPanel>();
    if (!sp) sp = panelObject.AddComponent<SpringPanel>();
    sp->target = position;
    sp->strength = springStrength;
    // Zero makes the next Update measure the distance anew, even if the component was already
    // enabled. onFinished is kept from the previous run.
    sp->_threshold = 0.f;
    sp->SetEnabled(true);
    return sp;
}

void SpringPanel::MoveTo(glm::vec3 local) {
    if (UIPanel* p = GetComponent<UIPanel>())
        p->MoveKeepingClip(local);
    else
        transform().SetLocalPosition(local);
}

void SpringPanel::Update() {
    const glm::vec3 now = transform().localPosition();
    if (_threshold == 0.f) _threshold = std::max(glm::distance(now, target) * 0.001f, kMinThreshold);
    const glm::vec3 next = UIMath::SpringLerp(now, target, strength, Time::unscaledDeltaTime());
    if (glm::distance(next, target) <= _threshold) {
        MoveTo(target);
        // Disabled before the callback, so a callback that calls Begin leaves the new spring
        // running.
        SetEnabled(false);
        std::function<void()> done = onFinished;
        if (done) done();
        return;
    }
    MoveTo(next);
}

}  // namespace engine

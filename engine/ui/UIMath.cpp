/*
 * Computes exponential easing steps, the joint box of a widget tree, and direction changes between
 * a transform and its parent. The spring overloads all take their share of the distance from
 * SpringFactor, so they stop and cap alike. The box functions walk the object tree through
 * Collect, which grows one box in the target's local space. Nothing is kept between calls;
 * SpringDampen's caller holds the remaining travel.
 */
#include "engine/ui/UIMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIWidget.h"

namespace engine {

namespace {

// The fraction of the way a spring covers in one step.
float SpringFactor(float strength, float deltaTime) {
    // Negated comparisons so that NaN also gives 0; a zero or negative step or strength moves
    // nothing.
    if (!(deltaTime > 0.f) || !(strength > 0.f)) return 0.f;
    // Strength 10 over 0.1 s gives 1 - exp(-1), about 0.63: a move from 0 to 100 lands near 63.
    return 1.f - std::exp(-strength * std::min(deltaTime, 1.f));
}

// Widens `box` by the corners of every active, enabled widget on `g` (if `own`) and below it.
void Collect(const GameObject& g, const Affine2D& toRelative, Bounds& box, bool& any, bool own) {
    // An inactive object ends the walk for its whole subtree, even when `own` is false.
    if (!g.activeInHierarchy()) return;
    if (own) {
        for (UIWidget* w : g.GetComponents<UIWidget>()) {
            if (!w->isActiveAndEnabled()) continue;
            const Affine2D m = toRelative * w->transform().localToWorldMatrix();
            for (const glm::vec3& corner : w->localCorners()) {
                const glm::vec3 p = m.Apply(corner);
                // The first corner starts the box, so whatever a default Bounds covers never gets
                // in.
                if (!any) {
                    box = Bounds{p, glm::vec3(0.f)};
                    any = true;
                } else {
                    box.Encapsulate(p);
                }
            }
        }
    }
    // Children pass true: leaving out own widgets applies to the top object only.
    for (const auto& child : g.children()) Collect(*child, toRelative, box, any, true);
}

}  // namespace

float UIMath::SpringLerp(float from, float to, float strength, float deltaTime) {
    return from + (to - from) * SpringFactor(strength, deltaTime);
}

glm::vec2 UIMath::SpringLerp(glm::vec2 from, glm::vec2 to, float strength, float deltaTime) {
    return from + (to - from) * SpringFactor(strength, deltaTime);
}

glm::vec3 UIMath::SpringLerp(glm::vec3 from, glm::vec3 to, float strength, float deltaTime) {
    return from + (to - from) * SpringFactor(strength, deltaTime);
}

glm::vec3 UIMath::SpringDampen(glm::vec3& remaining, float strength, float deltaTime) {
    // With 100 remaining and a factor of 0.63, this returns 63 and leaves 37 for later calls.
    const glm::vec3 step = remaining * SpringFactor(strength, deltaTime);
    remaining -= step;
    return step;
}

glm::vec2 UIMath::SpringDampen(glm::vec2& remaining, float strength, float deltaTime) {
    const glm::vec2 step = remaining * SpringFactor(strength, deltaTime);
    remaining -= step;
    return step;
}

Bounds UIMath::CalculateRelativeBounds(const Transform& relativeTo, const Transform& content) {
    if (std::optional<Bounds> box = WidgetBounds(relativeTo, content)) return *box;
    return Bounds{relativeTo.InverseTransformPoint(content.position()), glm::vec3(0.f)};
}

std::optional<Bounds> UIMath::WidgetBounds(const Transform& relativeTo, const Transform& content,
                                           bool includeOwn) {
    const Affine2D toRelative = relativeTo.worldToLocalMatrix();
    Bounds box;
    bool any = false;
    Collect(content.gameObject(), toRelative, box, any, includeOwn);
    if (!any) return std::nullopt;
    return box;
}

glm::vec3 UIMath::LocalVectorToParent(const Transform& t, glm::vec3 localVector) {
    // World space links the two matrices; for a root it already is the answer.
    const glm::vec3 world = t.localToWorldMatrix().ApplyVector(localVector);
    const Transform* p = t.parent();
    return p ? p->worldToLocalMatrix().ApplyVector(world) : world;
}

glm::vec3 UIMath::ParentVectorToLocal(const Transform& t, glm::vec3 parentVector) {
    const Transform* p = t.parent();
    const glm::vec3 world = p ? p->localToWorldMatrix().ApplyVector(parentVector) : parentVector;
    return t.worldToLocalMatrix().ApplyVector(world);
}

}  // namespace engine

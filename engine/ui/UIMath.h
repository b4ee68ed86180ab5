#pragma once
// UIMath: the small pieces of arithmetic the interface shares: frame-rate independent springs, and the
// box around a group of widgets as seen from another object.

#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Bounds.h"

namespace engine {

class Transform;

class UIMath {
public:
    // Moves `from` towards `to` as a critically damped spring of `strength` would in `deltaTime` seconds:
    // the remaining distance shrinks by exp(-strength * deltaTime), so ten frames of 0.01 s land exactly
    // where one of 0.1 s does. A step longer than one second counts as one second.
    static float SpringLerp(float from, float to, float strength, float deltaTime);
    static glm::vec2 SpringLerp(glm::vec2 from, glm::vec2 to, float strength, float deltaTime);
    static glm::vec3 SpringLerp(glm::vec3 from, glm::vec3 to, float strength, float deltaTime);

    // Momentum that dies away: `remaining` is the travel still to come. Returns the part of it covered in
    // `deltaTime` at `strength` and takes that part off `remaining`, so the steps of a glide add up to the
    // momentum it started with.
    static glm::vec3 SpringDampen(glm::vec3& remaining, float strength, float deltaTime);
    static glm::vec2 SpringDampen(glm::vec2& remaining, float strength, float deltaTime);

    // The box, in `relativeTo`'s local space, around every active, enabled widget under `content` (its
    // own widgets included). Without any widget, an empty box at `content`'s position.
    static Bounds CalculateRelativeBounds(const Transform& relativeTo, const Transform& content);
    // The same, with nothing when there is no widget; without `includeOwn` the widgets on `content`'s own
    // object are left out (a scroll view's background is not part of what it scrolls).
    static std::optional<Bounds> WidgetBounds(const Transform& relativeTo, const Transform& content,
                                              bool includeOwn = true);

    // A direction given in `t`'s local space, expressed in its parent's local space (world space for a root).
    static glm::vec3 LocalVectorToParent(const Transform& t, glm::vec3 localVector);
    // The reverse: a direction in the parent's space (world for a root) in `t`'s local space.
    static glm::vec3 ParentVectorToLocal(const Transform& t, glm::vec3 parentVector);
};

}  // namespace engine

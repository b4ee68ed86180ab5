#pragma once
// DrawColliderGizmos: outlines a box of _drawSize around its object, as a layout aid. It draws in the
// debug overlay only, and only while gizmos are switched on (off by default), so the game itself never
// shows it.

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Reflection.h"

namespace game {

class DrawColliderGizmos : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<DrawColliderGizmos>& t);

    static constexpr engine::Color OutlineColor{0.f, 1.f, 0.f, 1.f};
    // Thickness of the outline's sides, in screen pixels.
    static constexpr float LineWidth = 2.f;

    // The overlay switch shared by every gizmo of the app.
    static bool GizmosVisible() { return s_gizmosVisible; }
    static void SetGizmosVisible(bool value) { s_gizmosVisible = value; }
    // Back to a fresh app's state (tests).
    static void ResetGizmosVisible() { s_gizmosVisible = false; }

private:
    // World size of the outlined box, centred on the object (z is not drawn).
    glm::vec3 _drawSize{1.f, 1.f, 1.f};

protected:
    void OnOverlayGUI() override;

private:
    static inline bool s_gizmosVisible = false;
};

}  // namespace game

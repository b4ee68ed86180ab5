#pragma once
// Camera: an orthographic view of the world. It looks along +z from its transform's position, turned
// by the transform's rotation about z; the transform's scale does not change what it sees. The view is
// 2 * orthographicSize world units high and aspect() times that wide, and fills the whole screen.
// Only what lies between nearClipPlane and farClipPlane in front of it (in z) is in view.
//
// Coordinates:
//   screen    pixels from the bottom-left corner of the screen (Screen::width() x Screen::height());
//   viewport  0..1 across the view, (0, 0) bottom-left;
//   world     world units.
// The z of a screen or viewport point is the distance in front of the camera: ScreenToWorldPoint
// gives camera z + screen.z, WorldToScreenPoint gives world z - camera z. A fixed aspect that differs
// from the screen's stretches the view to fill the screen.
//
// Cameras draw in order of depth, lowest first; Camera::main() is the first enabled camera tagged
// "MainCamera", in creation (scene-file) order.

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/render/Bounds.h"

namespace engine {

template <class T>
class TypeInfo;

class Camera final : public Behaviour {
public:
    static void Reflect(TypeInfo<Camera>& t);
    ~Camera() override;

    float orthographicSize = 5.f;  // half the view height, in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    float depth = 0.f;  // draw order: lower first

    // Width over height: the fixed value if one is set, else the screen's.
    float aspect() const;
    // A positive value fixes the aspect; zero, a negative or a non-finite value follows the screen again.
    void SetAspect(float aspect);
    void ResetAspect() { _fixedAspect = 0.f; }
    bool hasFixedAspect() const { return _fixedAspect > 0.f; }

    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    glm::vec3 ScreenToViewportPoint(glm::vec3 screen) const;
    glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;

    // What the camera sees, taken from its current transform, for testing many boxes against it.
    struct View {
        glm::vec2 center{0.f};
        glm::vec2 halfSize{0.f};  // half the width and height
        float cos = 1.f, sin = 0.f;  // of the camera's rotation
        float nearZ = 0.f, farZ = 0.f;  // world z range in view

        // True if the box overlaps the view (edges count); exact for a turned camera too.
        bool Overlaps(const Bounds& box) const;
    };
    View view() const;
    // The world box around the view (the view itself when the camera is not turned).
    Bounds viewBounds() const;

    // The first enabled camera tagged "MainCamera" in the current world, or null.
    static Camera* main();
    // The enabled cameras of the current world, by depth (ties in creation order).
    static std::vector<Camera*> allCameras();
    // True if the box overlaps the view of any enabled camera of the current world.
    static bool InViewOfAny(const Bounds& box);

    void OnEnable() override;
    void OnDisable() override;

private:
    float _fixedAspect = 0.f;
};

}  // namespace engine

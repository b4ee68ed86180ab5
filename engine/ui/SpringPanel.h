#pragma once
// SpringPanel: springs a panel's local position to `target` on real time, keeping its clip region in place
// on screen (UIPanel::MoveKeepingClip), so the panel's content appears to slide under a fixed window.
// Scroll views use it to spring back inside their bounds and to centre a child. It stops itself within a
// thousandth of the distance it started from, lands exactly on the target and calls onFinished.

#include <functional>

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

template <class T>
class TypeInfo;
class GameObject;

class SpringPanel : public Behaviour {
public:
    static void Reflect(TypeInfo<SpringPanel>& t);

    glm::vec3 target{0.f};
    float strength = 10.f;
    std::function<void()> onFinished;

    // Reuses (or adds) the object's SpringPanel and starts it towards `position`.
    static SpringPanel* Begin(GameObject& panelObject, glm::vec3 position, float strength);

    void OnEnable() override { _threshold = 0.f; }
    void Update() override;

private:
    void MoveTo(glm::vec3 local);
    float _threshold = 0.f;
};

}  // namespace engine

#pragma once
// Instantiate: a deep copy of an object tree (a prefab template or any live object).
//
// The copy has the original's names (as they are, with nothing appended), tags, layers, activeSelf flags,
// children in order, and every component by its registered type with all its registered fields (not
// properties) and, for a Behaviour, its enabled flag. References that point into the original tree (to an
// object, a transform or a component, in any field, inside lists and records at any depth) point to the
// matching part of the copy; references to anything outside it stay as they are.
//
// Placement: with a parent, the copy keeps the original's local position, rotation and scale under
// it; without one it becomes a root of the active scene at the original's world position, rotation
// and lossy scale. The position variant then moves the copy's root to a world position and rotation.
//
// The whole copy is built before any of it wakes: its behaviours get Awake and OnEnable only once
// every object, component and re-pointed reference is in place (an inactive copy waits for its
// activation). Inside a scene load the copy wakes with the rest of the load.
//
// Not copied, with an error line for the first two: a component whose type is not registered (the
// copy goes without it, and references to it keep pointing at the original's); and everything of an
// original that is being destroyed (the call returns nullptr). Objects and components of the tree
// that are being destroyed are left out of the copy without a line.

#include <type_traits>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, glm::vec3 position, float eulerZ,
                        Transform* parent = nullptr);

namespace detail {
Component* InstantiateComponent(const Component& original, Transform* parent);
Component* InstantiateComponent(const Component& original, glm::vec3 position, float eulerZ,
                                Transform* parent);
}  // namespace detail

// Copies the component's object tree and returns the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& component, Transform* parent = nullptr) {
    return static_cast<T*>(detail::InstantiateComponent(component, parent));
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& component, glm::vec3 position, float eulerZ,
                                                        Transform* parent = nullptr) {
    return static_cast<T*>(detail::InstantiateComponent(component, position, eulerZ, parent));
}

}  // namespace engine

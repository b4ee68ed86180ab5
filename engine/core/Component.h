#pragma once
// Component: a piece of behaviour or data attached to a GameObject. The object owns its components;
// a component never outlives its object.

#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    // False until the component has been added to an object (while it is being built or copied).
    bool IsAttached() const { return _gameObject != nullptr; }

private:
    friend class GameObject;
    friend class World;
    GameObject* _gameObject = nullptr;
};

}  // namespace engine

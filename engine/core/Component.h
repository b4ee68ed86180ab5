#pragma once
// Component: a piece of behaviour or data attached to a GameObject. The object owns its components;
// a component never outlives its object.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

namespace detail {
struct ComponentList;
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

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
    friend class ComponentIndex;
    GameObject* _gameObject = nullptr;
    // Where the world's index of components by type lists this one (null: not listed).
    detail::ComponentList* _indexList = nullptr;
    std::size_t _indexSlot = 0;
};

}  // namespace engine

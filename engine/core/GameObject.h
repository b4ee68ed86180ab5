#pragma once
// GameObject: a named node of a scene, with a transform and an ordered list of components it owns.
// Children are owned by their parent object; roots by their scene.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class World;

class GameObject final : public Object {
public:
    // Creates an active object in the current world: under `parent`, or as a root of the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // Creates a root object in the given scene (the scene loader builds scenes this way).
    static GameObject* CreateIn(Scene& scene, std::string name);
    static GameObject* Find(std::string_view path);  // an active object by name or path from a root

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() const { return *_transform; }
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }
    Scene* scene() const { return _scene; }
    World& world() const { return *_world; }

    // Adds a component; on an active object outside a load it is awake and enabled on return.
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        static_assert(!std::is_same_v<T, Transform>, "every object already has its transform");
        return static_cast<T*>(AddComponent(std::make_unique<T>()));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    // The first component that is a T. Answers are remembered per type until the component list
    // changes, so a lookup made every frame (every contact asks its other side for its fish) is a
    // short scan of pointers rather than a dynamic_cast of every component.
    template <class T>
    T* GetComponent() const {
        if (_lookupsVersion != _componentsVersion) {
            _lookups.clear();
            _lookupsVersion = _componentsVersion;
        }
        const std::type_info* key = &typeid(T);
        Lookup* entry = nullptr;
        for (Lookup& e : _lookups)
            if (e.type == key) {
                // A remembered component that has since been marked for destruction is looked past.
                if (!e.component || !e.component->IsDestroying()) return const_cast<T*>(static_cast<const T*>(e.found));
                entry = &e;
                break;
            }
        T* found = nullptr;
        const Component* component = nullptr;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) {
                found = t;
                component = c.get();
                break;
            }
        if (!entry) entry = &_lookups.emplace_back();
        *entry = {key, component, found};
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // Searches this object and its descendants depth first; inactive objects only if asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& ch : _children)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->_parent)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // Goes up whenever a component is added to or removed from the list, for caches built from it.
    std::uint64_t componentsVersion() const { return _componentsVersion; }
    GameObject* parentObject() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return _children; }
    // Path of names from the root ("Stage/Player/Mouth").
    std::string path() const;

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    explicit GameObject(World& world, std::string objectName);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        for (const auto& ch : _children) ch->CollectInChildren(out, includeInactive);
    }

    World* _world;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;  // the transform first
    std::uint64_t _componentsVersion = 0;
    // GetComponent's remembered answers, valid for one version of the component list.
    struct Lookup {
        const std::type_info* type = nullptr;
        const Component* component = nullptr;  // null: there is none
        const void* found = nullptr;           // the same, as the type asked for
    };
    mutable std::vector<Lookup> _lookups;
    mutable std::uint64_t _lookupsVersion = ~std::uint64_t{0};
    std::vector<std::unique_ptr<GameObject>> _children;
    mutable std::uint64_t _ordinal = 0;  // place in hierarchy order, as the world last numbered it
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _dontDestroyOnLoad = false;
};

// Component's lookups forward to its object.
inline Transform& Component::transform() const { return _gameObject->transform(); }
inline bool Component::CompareTag(std::string_view t) const { return _gameObject->CompareTag(t); }
template <class T>
T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T>
std::vector<T*> Component::GetComponents() const { return _gameObject->GetComponents<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const { return _gameObject->GetComponentInChildren<T>(includeInactive); }
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const { return _gameObject->GetComponentsInChildren<T>(includeInactive); }
template <class T>
T* Component::GetComponentInParent() const { return _gameObject->GetComponentInParent<T>(); }

}  // namespace engine

#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string objectName) : name(std::move(objectName)), _world(&world) {
    auto t = std::make_unique<Transform>();
    t->_gameObject = this;
    _transform = t.get();
    _components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children go first, then components in reverse order, the transform last.
    _children.clear();
    while (!_components.empty()) {
        _components.pop_back();
        ++_componentsVersion;  // nothing remembered may point at a freed component
    }
}

GameObject* GameObject::Create(std::string objectName, Transform* parent) {
    return World::Current().NewObject(std::move(objectName), parent);
}

GameObject* GameObject::CreateIn(Scene& scene, std::string objectName) {
    return World::Current().NewObject(std::move(objectName), nullptr, &scene);
}

namespace {

bool Live(const GameObject& g) { return g.activeInHierarchy() && !g.IsDestroying(); }

// The first active object down `path` from `from` (itself active). Several children may share a name, and
// an inactive one may stand before the active one: each is tried in order, so only active objects count.
GameObject* FindActiveBelow(GameObject& from, std::string_view path) {
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (head.empty() || head == ".") {
            path = rest;
            continue;
        }
        if (head == "..") {
            GameObject* up = from.parentObject();
            return up ? FindActiveBelow(*up, rest) : nullptr;
        }
        for (const auto& ch : from.children())
            if (ch->name == head && Live(*ch))
                if (GameObject* found = FindActiveBelow(*ch, rest)) return found;
        return nullptr;
    }
    return &from;
}

}  // namespace

GameObject* GameObject::Find(std::string_view path) {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    GameObject* found = nullptr;
    World::Current().ForEachObject([&](GameObject& g) {
        if (found || g._parent || !Live(g) || g.name != rootName) return;
        found = FindActiveBelow(g, rest);
    });
    if (!found && slash == std::string_view::npos) {
        // A bare name matches any active object of that name.
        World::Current().ForEachObject([&](GameObject& g) {
            if (!found && g.activeInHierarchy() && !g.IsDestroying() && g.name == rootName) found = &g;
        });
    }
    return found;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    if (IsDestroying()) return;
    if (value)
        _world->Activate(*this);
    else
        _world->Deactivate(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    component->_gameObject = this;
    Component* raw = component.get();
    _components.push_back(std::move(component));
    ++_componentsVersion;
    _world->OnComponentAdded(*this, *raw);
    return raw;
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* g = _parent; g; g = g->_parent) p = g->name + "/" + p;
    return p;
}

}  // namespace engine

// The engine's own classes in the reflection registry, so scene files and the driver reach them like
// any component. Added when the registry is first used rather than at static initialisation, so they
// are there however the engine is linked.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {

void ReflectBehaviour(TypeInfo<Behaviour>& t) {
    t.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
}

// The transform's values are properties, not fields: Instantiate places the copy itself (local values
// under a parent, world values at the root), and a scene file sets them through the setters.
void ReflectTransform(TypeInfo<Transform>& t) {
    t.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localEulerZ", &Transform::localEulerZ, &Transform::SetLocalEulerZ)
        .Property("eulerZ", &Transform::eulerZ, &Transform::SetEulerZ)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("parent", &Transform::parent)
        .Property("childCount", &Transform::childCount)
        .Property("siblingIndex", &Transform::GetSiblingIndex, &Transform::SetSiblingIndex)
        .Method("SetParent", [](Transform& self, Transform* parent) { return self.SetParent(parent); })
        .Method("SetParent", &Transform::SetParent)
        .Method("Translate", &Transform::Translate)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("Find", [](const Transform& self, const std::string& path) { return self.Find(path); })
        .Method("GetChild", &Transform::GetChild)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint);
}

// GameObject is not a component, but the driver and scene files address it the same way: its public
// name, tag and layer are fields; activation goes through SetActive so callbacks follow.
void ReflectGameObject(TypeInfo<GameObject>& t) {
    t.Field("name", &GameObject::name)
        .Field("tag", &GameObject::tag)
        .Field("layer", &GameObject::layer)
        .Property("activeSelf", &GameObject::activeSelf, &GameObject::SetActive)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Property("path", &GameObject::path)
        .Property("transform", [](const GameObject& g) { return &g.transform(); })
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", [](const GameObject& g, const std::string& tag) { return g.CompareTag(tag); });
}

template <class T>
void Add(std::vector<std::unique_ptr<ClassInfo>>& out, std::string name, void (*reflect)(TypeInfo<T>&)) {
    auto info = std::make_unique<TypeInfo<T>>(std::move(name));
    reflect(*info);
    ClassSlot<T>::info = info.get();
    out.push_back(std::move(info));
}

}  // namespace

void detail::AddEngineTypes(std::vector<std::unique_ptr<ClassInfo>>& out) {
    Add<Behaviour>(out, "Behaviour", &ReflectBehaviour);
    Add<Transform>(out, "Transform", &ReflectTransform);
    Add<GameObject>(out, "GameObject", &ReflectGameObject);
}

}  // namespace engine

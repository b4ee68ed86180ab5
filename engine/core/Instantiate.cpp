/*
 * Builds the copy in two passes, bracketed by the world's BeginLoad and EndLoad. CopyTree first
 * checks that the copy may be made and lists the original tree, then creates each object with its
 * fields, recording every original and its copy in a CopyMap. Only after the map is sealed does it
 * re-point references, since one may lead to a part created later. The public overloads differ in
 * the pose they pass and in whether they return the root or one wanted component.
 */
#include "engine/core/Instantiate.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct Pose {
    glm::vec3 position;
    float eulerZ;
};

// Original object, transform or component -> its copy. Trees are small, so a sorted vector beats a hash map.
class CopyMap final : public RefRemapper {
public:
    void Reserve(std::size_t n) { _pairs.reserve(n); }
    void Add(const Object* original, Object* copy) { _pairs.emplace_back(original, copy); }
    // Must follow the last Add and precede the first Find, because the binary search in Find
    // relies on this order.
    void Seal() {
        std::sort(_pairs.begin(), _pairs.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    Object* Find(const Object* original) const {
        auto it = std::lower_bound(_pairs.begin(), _pairs.end(), original,
                                   [](const auto& p, const Object* key) { return p.first < key; });
        return it != _pairs.end() && it->first == original ? it->second : nullptr;
    }
    // An object outside the copied tree has no entry and maps to itself, which is what leaves
    // outside references unchanged.
    Object* Map(Object* original) const override {
        Object* copy = Find(original);
        return copy ? copy : original;
    }

private:
    std::vector<std::pair<const Object*, Object*>> _pairs;
};

// The tree as it is before anything is copied, so a copy placed inside its own original is not
// copied into itself.
struct Node {
    const GameObject* source;
    std::size_t parent;  // index in the list; kRoot for the root
};
constexpr std::size_t kRoot = static_cast<std::size_t>(-1);

// Lists parents before their children, so CopyTree finds a parent's copy already made when it
// reaches a child. A root with children A and C, where A has a child B, gives root, A, B, C with
// parents kRoot, 0, 1, 0. A child being destroyed takes its whole subtree out of the list.
void CollectTree(const GameObject& g, std::size_t parent, std::vector<Node>& out) {
    const std::size_t self = out.size();
    out.push_back({&g, parent});
    for (const auto& child : g.children())
        if (!child->IsDestroying()) CollectTree(*child, self, out);
}

// Runs before BeginLoad, so a refusal leaves the world untouched. On success a current world
// exists, which lets CopyTree dereference it without another check.
bool CanCopy(const GameObject& original, const Transform* parent) {
    if (original.IsDestroying()) {
        Debug::LogError("Instantiate: '" + original.path() +
                        "' is destroyed or being destroyed; nothing was copied");
        return false;
    }
    World* world = World::CurrentOrNull();
    if (!world || &original.world() != world) {
        Debug::LogError("Instantiate: '" + original.path() +
                        "' belongs to another world than the current one");
        return false;
    }
    if (parent && (parent->IsDestroying() || &parent->gameObject().world() != world)) {
        Debug::LogError("Instantiate: the parent for a copy of '" + original.path() +
                        "' is being destroyed or in another world");
        return false;
    }
    return true;
}

struct Copied {
    Ref<GameObject> root;
    Ref<Component> wanted;
};

// Both members of the result stay empty when the copy is refused. `wanted` is null or a component
// of `original` itself, not of a descendant.
Copied CopyTree(const GameObject& original, Transform* parent, const std::optional<Pose>& pose,
                const Component* wanted) {
    Copied result;
    if (!CanCopy(original, parent)) return result;
    World& world = *World::CurrentOrNull();

    std::vector<Node> nodes;
    nodes.reserve(8);
    CollectTree(original, kRoot, nodes);

    CopyMap map;
    // Each node adds two entries, object and transform; the other two leave space for components.
    // This is only a reservation, and the map may grow past it.
    map.Reserve(nodes.size() * 4);
    std::vector<GameObject*> copies(nodes.size(), nullptr);
    std::vector<std::pair<Component*, const ClassInfo*>> withRefs;

    world.BeginLoad();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GameObject& source = *nodes[i].source;
        Transform* under = nodes[i].parent == kRoot ? parent : &copies[nodes[i].parent]->transform();
        GameObject* copy = GameObject::Create(source.name, under);
        copies[i] = copy;
        copy->tag = source.tag;
        copy->layer = source.layer;
        if (!source.activeSelf()) copy->SetActive(false);

        const Transform& from = source.transform();
        Transform& to = copy->transform();
        // A root copy has no parent to supply the rest of its placement, so it takes world values.
        // With unrotated, unscaled parents, an original at local x 1 under a parent at x 10 is
        // copied to x 11, where its local value would give 1.
        if (i == 0 && !parent) {
            to.SetLocalPosition(from.position());
            to.SetLocalEulerZ(from.eulerZ());
            to.SetLocalScale(from.lossyScale());
        } else {
            to.SetLocalPosition(from.localPosition());
            to.SetLocalEulerZ(from.localEulerZ());
            to.SetLocalScale(from.localScale());
        }
        // Applied last so that it overrides the position and rotation just set; the scale stays.
        // The setters take world values, so the pose holds under a parent too.
        if (i == 0 && pose) {
            to.SetPosition(pose->position);
            to.SetEulerZ(pose->eulerZ);
        }
        map.Add(&source, copy);
        map.Add(&from, &to);

        for (const auto& component : source.components()) {
            const Component& c = *component;
            // GameObject::Create has already given the copy its transform, and the values were set
            // above.
            if (&c == &from || c.IsDestroying()) continue;
            const ClassInfo* type = TypeRegistry::Lookup(typeid(c));
            if (!type || !type->creatable()) {
                Debug::LogError("Instantiate: " + detail::Demangle(typeid(c)) + " on '" + source.path() +
                                "' is not a registered component type; the copy goes without it");
                continue;
            }
            std::unique_ptr<Component> made = type->Create();
            // References copied here still point into the original tree until RemapRefs runs.
            type->CopyFields(c, *made);
            // Set before the component is attached, so the flag is already right when the
            // component can first be enabled.
            if (type->isBehaviour())
                static_cast<Behaviour&>(*made).SetEnabled(static_cast<const Behaviour&>(c).enabled());
            Component* added = copy->AddComponent(std::move(made));
            map.Add(&c, added);
            if (&c == wanted) result.wanted = Ref<Component>(added);
            // Remembers the component for the second pass, as its references may lead to objects
            // not yet copied.
            if (type->MayHoldRefs()) withRefs.emplace_back(added, type);
        }
    }
    // The component loop skips transforms, so a wanted transform is matched here. It can only be
    // the root's, because the copied tree starts at the wanted component's own object.
    if (wanted == &original.transform()) result.wanted = Ref<Component>(&copies[0]->transform());
    map.Seal();
    for (const auto& [component, type] : withRefs) type->RemapRefs(*component, map);
    result.root = Ref<GameObject>(copies[0]);
    // Ends the load only after the references are re-pointed, as this is what lets the copies
    // wake.
    world.EndLoad();
    return result;
}

}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return CopyTree(original, parent, std::nullopt, nullptr).root.get();
}

GameObject* Instantiate(const GameObject& original, glm::vec3 position, float eulerZ, Transform* parent) {
    return CopyTree(original, parent, Pose{position, eulerZ}, nullptr).root.get();
}

namespace {
// A copy that could not contain the wanted component would be left behind with nothing returned.
bool CanCopyComponent(const Component& original) {
    // A transform is never created through the registry here, so it needs no registered type. If
    // its object is being destroyed, CanCopy still refuses.
    if (&original == &original.gameObject().transform()) return true;
    if (original.IsDestroying()) {
        Debug::LogError("Instantiate: the " + detail::ClassNameOf(typeid(original)) + " on '" +
                        original.gameObject().path() + "' is being destroyed; nothing was copied");
        return false;
    }
    const ClassInfo* type = TypeRegistry::Lookup(typeid(original));
    if (!type || !type->creatable()) {
        Debug::LogError("Instantiate: " + detail::Demangle(typeid(original)) + " on '" +
                        original.gameObject().path() +
                        "' is not a registered component type; nothing was copied");
        return false;
    }
    return true;
}
}  // namespace

Component* detail::InstantiateComponent(const Component& original, Transform* parent) {
    if (!CanCopyComponent(original)) return nullptr;
    return CopyTree(original.gameObject(), parent, std::nullopt, &original).wanted.get();
}

Component* detail::InstantiateComponent(const Component& original, glm::vec3 position, float eulerZ,
                                        Transform* parent) {
    if (!CanCopyComponent(original)) return nullptr;
    return CopyTree(original.gameObject(), parent, Pose{position, eulerZ}, &original).wanted.get();
}

}  // namespace engine

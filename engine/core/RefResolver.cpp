/*
 * Turns a JSON string into a live object, and an object back into such a string. Resolve splits
 * off a component name, finds the GameObject by path and searches its components. Describe writes
 * the same form from the object's dynamic type, and gives JSON null for anything that is neither a
 * GameObject nor a component.
 */
#include "engine/core/RefResolver.h"

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

Result<Object*> ObjectPathResolver::Resolve(const json& value) {
    if (!value.is_string()) return detail::Expected("an object path", value);
    const std::string& text = value.get_ref<const std::string&>();
    if (!World::CurrentOrNull()) return Fail("no world to find '" + Clip(text) + "' in");

    // "Stage/Fish:Fish" names a component; a colon that is not followed by a component type's name is
    // part of the object's name.
    std::string_view objectPath = text;
    const ClassInfo* type = nullptr;
    // The last colon counts: in "A:B:Fish" only Fish is tried as a type, and "A:B" is the path. If
    // Fish is no component type, the whole text must name an object.
    if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        const std::string_view typeName = std::string_view(text).substr(colon + 1);
        Result<const ClassInfo*> found = TypeRegistry::Find(typeName);
        if (found && found.value()->isComponent()) {
            type = found.value();
            objectPath = std::string_view(text).substr(0, colon);
        } else if (!GameObject::Find(text)) {
            if (!found) return std::move(found).error();
            return Fail(Quoted(typeName) + " is not a component type");
        }
    }
    GameObject* g = GameObject::Find(objectPath);
    if (!g) return Fail("no active object at '" + Clip(objectPath) + "'");
    if (!type) return g;
    // IsInstance also accepts derived types, so a subclass of the named type can be the one
    // returned.
    for (const auto& c : g->components())
        if (!c->IsDestroying() && type->IsInstance(*c)) return c.get();
    return Fail(Quoted(objectPath) + " has no " + type->name() + " component");
}

json ObjectPathResolver::Describe(const Object& target) {
    if (const auto* g = dynamic_cast<const GameObject*>(&target)) return g->path();
    if (const auto* c = dynamic_cast<const Component*>(&target))
        return c->gameObject().path() + ":" + detail::ClassNameOf(typeid(target));
    return nullptr;
}

RefResolver& DefaultRefResolver() {
    static ObjectPathResolver* resolver = new ObjectPathResolver;  // never destroyed, like the registry
    return *resolver;
}

}  // namespace engine

#pragma once
// How references travel through JSON, and how a copy re-points them.
//
// A reference field holds a Ref<GameObject> or a Ref<SomeComponent>. In JSON it is whatever the
// resolver in use says it is: the scene loader resolves paths relative to the object being loaded
// ("../Limits/Left", "../Limits/Left:Fish"); the default resolver, for the driver and tools, uses
// absolute paths from a root ("Stage/Limits/Left:Fish"). JSON null is always the empty reference and
// never reaches a resolver. The type check (a Fish wanted, a Shark given) is done by the caller.

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace engine {

using json = nlohmann::json;

class Object;

class RefResolver {
public:
    virtual ~RefResolver() = default;
    // The object (a GameObject or a component) that `value` names; never null on success.
    virtual Result<Object*> Resolve(const json& value) = 0;
    // How `target` is written back, so that Resolve(Describe(x)) finds x again.
    virtual json Describe(const Object& target) = 0;
};

// Absolute object paths: "Root/Child" names a GameObject (an active one, found like GameObject::Find),
// "Root/Child:Fish" its first component of the registered type Fish.
class ObjectPathResolver final : public RefResolver {
public:
    Result<Object*> Resolve(const json& value) override;
    json Describe(const Object& target) override;
};

// The resolver used when a caller gives none (one shared ObjectPathResolver).
RefResolver& DefaultRefResolver();

// Re-points references during a copy: maps an object of the original tree to its copy and returns
// anything else unchanged.
class RefRemapper {
public:
    virtual ~RefRemapper() = default;
    virtual Object* Map(Object* original) const = 0;
};

}  // namespace engine

#pragma once
// BoxCollider2D: a rectangular trigger of `size` centred on the offset, turned, scaled and mirrored
// with the object (under a rotated parent with a non-uniform scale it becomes the matching parallelogram).

#include <glm/vec2.hpp>

#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D final : public Collider2D {
public:
    static void Reflect(TypeInfo<BoxCollider2D>& t);

    glm::vec2 size{1.f, 1.f};

    const char* typeName() const override { return "BoxCollider2D"; }

private:
    std::string BuildShape(const Affine2D& toWorld, ColliderShape2D& out) const override;
    bool SameSettingsAsBuilt() const override { return _builtSize == size && _builtOffset == offset; }

    mutable glm::vec2 _builtSize{-1.f};  // never a size a shape is built with
    mutable glm::vec2 _builtOffset{0.f};
};

}  // namespace engine

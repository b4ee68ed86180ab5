#pragma once
// Transform: position, rotation about z (degrees) and scale of an object, relative to its parent.
// The hierarchy (ordered children) lives here as views; the objects themselves are owned by their
// parent object, or by their scene when they are roots.
//
// The local-to-world map is remembered until it changes: a change of a transform's local values or of
// its parent marks it and everything below it stale (a stale transform's children are always stale
// too, so marking stops where it finds one), and the next read rebuilds it from the parent's. Each
// rebuild gets a new worldStamp, so a reader that keeps the stamp knows at a glance whether the map
// can have changed since.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

// A 2D affine map with a separate z: x' = a*x + c*y + tx, y' = b*x + d*y + ty, z' = sz*z + tz.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, sz = 1, tz = 0;
    glm::vec3 Apply(glm::vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, sz * p.z + tz}; }
    glm::vec3 ApplyVector(glm::vec3 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y, sz * v.z}; }
    Affine2D operator*(const Affine2D& r) const;
    Affine2D Inverse() const;
};

class Transform final : public Component {
public:
    glm::vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(glm::vec3 p) {
        _localPosition = p;
        MarkWorldStale();
    }
    float localEulerZ() const { return _localEulerZ; }
    void SetLocalEulerZ(float degrees) {
        _localEulerZ = degrees;
        MarkWorldStale();
    }
    glm::vec3 localScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 s) {
        _localScale = s;
        MarkWorldStale();
    }

    // World-space values, through the parent chain.
    glm::vec3 position() const;
    void SetPosition(glm::vec3 p);
    float eulerZ() const;
    void SetEulerZ(float degrees);
    // The product of the scales up the chain (sign kept, so flips show).
    glm::vec3 lossyScale() const;

    const Affine2D& localToWorldMatrix() const {
        if (_worldStale) RebuildWorld();
        return _world;
    }
    // Changes whenever the local-to-world map is rebuilt (never 0, and never the same for two rebuilds
    // of any transforms), so a stamp kept from an earlier read tells whether the map may have moved.
    std::uint64_t worldStamp() const {
        if (_worldStale) RebuildWorld();
        return _worldStamp;
    }
    Affine2D worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    glm::vec3 TransformPoint(glm::vec3 p) const { return localToWorldMatrix().Apply(p); }
    glm::vec3 InverseTransformPoint(glm::vec3 p) const { return worldToLocalMatrix().Apply(p); }
    glm::vec3 TransformDirection(glm::vec3 v) const;  // rotation only
    // The object's local x and y axes in world space, rotation only.
    glm::vec3 right() const;
    glm::vec3 up() const;
    void Translate(glm::vec3 delta) { SetPosition(position() + delta); }

    // Hierarchy.
    Transform* parent() const;
    Transform& root();
    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    // A null parent makes the object a root of its scene. Parenting under a descendant is refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Finds an object by a path of child names from here ("Body/Mouth"); ".." steps up to the parent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class World;  // re-parenting marks the map stale

    // This transform's map and every one below it must be rebuilt before they are next read.
    void MarkWorldStale() {
        if (!_worldStale) MarkSubtreeStale();
    }
    void MarkSubtreeStale();
    void RebuildWorld() const;

    glm::vec3 _localPosition{0.f};
    float _localEulerZ = 0.f;
    glm::vec3 _localScale{1.f};
    mutable Affine2D _world;
    mutable std::uint64_t _worldStamp = 0;
    mutable bool _worldStale = true;
};

}  // namespace engine

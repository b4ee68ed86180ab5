#pragma once
// SpriteRenderer: draws a sprite at its object's transform. The sprite's pivot sits at the transform's
// position; its size is its pixel size over its pixels per unit, then the transform's rotation and
// scale (the parents' included) apply. flipX / flipY mirror the picture about the pivot without
// touching the transform.
//
// Draw order: by sorting layer, then sortingOrder (higher in front). Visibility is computed headless
// too, from the bounds and the enabled cameras, so game logic that asks "is it on screen?" behaves
// the same with or without a window.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/render/Bounds.h"
#include "engine/render/Sprite.h"

namespace engine {

class Camera;
template <class T>
class TypeInfo;

class SpriteRenderer : public Behaviour {
public:
    static void Reflect(TypeInfo<SpriteRenderer>& t);

    std::shared_ptr<const Sprite> sprite;
    Color color = Color::White();  // multiplies the sprite's pixels
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";

    // The world box around the drawn sprite (for a turned one, the box around the turned rectangle);
    // without a sprite an empty box at the object's position. The box has no depth.
    Bounds bounds() const;
    // Drawn by at least one enabled camera of the current world: the renderer is enabled and active,
    // has a sprite, and its bounds overlap the camera's view.
    bool isVisible() const;
    // The same for one camera; false if that camera is not enabled.
    bool IsVisibleFrom(const Camera& camera) const;
};

}  // namespace engine

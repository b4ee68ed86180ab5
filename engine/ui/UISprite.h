#pragma once
// UISprite: a widget that draws a sprite (or, without one, a plain rectangle of its colour) over its
// rectangle, tinted by its colour and faded by its final alpha.
//
//   Simple  the sprite stretched over the rectangle.
//   Sliced  nine-sliced: `border` (left, bottom, right, top, in the sprite's pixels) keeps the corners
//           unstretched (one sprite pixel per interface unit); edges stretch along, the centre both ways
//           (or is left out without fillCenter). Borders wider than the rectangle shrink to fit.
//   Filled  a part of the sprite, `fillAmount` (0..1) of it:
//             Horizontal  from the left edge, or from the right with invert;
//             Vertical    from the bottom, or from the top with invert;
//             Radial360   a pie from the centre, starting at `fillOrigin` (the middle of that edge) and
//                         sweeping clockwise (or counter-clockwise) fillAmount x 360 degrees; the pie is cut
//                         to the rectangle, so it is a fan of triangles through the corners it passes.
//           A fill of 0 draws nothing.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/RenderList.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UIWidget.h"

namespace engine {

template <class T>
class TypeInfo;

enum class UISpriteType { Simple, Sliced, Filled };
enum class UIFillDirection { Horizontal, Vertical, Radial360 };
enum class UIFillOrigin { Bottom, Right, Top, Left };

class UISprite : public UIWidget {
public:
    static void Reflect(TypeInfo<UISprite>& t);

    std::shared_ptr<const Sprite> sprite;
    UISpriteType type = UISpriteType::Simple;
    glm::vec4 border{0.f};  // left, bottom, right, top, in sprite pixels (Sliced)
    bool fillCenter = true;
    UIFillDirection fillDirection = UIFillDirection::Horizontal;
    float fillAmount = 1.f;
    bool invert = false;
    UIFillOrigin fillOrigin = UIFillOrigin::Top;
    bool fillClockwise = true;

    // The sprite's load path (or its name for one made in code); setting loads the sprite at that path
    // (Sprite::Load), and an empty name clears it. A path that does not load leaves the sprite as it was.
    std::string spriteName() const;
    void SetSpriteName(const std::string& name);
    void SetFillAmount(float amount) { fillAmount = amount; }
    // Sizes the widget to the sprite's pixel size.
    void MakePixelPerfect();

    // The mesh in the widget's local space: positions in local units, uv 0..1 across the sprite, colour
    // the widget's. Empty indices mean consecutive quads of four vertices (as in DrawMesh).
    void BuildGeometry(std::vector<Vertex>& vertices, std::vector<int>& indices) const;

    void Draw(RenderList& out, const DrawContext& context) const override;
};

}  // namespace engine

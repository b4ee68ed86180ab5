#pragma once
// UIAnchor: keeps its object at a side or corner of the screen, or of a container widget, whatever the
// screen's shape.
//
// The anchor point is the `side` of the rectangle (the whole virtual screen of the UIRoot, or the
// container's rectangle), moved by relativeOffset times the rectangle's size and by pixelOffset screen
// pixels; the object's world position (x, y) is put there, its z kept. It is applied at the first layout
// pass (FramePhase::Late) after the anchor is enabled, and again whenever what it depends on changes: the
// screen size, the container's rectangle, or its own settings (so game code may change pixelOffset at any
// time). In between, the object may be moved freely.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class TypeInfo;
class UIWidget;

enum class UIAnchorSide { BottomLeft, Left, TopLeft, Top, TopRight, Right, BottomRight, Bottom, Center };

class UIAnchor : public Behaviour {
public:
    static void Reflect(TypeInfo<UIAnchor>& t);

    UIAnchorSide side = UIAnchorSide::Center;
    Ref<UIWidget> container;        // null: the screen
    glm::vec2 relativeOffset{0.f};  // fractions of the rectangle's size
    glm::vec2 pixelOffset{0.f};     // screen pixels

    // Puts the object in place now.
    void Apply();
    // Applies if anything it depends on changed since it was last applied; true if it did.
    bool ApplyIfChanged();

    void OnEnable() override { _applied = false; }

private:
    struct Inputs {
        int screenWidth = 0, screenHeight = 0;
        float rootHeight = 0.f;
        UIAnchorSide side = UIAnchorSide::Center;
        glm::vec2 relativeOffset{0.f}, pixelOffset{0.f};
        glm::vec4 rect{0.f};
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    bool Gather(Inputs& out) const;

    Inputs _last;
    bool _applied = false;
};

}  // namespace engine

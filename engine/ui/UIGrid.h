#pragma once
// UIGrid: lays its children out in cells, first child at the grid's own origin, then along the line
// (rightwards for Horizontal, downwards for Vertical) and line after line (downwards, or rightwards),
// `maxPerLine` cells to a line (0: one line). Cells are cellWidth x cellHeight local units; a child keeps
// its z.
//
// Inactive children take no cell unless hideInactive is off. With Alphabetic sorting the children are
// placed in name order (ties in child order) instead of child order; the hierarchy itself is not changed.
//
// The grid lays itself out when it starts, and again at the next layout pass (FramePhase::Late) after
// repositionNow is set (which it then clears), or at once with Reposition().

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace engine {

template <class T>
class TypeInfo;
class Transform;

enum class UIGridArrangement { Horizontal, Vertical };
enum class UIGridSorting { None, Alphabetic };

class UIGrid : public Behaviour {
public:
    static void Reflect(TypeInfo<UIGrid>& t);

    UIGridArrangement arrangement = UIGridArrangement::Horizontal;
    float cellWidth = 200.f;
    float cellHeight = 200.f;
    int maxPerLine = 0;
    UIGridSorting sorting = UIGridSorting::None;
    bool hideInactive = true;
    bool repositionNow = false;

    // Raised after every layout.
    Event<> onReposition;

    void Reposition();
    // The children that take cells, in placing order.
    std::vector<Transform*> GetChildList() const;

    void Start() override { Reposition(); }
};

}  // namespace engine

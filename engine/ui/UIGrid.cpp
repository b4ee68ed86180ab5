/*
 * Places the children of its object in rows or columns of equal cells by writing their local
 * positions. GetChildList decides which children take part and in what order, and Reposition turns
 * each index into a cell, then raises onReposition.
 */
#include "engine/ui/UIGrid.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

void UIGrid::Reflect(TypeInfo<UIGrid>& t) {
    RegisterEnum<UIGridArrangement>("UIGridArrangement", {{"Horizontal", UIGridArrangement::Horizontal},
                                                          {"Vertical", UIGridArrangement::Vertical}});
    RegisterEnum<UIGridSorting>("UIGridSorting",
                                {{"None", UIGridSorting::None}, {"Alphabetic", UIGridSorting::Alphabetic}});
    t.Field("arrangement", &UIGrid::arrangement)
        .Field("cellWidth", &UIGrid::cellWidth)
        .Field("cellHeight", &UIGrid::cellHeight)
        .Field("maxPerLine", &UIGrid::maxPerLine)
        .Field("sorting", &UIGrid::sorting)
        .Field("hideInactive", &UIGrid::hideInactive)
        .Field("repositionNow", &UIGrid::repositionNow)
        .Method("Reposition", &UIGrid::Reposition);
}
FINBITE_REGISTER_COMPONENT(UIGrid)

std::vector<Transform*> UIGrid::GetChildList() const {
    std::vector<Transform*> list;
    for (const auto& child : gameObject().children()) {
        if (child->IsDestroying()) continue;
        // Tests the child's own flag, so a grid under an inactive parent still gives its children
        // cells.
        if (hideInactive && !child->activeSelf()) continue;
        list.push_back(&child->transform());
    }
    if (sorting == UIGridSorting::Alphabetic)
        std::stable_sort(list.begin(), list.end(), [](const Transform* a, const Transform* b) {
            // Names compare character by character, not as numbers: "Item10" comes before "Item2".
            return a->gameObject().name < b->gameObject().name;
        });
    return list;
}

void UIGrid::Reposition() {
    // Cleared first, so a handler of onReposition can set it again and the request stays.
    repositionNow = false;
    const std::vector<Transform*> list = GetChildList();
    // Without a limit the line is as long as the list. It is zero only for an empty list, when the
    // loop does not run.
    const int perLine = maxPerLine > 0 ? maxPerLine : static_cast<int>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int index = static_cast<int>(i);
        const int along = perLine > 0 ? index % perLine : index;
        const int line = perLine > 0 ? index / perLine : 0;
        Transform& t = *list[i];
        const float z = t.localPosition().z;
        if (arrangement == UIGridArrangement::Horizontal)
            t.SetLocalPosition(
                {cellWidth * static_cast<float>(along), -cellHeight * static_cast<float>(line), z});
        else
            t.SetLocalPosition(
                {cellWidth * static_cast<float>(line), -cellHeight * static_cast<float>(along), z});
    }
    onReposition.Raise();
}

}  // namespace engine

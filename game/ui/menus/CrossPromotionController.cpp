/*
 * Steps a carousel back and forth on a timer. Awake collects the entries and subscribes to the
 * scroller; AdvanceLoop calls Advance, which asks the scroller to centre a neighbour. Advance does
 * not set CurrentTarget itself: that comes back through OnCentered, so timed steps and swipes
 * update it the same way.
 */
#include "game/ui/menus/CrossPromotionController.h"

#include "engine/ui/UIScrollView.h"

namespace game {

void CrossPromotionController::Awake() {
    // The list is rebuilt from the children in their order, replacing whatever the scene stored in
    // it.
    ListGames.clear();
    for (const auto& child : gameObject().children()) ListGames.emplace_back(&child->transform());
    CurrentTarget = ListGames.empty() ? engine::Ref<engine::Transform>() : ListGames.front();
    if (!CenterOnChild.IsAlive()) CenterOnChild = GetComponent<engine::UICenterOnChild>();
    if (CenterOnChild.IsAlive()) CenterOnChild->centered.Add(this, &CrossPromotionController::OnCentered);
}

void CrossPromotionController::OnDestroy() {
    // Undoes the subscription made in Awake, so the scroller does not keep a handler to a
    // destroyed controller.
    if (CenterOnChild.IsAlive()) CenterOnChild->centered.Remove(this, &CrossPromotionController::OnCentered);
}

void CrossPromotionController::OnEnable() { StartCoroutine(AdvanceLoop()); }

void CrossPromotionController::OnCentered(engine::GameObject& entry) { CurrentTarget = &entry.transform(); }

engine::Routine CrossPromotionController::AdvanceLoop() {
    while (true) {
        // The wait comes first, so an enabled carousel rests for a full interval before its first
        // step.
        co_await engine::WaitForSecondsRealtime(AdvanceSeconds);
        Advance();
    }
}

bool CrossPromotionController::PlayerIsDragging() const {
    const engine::UIScrollView* view = CenterOnChild.IsAlive() ? CenterOnChild->scrollView() : nullptr;
    return view && view->isDragging();
}

int CrossPromotionController::IndexOf(const engine::Transform* entry) const {
    for (std::size_t i = 0; i < ListGames.size(); ++i)
        if (ListGames[i].get() == entry) return static_cast<int>(i);
    return -1;
}

void CrossPromotionController::Advance() {
    // The size check also protects the index below: with a single entry both turns would apply and
    // i + d would be 1, past the end.
    if (ListGames.size() < 2 || !CenterOnChild.IsAlive() || PlayerIsDragging()) return;
    const int last = static_cast<int>(ListGames.size()) - 1;
    // An unknown target gives -1, and both directions then lead to the first entry: -1 + 1 is 0,
    // and -1 - 1 is below zero, which turns d to 1.
    const int i = IndexOf(CurrentTarget.get());
    int d = FactorToNextTarget;
    bool turned = false;
    // With three entries, going forward from index 2 would reach 3, so d becomes -1 and the next
    // index is 1. Going back from index 0 turns the same way to 1.
    if (i + d > last) {
        d = -1;
        turned = true;
    }
    if (i + d < 0) {
        d = 1;
        turned = true;
    }
    if (turned) FactorToNextTarget = d;
    engine::Transform* next = ListGames[static_cast<std::size_t>(i + d)].get();
    if (next) CenterOnChild->CenterOn(*next);
}

void CrossPromotionController::Reflect(engine::TypeInfo<CrossPromotionController>& t) {
    using T = CrossPromotionController;
    t.Field("_localDistanceMove", &T::_localDistanceMove)
        .Field("ListGames", &T::ListGames)
        .Field("CurrentTarget", &T::CurrentTarget)
        .Field("FactorToNextTarget", &T::FactorToNextTarget)
        .Field("CenterOnChild", &T::CenterOnChild)
        .Method("Advance", &T::Advance)
        .Optional("CurrentTarget")
        .Optional("CenterOnChild");
}

FINBITE_REGISTER_COMPONENT(CrossPromotionController)

}  // namespace game

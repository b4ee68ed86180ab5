/*
 * Plays groups of interface elements in, in list order, and out in reverse order, on real time.
 * IsHide decides which call is accepted: showing needs it set, closing needs it clear, and a
 * refused call drops its callback. Each sequence flips IsHide at its start, not its end, so the
 * opposite call can take over midway.
 */
#include "game/ui/anim/UIAnimation.h"

#include <algorithm>

namespace game {

void UIAnimation::HideElements() {
    IsHide = true;
    for (OrderExcute& group : _ListExcute)
        for (auto& element : group.ListElem)
            if (element.IsAlive()) element->DeActive();
}

void UIAnimation::ShowAnimation(Callback Done) {
    if (!IsHide) return;
    Run(ShowSequence(std::move(Done)));
}

void UIAnimation::CloseAnimation(Callback Done) {
    if (IsHide) return;
    Run(HideSequence(std::move(Done)));
}

// Only one sequence runs at a time; a replaced one never reaches its callback.
void UIAnimation::Run(engine::Routine sequence) {
    if (_sequence.IsRunning()) StopCoroutine(_sequence);
    _sequence = StartCoroutine(std::move(sequence));
}

engine::Routine UIAnimation::ShowSequence(Callback done) {
    HideElements();
    // Must follow HideElements, which sets IsHide to true.
    IsHide = false;
    float longest = 0.f;
    for (std::size_t g = 0; g < _ListExcute.size(); ++g) {
        co_await engine::WaitForSecondsRealtime(_ListExcute[g].DelayDuration);
        // The list is read again after the wait: scene code may have changed it meanwhile.
        if (g >= _ListExcute.size()) break;
        for (auto& element : _ListExcute[g].ListElem) {
            if (!element.IsAlive()) continue;
            element->Excute();
            longest = std::max(longest, element->_Duration);
        }
    }
    // Counted from the last group's start with the longest duration of any group: group 0 lasting
    // 0.5, then group 1 after 0.2 lasting 0.3, finishes at 0.5 but reports done at 0.7.
    co_await engine::WaitForSecondsRealtime(longest);
    if (done) done();
}

engine::Routine UIAnimation::HideSequence(Callback done) {
    IsHide = true;
    float longest = 0.f;
    // Tests before decrementing, so the unsigned index runs 2, 1, 0 for three groups and an empty
    // list is skipped.
    for (std::size_t g = _ListExcute.size(); g-- > 0;) {
        // The list may have shrunk during the last wait; indices past its end are passed over.
        if (g >= _ListExcute.size()) continue;
        for (auto& element : _ListExcute[g].ListElem) {
            if (!element.IsAlive()) continue;
            element->DoRevert();
            longest = std::max(longest, element->_DurationOut);
        }
        // The delay comes after the group here, mirroring the entrance, where it comes before.
        co_await engine::WaitForSecondsRealtime(_ListExcute[g].DelayDuration);
    }
    co_await engine::WaitForSecondsRealtime(longest);
    if (done) done();
}

void UIAnimation::Reflect(engine::TypeInfo<UIAnimation>& t) {
    using T = UIAnimation;
    engine::RegisterRecord<OrderExcute>("OrderExcute", [](engine::RecordInfo<OrderExcute>& r) {
        r.Field("DelayDuration", &OrderExcute::DelayDuration).Field("ListElem", &OrderExcute::ListElem);
    });
    t.Field("_ListExcute", &T::_ListExcute)
        .Field("IsHide", &T::IsHide)
        .Property("IsAnimating", &T::IsAnimating)
        .Method("ShowAnimation", [](T& a) { a.ShowAnimation(); })
        .Method("CloseAnimation", [](T& a) { a.CloseAnimation(); })
        .Method("HideElements", &T::HideElements);
}

FINBITE_REGISTER_COMPONENT(UIAnimation)

}  // namespace game

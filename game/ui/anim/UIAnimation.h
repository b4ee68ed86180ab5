#pragma once
// UIAnimation: a panel that builds itself up piece by piece. Its pieces (UIAnimationElement) are grouped
// into ordered steps (OrderExcute), each with a delay. Showing plays the groups first to last, each after
// its delay; hiding plays them last to first, each followed by its delay. Both end by waiting for the
// slowest piece of the whole panel, then call back.
//
//   show: delay 1, group 1 in, delay 2, group 2 in, ..., wait the longest in-duration, Done
//   hide: group n out, delay n, ..., group 1 out, delay 1, wait the longest out-duration, Done
//
// The panel counts as hidden until it is shown (IsHide); a show while shown or a hide while hidden does
// nothing and calls nothing back. All waits are real time, so panels animate while the game is paused.
// The sequences run on this component: deactivating the panel stops them and their callback never
// comes. A new sequence replaces the one under way, so a panel shown again while it was still going out
// does not go on taking its pieces away.

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "game/ui/anim/UIAnimationElement.h"

namespace game {

// One step of a panel's sequence.
struct OrderExcute {
    float DelayDuration = 0.f;
    std::vector<engine::Ref<UIAnimationElement>> ListElem;
};

class UIAnimation : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<UIAnimation>& t);

    using Callback = std::function<void()>;

    // ---- fields, in declaration order ----
    std::vector<OrderExcute> _ListExcute;
    bool IsHide = true;

    void ShowAnimation(Callback Done = nullptr);
    void CloseAnimation(Callback Done = nullptr);
    // Every piece to its hidden state at once; the panel counts as hidden.
    void HideElements();

    // A sequence is under way.
    bool IsAnimating() const { return _sequence.IsRunning(); }

private:
    engine::Routine ShowSequence(Callback done);
    engine::Routine HideSequence(Callback done);
    void Run(engine::Routine sequence);

    engine::Coroutine _sequence;
};

}  // namespace game

#pragma once
// CrossPromotionController: the carousel of promoted games. It sits on the carousel's content object,
// beside the toolkit's centre-on-child scroller, and every AdvanceSeconds of real time centres the next
// entry, back and forth across them: with entries A, B, C the centre goes A, B, C, B, A, B, ...
//
// The entry in the centre (CurrentTarget) follows every centring, the player's swipes included, so the
// next step goes on from where the player left it. While the player is dragging the carousel it does
// not step; with fewer than two entries there is nothing to step to.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/UICenterOnChild.h"

namespace game {

class CrossPromotionController : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<CrossPromotionController>& t);

    static constexpr float AdvanceSeconds = 5.f;

    // ---- fields, in declaration order ----
    float _localDistanceMove = 420.f;
    std::vector<engine::Ref<engine::Transform>> ListGames;
    engine::Ref<engine::Transform> CurrentTarget;
    // +1 going forward, -1 going back.
    int FactorToNextTarget = 1;
    engine::Ref<engine::UICenterOnChild> CenterOnChild;

    // One step of the advance loop (what every AdvanceSeconds does).
    void Advance();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine AdvanceLoop();
    void OnCentered(engine::GameObject& entry);
    bool PlayerIsDragging() const;
    int IndexOf(const engine::Transform* entry) const;
};

}  // namespace game

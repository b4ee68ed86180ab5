#pragma once
// RatingPanel: the desktop's in-app review: a small panel of five stars and "Not now". A review request
// always succeeds at once; launching the flow shows the panel. A rating is kept in the saved store
// ("Review_Rating"); four or five stars also open the store page (CommonDefine::Link_Store) so the
// player can say so where others read it. The flow ends when the panel closes. Main thread.

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Leaderboard.h"

namespace game {

class RatingPanel : public engine::Behaviour, public engine::InAppReview {
public:
    static void Reflect(engine::TypeInfo<RatingPanel>& t);

    static constexpr int StoreRating = 4;

    engine::Ref<engine::GameObject> _panel;

    // Bound to the star buttons (1 to 5) and to "Not now".
    void RateTouched(int stars);
    void LaterTouched();

    bool IsShowing() const { return _panel.IsAlive() && _panel->activeSelf(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Request(RequestCallback onDone) override;
    void Launch(const engine::ReviewInfo& info, std::function<void()> onDone) override;

private:
    void Finish();

    std::function<void()> _onDone;
};

}  // namespace game

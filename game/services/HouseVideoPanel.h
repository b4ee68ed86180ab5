#pragma once
// HouseVideoPanel: the full-screen "video" of the game's own rewarded videos. It lives in the global
// interface object (UIGlobal) and is what the house ad service shows: a dark backdrop that takes every
// tap, the game's fish swimming across a framed sea, a countdown, and a close button that only works
// once the countdown has run out. Closing it tells the service the video was watched.
//
// Everything here runs on real time, so the panel plays while the game is paused for it. Its panel object
// carries a back-key handler (scene data) bound to BackPressed. Main thread.

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/platform/HouseAdService.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

namespace engine {
class Transform;
}

namespace game {

class HouseVideoPanel : public engine::Behaviour, public engine::AdPresenter {
public:
    static void Reflect(engine::TypeInfo<HouseVideoPanel>& t);

    // Interface units a second the fish swim at, and how far either side of the centre they wrap.
    static constexpr float SwimSpeed = 140.f;
    static constexpr float SwimHalfWidth = 360.f;

    // ---- fields (scene data) ----
    engine::Ref<engine::GameObject> _panel;
    engine::Ref<engine::UILabel> _countdownLabel;
    engine::Ref<engine::UIButton> _closeButton;
    // Swim left to right at their own pace (1 + index × 0.25), bobbing.
    std::vector<engine::Ref<engine::Transform>> _fish;

    // ---- AdPresenter ----
    bool Present(const engine::HouseVideo& video, std::function<void(bool watchedToEnd)> onClosed) override;

    // Bound to the close button: does nothing until the countdown has run out.
    void CloseTouched();
    // The back key (the panel's back-key handler): closes like the button once the countdown has run
    // out; before that the panel keeps its place at the head of the back-key queue, so the key reaches
    // nothing under the video.
    void BackPressed();

    bool IsShowing() const { return _showing; }
    float Remaining() const { return _remaining; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void ShowRemaining();

    bool _showing = false;
    float _remaining = 0.f;
    float _elapsed = 0.f;
    int _shownSeconds = -1;
    // Each fish's height when the panel first showed; they bob about it.
    std::vector<float> _baseY;
    std::function<void(bool)> _onClosed;
};

}  // namespace game

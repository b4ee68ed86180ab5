/*
 * Plays a timed screen that can be closed only when its countdown reaches zero, then reports it as
 * watched to the end. Present resets the clocks and locks the close button; Update runs the
 * countdown, unlocks the button and moves the fish. The button and the back key both finish
 * through CloseTouched, which hides the panel and calls the stored callback with true.
 */
#include "game/services/HouseVideoPanel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Transform.h"
#include "game/services/AdsvertMachine.h"
#include "engine/time/Time.h"
#include "engine/ui/Localization.h"
#include "game/state/AudiosName.h"
#include "game/state/SoundManager.h"

namespace game {

void HouseVideoPanel::Awake() {
    if (_panel.IsAlive()) _panel->SetActive(false);
    SetCurrent(this);
}

void HouseVideoPanel::OnDestroy() {
    engine::AdPresenter* self = this;
    if (engine::AdPresenter::Current() == self) engine::AdPresenter::SetCurrent(nullptr);
}

bool HouseVideoPanel::Present(const engine::HouseVideo& video, std::function<void(bool)> onClosed) {
    if (_showing || !_panel.IsAlive()) return false;
    _showing = true;
    _remaining = static_cast<float>(video.seconds);
    // The variant only shifts the starting point of the swim: variant 2 starts at 3.4 seconds,
    // which puts the first fish 476 units into its lap.
    _elapsed = static_cast<float>(video.variant) * 1.7f;
    _shownSeconds = -1;
    _onClosed = std::move(onClosed);
    // Heights are taken once and kept. Reading them again at a later showing would take a bobbed
    // position as the base, and the fish would drift. A missing fish still gets an entry, so the
    // indices of both lists match.
    if (_baseY.size() != _fish.size()) {
        _baseY.clear();
        for (const auto& fish : _fish) _baseY.push_back(fish.IsAlive() ? fish->localPosition().y : 0.f);
    }
    _panel->SetActive(true);
    if (_closeButton.IsAlive()) _closeButton->SetIsEnabled(false);
    ShowRemaining();
    return true;
}

void HouseVideoPanel::Update() {
    if (!_showing) return;
    const float dt = engine::Time::unscaledDeltaTime();
    _elapsed += dt;
    if (_remaining > 0.f) {
        _remaining = std::max(0.f, _remaining - dt);
        // Runs just once per showing, in the frame where the countdown reaches zero, since the
        // outer test fails from then on.
        if (_remaining <= 0.f && _closeButton.IsAlive()) _closeButton->SetIsEnabled(true);
    }
    ShowRemaining();
    for (std::size_t i = 0; i < _fish.size(); ++i) {
        if (!_fish[i].IsAlive()) continue;
        engine::Transform& fish = *_fish[i];
        const float pace = 1.f + static_cast<float>(i) * 0.25f;
        const float span = SwimHalfWidth * 2.f;
        // The remainder wraps a fish from the right edge to the left. Fish 1 after 3 seconds: 140
        // × 3 × 1.25 + 230 = 755, which wraps at 720 to 35, so x is -325.
        const float travelled = std::fmod(_elapsed * SwimSpeed * pace + static_cast<float>(i) * 230.f, span);
        glm::vec3 p = fish.localPosition();
        p.x = -SwimHalfWidth + travelled;
        // Bobs up to 12 units either side of the base height; adding the index keeps the fish out
        // of step with each other.
        p.y = _baseY[i] + std::sin(_elapsed * 2.f * pace + static_cast<float>(i)) * 12.f;
        fish.SetLocalPosition(p);
    }
}

void HouseVideoPanel::ShowRemaining() {
    if (!_countdownLabel.IsAlive()) return;
    // Rounded up, so 0.2 seconds left still shows 1 and the ready text appears only at exactly
    // zero, when the button works too.
    const int seconds = static_cast<int>(std::ceil(_remaining));
    if (seconds == _shownSeconds) return;
    _shownSeconds = seconds;
    if (seconds > 0)
        _countdownLabel->SetFormat(engine::Localization::Get("VideoCountdown"), seconds);
    else
        _countdownLabel->SetText(engine::Localization::Get("VideoRewardReady"));
}

void HouseVideoPanel::CloseTouched() {
    if (!_showing || _remaining > 0.f) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
    // All state is cleared before the callback runs, so the callback may present another video
    // straight away; Present refuses while _showing is set.
    _showing = false;
    if (_panel.IsAlive()) _panel->SetActive(false);
    std::function<void(bool)> onClosed = std::move(_onClosed);
    _onClosed = {};
    if (onClosed) onClosed(true);
}

void HouseVideoPanel::BackPressed() {
    if (!_showing) return;
    if (_remaining <= 0.f) {
        CloseTouched();
        return;
    }
    // The handler left the queue when it acted: back at its head, the video still holds the key.
    if (IStageFacade* facade = AdsvertMachine::Find(); facade && _panel.IsAlive()) facade->AddToBackQueue(_panel.get());
}

void HouseVideoPanel::Reflect(engine::TypeInfo<HouseVideoPanel>& t) {
    using P = HouseVideoPanel;
    t.Field("_panel", &P::_panel)
        .Field("_countdownLabel", &P::_countdownLabel)
        .Field("_closeButton", &P::_closeButton)
        .Field("_fish", &P::_fish)
        .Property("IsShowing", &P::IsShowing)
        .Property("Remaining", &P::Remaining)
        .Method("CloseTouched", &P::CloseTouched)
        .Method("BackPressed", &P::BackPressed);
}

FINBITE_REGISTER_COMPONENT(HouseVideoPanel)

}  // namespace game

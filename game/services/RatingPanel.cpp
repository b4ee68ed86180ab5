/*
 * Serves the engine's in-app review interface with a panel in the scene. Awake hides the panel and
 * registers this component as the current review service, and OnDestroy takes it back. A caller
 * gets a ReviewInfo from Request and passes it to Launch, whose callback is held until a star or
 * "Not now" tap reaches Finish.
 */
#include "game/services/RatingPanel.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/platform/UrlOpener.h"
#include "engine/store/Prefs.h"
#include "game/state/AudiosName.h"
#include "game/state/CommonDefine.h"
#include "game/state/SoundManager.h"

namespace game {

void RatingPanel::Awake() {
    if (_panel.IsAlive()) _panel->SetActive(false);
    engine::InAppReview::SetCurrent(this);
}

void RatingPanel::OnDestroy() {
    engine::InAppReview* self = this;
    // Another panel may have registered itself since; only this component's own registration is
    // cleared.
    if (&engine::InAppReview::Current() == self) engine::InAppReview::SetCurrent(nullptr);
}

void RatingPanel::Request(RequestCallback onDone) {
    if (!onDone) return;
    if (!_panel.IsAlive()) {
        onDone(std::nullopt, "the rating panel is missing");
        return;
    }
    onDone(engine::ReviewInfo{"local"}, std::nullopt);
}

void RatingPanel::Launch(const engine::ReviewInfo&, std::function<void()> onDone) {
    _onDone = std::move(onDone);
    if (_panel.IsAlive()) {
        _panel->SetActive(true);
        return;
    }
    // With no panel no tap can follow, so the caller's callback runs right away.
    Finish();
}

void RatingPanel::RateTouched(int stars) {
    if (!IsShowing() || stars < 1 || stars > 5) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
    engine::Prefs::SetInt("Review_Rating", stars);
    engine::Debug::Log("Review: rated " + std::to_string(stars) + " of 5");
    if (stars >= StoreRating) engine::UrlOpener::Current().Open(CommonDefine::Link_Store);
    Finish();
}

void RatingPanel::LaterTouched() {
    if (!IsShowing()) return;
    if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->PlaySound(AudiosName::SE_BUTTON);
    Finish();
}

void RatingPanel::Finish() {
    if (_panel.IsAlive()) _panel->SetActive(false);
    // The callback is moved out and the member cleared before the call, so a callback that
    // launches the flow again can store its own.
    std::function<void()> done = std::move(_onDone);
    _onDone = {};
    if (done) done();
}

void RatingPanel::Reflect(engine::TypeInfo<RatingPanel>& t) {
    using R = RatingPanel;
    t.Field("_panel", &R::_panel)
        .Property("IsShowing", &R::IsShowing)
        .Method("RateTouched", &R::RateTouched)
        .Method("LaterTouched", &R::LaterTouched);
}

FINBITE_REGISTER_COMPONENT(RatingPanel)

}  // namespace game

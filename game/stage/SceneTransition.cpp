/*
 * Runs a scene change as a small state machine stepped once per frame. TransitionFade records the
 * request, Update raises the opacity to full and starts the loading routine, and that routine
 * hands control back to Update for the lightening. _shouldFade is off while the load runs, so the
 * opacity stands still and a separate flag keeps the screen black. The fade number ties each load
 * to its request, so a load overtaken by a newer request changes nothing when it ends.
 */
#include "game/stage/SceneTransition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/render/RenderList.h"
#include "engine/render/Screen.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UICamera.h"

namespace game {

namespace {

// A fade time that is not a positive number would never reach full darkness (or divide by zero):
// such a fade changes the scene as quickly as the arithmetic allows.
constexpr float kShortestFade = 0.001f;

}  // namespace

// Skips objects of this class in the search, so a different implementation in the world wins; only
// when there is none does Instance() supply the service.
IStageTransition* SceneTransition::Find() {
    if (engine::World* world = engine::World::CurrentOrNull()) {
        for (IStageTransition* t : world->FindObjectsOfType<IStageTransition>())
            if (!dynamic_cast<SceneTransition*>(t)) return t;
    }
    return Instance();
}

void SceneTransition::Awake() {
    _fadeTexture = engine::Color::Black();
    _shouldFade = false;
    _shouldDrawCurrentTexture = false;
}

void SceneTransition::TransitionFade(std::string_view sceneName, float duration) {
    TransitionFade(sceneName, duration, nullptr, {});
}

void SceneTransition::TransitionFade(std::string_view sceneName, float duration, const engine::Object* caller,
                                     FailedCallback onFailed) {
    // Makes any load still running stale: it compares its own number with this one when it
    // finishes.
    ++_fadeId;
    _nextScene = std::string(sceneName);
    _shouldFade = true;
    _currentAlpha = 0.01f;
    _fadeDirection = +1;
    // Infinity is replaced as well as zero, negatives and NaN, since it would make the step per
    // frame zero and the fade would never end.
    _fadeSpeed = std::isfinite(duration) && duration > kShortestFade ? duration : kShortestFade;
    _caller = const_cast<engine::Object*>(caller);
    // Remembered apart from the reference, because a reference that is no longer alive cannot tell
    // a destroyed caller from one that was never given.
    _hasCaller = caller != nullptr;
    _onFailed = std::move(onFailed);
    // A fade is usually asked for by a button while an interface camera is delivering that very tap:
    // the cameras are switched off at this frame's next update, not from inside their own dispatch.
    _eventSystemPending = true;
}

void SceneTransition::Update() {
    if (_eventSystemPending) DisableEventSystem();
    if (!_shouldFade) return;
    if (_currentAlpha >= 1.f) {
        // Just under 1, so that this branch does not run again and start a second load when the
        // lightening resumes.
        _currentAlpha = 0.999f;
        _fadeDirection = -1;
        _shouldFade = false;
        _fadeSpeed *= 1.5f;
        StartCoroutine(loadSceneAsync(_nextScene, _fadeId));
    }
    if (_currentAlpha <= 0.f) _shouldFade = false;
    _currentAlpha += engine::Time::fixedDeltaTime() * static_cast<float>(_fadeDirection) / (_fadeSpeed * 2.f);
}

// The loading flag has to be tested first: _shouldFade is false during the load, and the second
// test would make the overlay vanish. The clamp absorbs the last step's overshoot, such as 1.01.
float SceneTransition::OverlayOpacity() const {
    if (_shouldDrawCurrentTexture) return 1.f;
    if (!_shouldFade) return 0.f;
    return std::clamp(_currentAlpha, 0.f, 1.f);
}

void SceneTransition::OnOverlayGUI() {
    const float opacity = OverlayOpacity();
    if (opacity <= 0.f) return;
    engine::WorldRenderer* renderer = engine::WorldRenderer::Current();
    engine::RenderList* list = renderer ? renderer->CurrentList() : nullptr;
    if (!list) return;
    const auto w = static_cast<float>(engine::Screen::width());
    const auto h = static_cast<float>(engine::Screen::height());
    const glm::vec2 corners[4] = {{0.f, 0.f}, {w, 0.f}, {w, h}, {0.f, h}};
    engine::Color tint = _fadeTexture;
    tint.a = opacity;
    list->Quad(nullptr, corners, tint);
}

// Takes the name by value so the routine owns its copy while it is suspended, even if a new
// request overwrites _nextScene.
engine::Routine SceneTransition::loadSceneAsync(std::string sceneName, int fadeId) {
    _shouldDrawCurrentTexture = true;
    std::shared_ptr<engine::AsyncOperation> op =
        engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
    while (op && !op->isDone()) co_await engine::NextFrame();
    // A newer fade took over meanwhile: its own load decides what is shown.
    if (fadeId != _fadeId) co_return;
    // Both flags change together, with no suspension between them, so the overlay passes from full
    // black to the lightening without a clear frame.
    _shouldDrawCurrentTexture = false;
    _shouldFade = true;
    EnableEventSystem();
    if (!op || op->failed()) {
        ReportFailure(op ? "the scene is not in the build or its file could not be loaded"
                         : "no scene manager is running");
        co_return;
    }
    _onFailed = {};
    _caller = nullptr;
    _hasCaller = false;
}

void SceneTransition::ReportFailure(const std::string& reason) {
    engine::Debug::LogWarning("SceneTransition: cannot change to \"" + _nextScene + "\" (" + reason +
                              "); the current scene stays");
    // The callback is moved out and the stored request cleared before the call, because the
    // callback may itself ask for a new fade; clearing afterwards would wipe that new request.
    FailedCallback onFailed = std::move(_onFailed);
    _onFailed = {};
    const bool callerGone = _hasCaller && !_caller.IsAlive();
    _caller = nullptr;
    _hasCaller = false;
    if (onFailed && !callerGone) onFailed(reason);
}

void SceneTransition::LateUpdate() {
    // A fade asked for after this service's own update in this frame.
    if (_eventSystemPending) DisableEventSystem();
}

void SceneTransition::DisableEventSystem() {
    _eventSystemPending = false;
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return;
    for (engine::UICamera* camera : world->FindObjectsOfType<engine::UICamera>()) {
        // Cameras that were already off are not recorded, so EnableEventSystem does not switch on
        // one that something else had disabled. A second fade adds to the list without duplicates
        // for the same reason.
        if (!camera->enabled()) continue;
        camera->SetEnabled(false);
        eventSystem.emplace_back(camera);
    }
}

void SceneTransition::EnableEventSystem() {
    // Cameras destroyed with the old scene are skipped.
    for (const engine::Ref<engine::UICamera>& camera : eventSystem)
        if (camera.IsAlive()) camera->SetEnabled(true);
    eventSystem.clear();
}

// The reflected loadSceneAsync passes the current fade number, so its load counts as the running
// one and completes normally.
void SceneTransition::Reflect(engine::TypeInfo<SceneTransition>& t) {
    using S = SceneTransition;
    ReflectSingleton(t);
    t.Field("_shouldFade", &S::_shouldFade)
        .Field("_fadeTexture", &S::_fadeTexture)
        .Field("_fadeSpeed", &S::_fadeSpeed)
        .Field("drawDepth", &S::drawDepth)
        .Field("_currentAlpha", &S::_currentAlpha)
        .Field("_fadeDirection", &S::_fadeDirection)
        .Field("_nextScene", &S::_nextScene)
        .Field("_shouldDrawCurrentTexture", &S::_shouldDrawCurrentTexture)
        // How many interface cameras the running fade switched off.
        .Property("eventSystem", [](const S& s) { return static_cast<int>(s.eventSystem.size()); })
        .Property("IsFading", &S::IsFading)
        .Property("IsLoading", &S::IsLoading)
        .Property("OverlayOpacity", &S::OverlayOpacity)
        .Method("TransitionFade", [](S& s, std::string sceneName, float duration) { s.TransitionFade(sceneName, duration); })
        .Method("loadSceneAsync", [](S& s, std::string sceneName) { s.StartCoroutine(s.loadSceneAsync(sceneName, s._fadeId)); });
}

FINBITE_REGISTER_COMPONENT(SceneTransition)

}  // namespace game

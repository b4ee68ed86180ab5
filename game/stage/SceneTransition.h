#pragma once
// SceneTransition: changes the whole scene behind a black fade. It darkens the screen, loads the next
// scene in place of every loaded one while the screen stays black, and lightens the new scene into
// view. It is an app-wide service, Singleton<SceneTransition>::Instance(), created on first use and
// kept across scene loads, so it outlives the very load it performs.
//
//   Idle ── TransitionFade ──> Darkening ── opacity reaches 1 ──> Loading ── load done ──> Lightening ── 0 ──> Idle
//
// The opacity moves once a frame by the engine's fixed step × direction / (fade time × 2), whatever the
// time scale (a paused game still changes scene); the lightening takes its time parameter × 1.5. The
// overlay is drawn above everything else (the lowest overlay depth). While it darkens, every interface
// camera is switched off (within the frame of the request, never from inside a camera's own dispatch)
// so no button takes a second tap.
//
// A scene that cannot be loaded leaves the loaded scenes as they were: the overlay lightens back, the
// interface cameras come on again, a debug line names the scene, and the caller's failure callback runs
// (IStageTransition.h). After a successful load, cameras that were kept across it come on again.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/routine/Routine.h"
#include "game/stage/IStageTransition.h"
#include "game/stage/Singleton.h"

namespace engine {
class AsyncOperation;
class UICamera;
}  // namespace engine

namespace game {

class SceneTransition : public Singleton<SceneTransition>, public IStageTransition {
public:
    static void Reflect(engine::TypeInfo<SceneTransition>& t);

    // The transition a caller should use: a stand-in placed in the loaded scenes (tests) when there is
    // one, else the service, created on first use. Null only while the app shuts down.
    static IStageTransition* Find();

    // ---- fields, in declaration order ----
private:
    bool _shouldFade = false;
    // The overlay: one opaque black pixel stretched over the whole screen, tinted by the opacity.
    engine::Color _fadeTexture = engine::Color::Black();
    float _fadeSpeed = 0.5f;

public:
    // Lower values are drawn on top: this covers the interface and every other overlay.
    int drawDepth = -1000;

private:
    float _currentAlpha = 1.f;
    // +1 darkening, -1 lightening.
    int _fadeDirection = -1;
    std::string _nextScene;
    bool _shouldDrawCurrentTexture = false;
    // The interface cameras switched off when the fade began ("the event system").
    std::vector<engine::Ref<engine::UICamera>> eventSystem;
    // Set by TransitionFade; the cameras go off at the next update or late update of this frame.
    bool _eventSystemPending = false;

    // The running fade's caller and failure callback (none for the plain form).
    engine::Ref<engine::Object> _caller;
    bool _hasCaller = false;
    FailedCallback _onFailed;
    // Counts fades, so a load that finishes after a newer fade began reports to nobody.
    int _fadeId = 0;

public:
    // ---- IStageTransition ----
    void TransitionFade(std::string_view sceneName, float duration) override;
    void TransitionFade(std::string_view sceneName, float duration, const engine::Object* caller,
                        FailedCallback onFailed) override;

    // ---- state, for the interface and tests ----
    bool IsFading() const { return _shouldFade; }
    bool IsLoading() const { return _shouldDrawCurrentTexture; }
    float CurrentAlpha() const { return _currentAlpha; }
    int FadeDirection() const { return _fadeDirection; }
    float FadeSpeed() const { return _fadeSpeed; }
    const std::string& NextScene() const { return _nextScene; }
    // The opacity the overlay is drawn with this frame (0 when nothing is drawn).
    float OverlayOpacity() const;

protected:
    void Awake() override;
    // One step of the fade arithmetic per frame.
    void Update() override;
    void LateUpdate() override;
    void OnOverlayGUI() override;
    int OverlayDepth() const override { return drawDepth; }

private:
    // The loading routine the fade starts at full darkness.
    engine::Routine loadSceneAsync(std::string sceneName, int fadeId);
    void DisableEventSystem();
    void EnableEventSystem();
    void ReportFailure(const std::string& reason);
};

}  // namespace game
